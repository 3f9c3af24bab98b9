/*
 * Makes the program's window from a request; null on failure, with the reason in `error`.
 */
#include "viewer/window.hpp"
#include "viewer/window/screen_window.hpp"

namespace viewer {

std::unique_ptr<Window> open_window(const WindowRequest& request, std::string& error) {
    return ScreenWindow::open(request.setups, request.jobs, request.say, error);
}

}  // namespace viewer
