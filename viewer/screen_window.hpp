// A window on the simulated screen, the way image viewers work: at each key
// wait of the display path it shows the picture and answers keys.
//   Right, Space, Page Down, Enter   the next picture (the run goes on)
//   Left, Backspace, Page Up         the picture before, shown again as it was
//   Home, End                        the first and the last picture
//   q, Escape                        quit at once
//   f, F11                           full screen on and off
//   s                                save the picture shown as a PNG file
//                                    next to the capture file
// Any other key goes on, as every key did in DOS; closing the window ends
// the run. A picture shown again comes from a small store of the pictures
// seen last, or from a run of the display path from the start up to it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/platform.hpp"
#include "viewer/display_machine.hpp"

namespace viewer {

class ScreenWindow final : public platform::Keyboard {
  public:
    // Tells the user one line: what was done, or (`problem`) what failed.
    using Say = std::function<void(const std::string& line, bool problem)>;

    // Opens the window on the key waits of `machine`, a run made from
    // `setup`; `error` tells why when there is no display.
    static std::unique_ptr<ScreenWindow> open(DisplayMachine& machine, const DisplaySetup& setup,
                                              Say say, std::string& error);
    ~ScreenWindow() override;
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Shows the screen and answers keys until one goes on: its character
    // code, 0 for keys without one. Throws platform::EndOfRun on q, Escape
    // or when the window is closed.
    std::uint16_t read_key() override;
    // From now on the key waits are those of `machine`, a run made from
    // `setup`: the next capture of a run over several. The title follows
    // it, and going back goes back within its pictures.
    void follow(DisplayMachine& machine, const DisplaySetup& setup);
    // The run came to its end while End was on its way to the last picture
    // (the hardware could not show that one): shows the last picture shown.
    void end_of_run();

  private:
    struct Sdl;
    enum class Action : std::uint8_t { NEXT, PREVIOUS, FIRST, LAST, QUIT, FULL_SCREEN, SAVE };
    struct Answer {
        Action action = Action::NEXT;
        std::uint16_t key = 0;  // what the BIOS would give for it
    };

    ScreenWindow(DisplayMachine& machine, const DisplaySetup& setup, Say say,
                 std::unique_ptr<Sdl> sdl);
    // Shows pictures from the key wait `wait` on until a key goes on.
    std::uint16_t browse(int wait);
    const ShownPicture& picture_of(int wait, int from);
    void remember(int wait, ShownPicture picture);
    void show(const ShownPicture& picture);
    void redraw();
    Answer next_answer();
    void save(const ShownPicture& picture);

    DisplayMachine* machine_;
    const DisplaySetup* setup_;
    Say say_;
    std::unique_ptr<Sdl> sdl_;
    ShownPicture live_;  // what the run's key wait shows now
    int live_wait_ = 0;  // key waits of the run so far
    bool run_over_ = false;
    bool skip_to_end_ = false;
    // Pictures seen last, by key wait; at most RECENT_PICTURES of them.
    std::deque<std::pair<int, ShownPicture>> recent_;
};

}  // namespace viewer
