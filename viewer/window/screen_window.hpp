// A window on the simulated screen, the way image viewers work: at each key
// wait of the display path it shows the picture and answers the keys and
// mouse buttons of viewer/window_keys.hpp. The captures of a run follow one
// another as one list: going on from the last picture of a capture opens
// the first of the next, going back from the first the last of the one
// before, and the window stays open on the last picture of all until the
// user quits. A picture shown again comes from a small store of the
// pictures seen last, or from a run of the display path from the start of
// its capture up to it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/noted_console.hpp"
#include "viewer/picture_scaling.hpp"
#include "viewer/thumbnails.hpp"
#include "viewer/window.hpp"
#include "viewer/window_keys.hpp"

namespace viewer {

class ScreenWindow final : public Window {
  public:
    // Opens the window for the runs made from `setups`, one for each
    // capture; the grid of small pictures is made on `jobs` threads.
    // `error` tells why when there is no display.
    static std::unique_ptr<ScreenWindow> open(const std::vector<DisplaySetup>& setups,
                                              unsigned jobs, Say say, std::string& error);
    ~ScreenWindow() override;
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Shows the screen and answers keys until one goes on: its character
    // code, 0 for keys without one. Throws platform::EndOfRun on q, Escape
    // or when the window is closed.
    std::uint16_t read_key() override;
    // From now on the key waits are those of `machine`, the run of capture
    // `capture`, which writes through `console`.
    void follow(std::size_t capture, DisplayMachine& machine, NotedConsole& console) override;
    // Every run is over: shows the last picture, or what the runs said
    // when there was none, until the user quits.
    void stay_open() override;

  private:
    struct Sdl;
    struct Place {
        std::size_t capture = 0;
        int wait = 0;  // the key wait of the capture's run, from 1
        bool operator==(const Place&) const = default;
    };
    struct Answer {
        WindowAction action = WindowAction::NEXT;
        std::uint16_t key = 0;  // what the BIOS would give for it
    };

    ScreenWindow(const std::vector<DisplaySetup>& setups, unsigned jobs, Say say,
                 std::unique_ptr<Sdl> sdl);
    // Shows pictures from `place` on until a key goes on at the run's key
    // wait.
    std::uint16_t browse(Place place);
    // Whether `action` moves `place`; false when it does not.
    bool step(WindowAction action, Place& place);
    [[nodiscard]] Place live_place() const { return {live_capture_, live_wait_}; }
    [[nodiscard]] bool at_last_picture() const;
    // Whether the runs have come to `place`.
    [[nodiscard]] bool known(Place place) const;
    // The grid of small pictures, from the one of `from`: the place chosen,
    // or nothing when the user goes back to the picture.
    // Going on from `place`: true when the run goes on to its next picture,
    // false when `place` moved to a picture shown before or stays at the last.
    bool go_on(Place& place);
    // The grid, and the picture chosen in it: true when the run goes on up
    // to a picture it has not come to; `place` moves to one shown before.
    bool open_from_grid(Place& place);
    std::optional<Place> browse_grid(Place from);
    // The small pictures, made once as the grid first opens.
    void start_thumbnails();

    void draw_grid(const std::vector<Thumbnails::Cell>& cells);
    const ShownPicture& picture_of(Place place, Place from);
    void remember(Place place, ShownPicture picture);
    void show(const ShownPicture& picture, std::size_t capture);
    void redraw();
    [[nodiscard]] std::string status_text() const;
    void note_what_the_run_said();
    Answer next_answer();
    void change_view(WindowAction action);
    void save(const ShownPicture& picture, const DisplaySetup& setup);

    const std::vector<DisplaySetup>& setups_;
    unsigned jobs_;
    Say say_;
    std::unique_ptr<Sdl> sdl_;
    DisplayMachine* machine_ = nullptr;
    NotedConsole* console_ = nullptr;
    std::vector<int> waits_;  // the key waits of each capture's run so far
    std::size_t live_capture_ = 0;
    int live_wait_ = 0;
    ShownPicture live_;  // what the run's key wait shows now
    bool runs_over_ = false;
    bool skip_to_end_ = false;
    std::optional<Place> skip_to_;  // a picture of the grid the run goes on to
    // Pictures seen last; at most RECENT_PICTURES of them.
    std::deque<std::pair<Place, ShownPicture>> recent_;
    // What is on the screen, and how.
    std::string shown_label_;  // "film.cap  2/3  320x200 256 colours  vga"
    RgbImage shown_rgb_;
    Area area_;        // where the picture is in the window
    double zoom_ = 0;  // screen columns per picture column; 0 fits the window
    bool status_toggled_ = false;
    std::string note_;  // said in the status line after the picture's name
    // The grid, made when first asked for; it ends before the window does.
    std::uint32_t thumbnail_event_;
    std::size_t selected_ = 0;
    std::size_t grid_top_ = 0;  // the first cell shown
    std::unique_ptr<Thumbnails> thumbnails_;
};

}  // namespace viewer
