// A window on the simulated screen: at each key wait of the display path it
// shows the picture, scaled to fill a 4:3 area, and waits for a key in the
// window. Closing the window ends the run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace viewer {

class ScreenWindow final : public platform::Keyboard {
  public:
    using ScreenSource = std::function<platform::sim::ScreenImage()>;

    // Opens the window; `error` tells why when there is no display.
    static std::unique_ptr<ScreenWindow> open(ScreenSource screen, const std::string& title,
                                              std::string& error);
    ~ScreenWindow() override;
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // The file whose pictures come next, as the user named it: the title
    // says which file is shown, and its pictures are counted from 1.
    void show_file(std::string name);

    // Shows the screen and waits for a key: its character code, 0 for keys
    // without one. Throws platform::EndOfRun when the window is closed.
    std::uint16_t read_key() override;

  private:
    struct Sdl;
    ScreenWindow(ScreenSource screen, std::unique_ptr<Sdl> sdl);
    void present(const platform::sim::ScreenImage& image);

    ScreenSource screen_;
    std::unique_ptr<Sdl> sdl_;
    std::string file_name_;
    int pictures_shown_ = 0;
};

}  // namespace viewer
