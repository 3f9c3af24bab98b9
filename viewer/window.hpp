// The viewer's window, as the rest of the program sees it. The window and
// the libraries it needs (SDL2, SDL2_ttf and the fifty they pull in) are in
// a build of the program of its own, which reelview becomes (exec) only
// when it opens a window; runs that write PNG files start without them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/noted_console.hpp"

namespace viewer {

// A window on the simulated screen: at each key wait of the display path it
// shows the picture and answers the keys and mouse buttons of
// viewer/window_keys.hpp (viewer/window/screen_window.hpp tells how).
class Window : public platform::Keyboard {
  public:
    // Tells the user one line: what was done, or (`problem`) what failed.
    using Say = std::function<void(const std::string& line, bool problem)>;

    // From now on the key waits are those of `machine`, the run of capture
    // `capture`, which writes through `console`.
    virtual void follow(std::size_t capture, DisplayMachine& machine, NotedConsole& console) = 0;
    // Every run is over: shows the last picture, or what the runs said
    // when there was none, until the user quits.
    virtual void stay_open() = 0;
};

// What a window is opened for: the runs made from `setups`, one for each
// capture, which are made once the window is open; the grid of small pictures is made on `jobs`
// threads. `arguments` are the program's, for the build with the window.
struct WindowRequest {
    const std::vector<DisplaySetup>& setups;
    unsigned jobs;
    Window::Say say;
    const std::vector<std::string>& arguments;
};

// Opens the window; `error` tells why when there is none. In the program
// without the window, this becomes the program with it, which opens the
// window from the start, and comes back only when it cannot.
std::unique_ptr<Window> open_window(const WindowRequest& request, std::string& error);

}  // namespace viewer
