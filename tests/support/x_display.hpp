// A virtual X display for the tests of the viewer's window: Xvfb started on
// a free display number, screenshots of its root window, keys sent with
// xdotool, and a program run in the background on it.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, line by line

    [[nodiscard]] std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

class VirtualDisplay {
  public:
    // Starts Xvfb with a screen of `width` x `height`; `name()` is empty
    // when it could not be started.
    explicit VirtualDisplay(int width = 1024, int height = 768);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    // The root window as xwd writes it.
    [[nodiscard]] std::optional<Screenshot> screenshot() const;
    // Runs xdotool with these arguments on the display, again after an X
    // error; true when it ran without an error.
    bool xdotool(const std::string& arguments) const;
    // Asks the first window whose name starts with `name` to close, as a
    // window manager's close button does (WM_DELETE_WINDOW). Only without a
    // window manager, which would have the window inside a frame of its own.
    bool close_window(const std::string& name) const;
    // The icon (_NET_WM_ICON) of the first window whose name starts with
    // `name`, its pixels as 0xAARRGGBB; nothing when it has none.
    [[nodiscard]] std::optional<Screenshot> window_icon(const std::string& name) const;
    // Starts a small window manager (evilwm), for what only a window manager
    // does, such as full screen; true once it has taken over the display.
    bool start_window_manager();

  private:
    // Calls `act` on the first top-level window whose name starts with
    // `name`; false when there is none.
    bool with_window(const std::string& name,
                     const std::function<void(Display*, Window)>& act) const;

    pid_t server_ = -1;
    pid_t window_manager_ = -1;
    std::string name_;
};

// A built program running in the background with DISPLAY set.
class BackgroundProgram {
  public:
    // Standard output goes to `output` and standard error to `errors` when
    // they are given.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& working_directory, const std::string& display,
                      const std::filesystem::path& output = {},
                      const std::filesystem::path& errors = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Waits up to `seconds` for the program to end: its exit code, or
    // nothing when it is still running.
    std::optional<int> wait(int seconds);

  private:
    pid_t child_ = -1;
};

}  // namespace fixture
