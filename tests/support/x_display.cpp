/*
 * Runs child processes with fork and exec and reaches a virtual X server in two ways: through the
 * tools xwd and xdotool, and through short Xlib connections opened and closed within one call. The
 * constructor of the display must have obtained a display number before the other calls can reach
 * the server. Windows are found by the start of their title in with_window, on which close_window
 * and window_icon build. Background programs get the display through their environment and are
 * reaped by wait or by their destructor.
 */
#include "tests/support/x_display.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#ifndef REEL_BIN_DIR
#error "REEL_BIN_DIR names the folder of the built programs"
#endif

namespace fixture {

namespace {

struct PipeCloser {
    void operator()(std::FILE* pipe) const { ::pclose(pipe); }
};

// Reads four bytes, most significant first, so 00 00 00 64 gives 100. The caller must have checked
// that offset + 3 lies inside `bytes`.
std::uint32_t big_endian(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return (static_cast<std::uint32_t>(bytes[offset]) << 24U) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 16U) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 8U) | bytes[offset + 3];
}

// An XWD file of a root window with 24 or 32 bits per pixel (xwd writes
// either, depending on the visual the clients left it with).
std::optional<Screenshot> parse_xwd(const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t FIXED_HEADER_BYTES = 100;
    constexpr std::size_t COLOUR_BYTES = 12;
    // The fixed header is 25 words of 4 bytes; the highest one read below is word 19, at bytes 76
    // to 79, so this check covers them all.
    if (bytes.size() < FIXED_HEADER_BYTES) {
        return std::nullopt;
    }
    const auto field = [&](int index) {
        return big_endian(bytes, 4 * static_cast<std::size_t>(index));
    };
    const std::uint32_t header_size = field(0);
    const std::uint32_t width = field(4);
    const std::uint32_t height = field(5);
    const std::uint32_t byte_order = field(7);
    const std::uint32_t bytes_per_line = field(12);
    const std::uint32_t colours = field(19);
    // The pixels follow the header, whose stated size also takes in the window name, and the
    // colour table. With a header of 104 bytes and 256 colours they start at 104 + 256 * 12 =
    // 3176.
    const std::size_t data = header_size + colours * COLOUR_BYTES;
    const std::uint32_t step = field(11) / 8;  // bytes per pixel
    if ((step != 3 && step != 4) ||
        data + static_cast<std::size_t>(bytes_per_line) * height > bytes.size()) {
        return std::nullopt;
    }
    Screenshot shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + step * x;
            const std::uint32_t low_first =
                bytes[at] | (bytes[at + 1] << 8U) | (bytes[at + 2] << 16U);
            // In a 4-byte pixel stored high byte first the unused byte comes first, so all four
            // are read and the mask below drops it; a 3-byte pixel has no such byte.
            const std::uint32_t high_first =
                step == 4 ? big_endian(bytes, at)
                          : (bytes[at] << 16U) | (bytes[at + 1] << 8U) | bytes[at + 2];
            const std::uint32_t pixel = byte_order == 0 ? low_first : high_first;
            shot.pixels.push_back(pixel & 0xFFFFFFU);
        }
    }
    return shot;
}

// Asks a child to end and waits for it; one that has not ended within five
// seconds is killed, so that a window manager that outlives SIGTERM (evilwm
// has, on a loaded machine) cannot hold the test up.
void end_child(pid_t child) {
    ::kill(child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // waitpid gives 0 while the child still runs; the child's id, once it is reaped, or an error
    // ends the loop.
    while (::waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// Forks Xvfb with the write end of a pipe as its -displayfd, then blocks until the server has
// written its number there. If the pipe, the fork or the server fails, name_ stays empty.
VirtualDisplay::VirtualDisplay(int width, int height) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return;
    }
    server_ = ::fork();
    if (server_ == 0) {
        ::close(ready[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // Xvfb inherits the descriptor under the same number, since pipe sets no close-on-exec
        // flag, so the number can go on its command line.
        const std::string fd = std::to_string(ready[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb writes its display number when it is ready for clients.
    std::string number;
    // With the parent's copy of the write end closed above, a server that dies early leaves no
    // writer: read then returns 0 and the loop ends instead of hanging.
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(ready[0]);
    if (!number.empty()) {
        name_ = ":" + number;
    }
}

// The window manager is a client of the server, so it goes first. The tests for > 0 matter: kill
// with -1 would signal every process the user may signal.
VirtualDisplay::~VirtualDisplay() {
    if (window_manager_ > 0) {
        end_child(window_manager_);
    }
    if (server_ > 0) {
        end_child(server_);
    }
}

std::optional<Screenshot> VirtualDisplay::screenshot() const {
    const std::string command = "xwd -root -silent -display " + name_;
    const std::unique_ptr<std::FILE, PipeCloser> pipe(::popen(command.c_str(), "r"));
    if (!pipe) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return parse_xwd(bytes);
}

// The arguments go into a shell command as they are, so a window name with spaces has to be quoted
// by the caller. Makes at most five attempts, 200 ms apart.
bool VirtualDisplay::xdotool(const std::string& arguments) const {
    const std::string command =
        "DISPLAY=" + name_ + " timeout 10 xdotool " + arguments + " >/dev/null 2>&1";
    // A search that meets a window going away as it looks (SDL makes and
    // drops windows of its own while it starts) ends at once with an X
    // error: that search is made again. One that waited its ten seconds
    // (status 124) found nothing.
    constexpr int TIMED_OUT = 124;
    for (int attempt = 0;; ++attempt) {
        const int status = std::system(command.c_str());
        if (status == 0) {
            return true;
        }
        if (attempt == 4 || !WIFEXITED(status) || WEXITSTATUS(status) == TIMED_OUT) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// Looks at the direct children of the root window, without descending further. `act` runs while
// the connection is open and must not keep the Display pointer for later.
bool VirtualDisplay::with_window(const std::string& name,
                                 const std::function<void(Display*, Window)>& act) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) {
        return false;
    }
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
                // rfind with position 0 can match at the start alone, so "Reel" finds "Reel 2" but
                // not "My Reel"; an empty name matches the first titled window.
                found = std::string(title).rfind(name, 0) == 0;
                if (found) {
                    act(display, children[i]);
                }
                XFree(title);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

bool VirtualDisplay::close_window(const std::string& name) const {
    bool sent = false;
    with_window(name, [&sent](Display* display, Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window. Non-zero means that it was sent, not that the program has closed.
        sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    });
    return sent;
}

std::optional<Screenshot> VirtualDisplay::window_icon(const std::string& name) const {
    std::optional<Screenshot> icon;
    with_window(name, [&icon](Display* display, Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                               1L << 20, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr && format == 32 && items >= 2) {
            // Width, height, then the pixels as 0xAARRGGBB, each in a long.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            Screenshot shot{static_cast<int>(values[0]), static_cast<int>(values[1]), {}};
            const auto pixels = static_cast<std::size_t>(shot.width) * shot.height;
            // Several icons can follow one another in the property; the first is taken, and only
            // if all its pixels arrived: 32x32 needs 1,026 items.
            if (items >= 2 + pixels) {
                for (std::size_t i = 0; i < pixels; ++i) {
                    shot.pixels.push_back(static_cast<std::uint32_t>(values[2 + i] & 0xFFFFFFFFU));
                }
                icon = shot;
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
    });
    return icon;
}

// Forks evilwm, then polls the root window until it has announced itself, for about five seconds.
// The child's id is kept even when the wait fails, so that the destructor can end it.
bool VirtualDisplay::start_window_manager() {
    window_manager_ = ::fork();
    if (window_manager_ == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // "fixed" is the font every X server has built in.
        ::execlp("evilwm", "evilwm", "-display", name_.c_str(), "-fn", "fixed",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (window_manager_ < 0) {
        return false;
    }
    // A window manager says what it supports on the root window.
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) {
        return false;
    }
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    bool running = false;
    for (int attempt = 0; attempt < 100 && !running; ++attempt) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The call also returns Success for a missing property, with the type None, so the type is
        // what tells. One item is enough, since its value is not used.
        running =
            XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            type != None;
        if (data != nullptr) {
            XFree(data);
        }
        if (!running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    XCloseDisplay(display);
    return running;
}

// Builds the argument list before the fork and runs the program from the build folder. A failed
// start is seen through wait: 126 when the setup failed, 127 when the program could not be
// executed.
BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::filesystem::path& working_directory,
                                     const std::string& display,
                                     const std::filesystem::path& output,
                                     const std::filesystem::path& errors) {
    const std::string path = std::string(REEL_BIN_DIR) + "/" + program;
    std::vector<std::string> strings{path};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    // These pointers lead into `strings`, which must not change until execv has used them; execv
    // also needs the null at the end.
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        // Without a file, standard output is discarded but standard error stays the test's own, so
        // messages remain visible.
        const auto redirect = [null](const std::filesystem::path& file, int descriptor) {
            if (!file.empty()) {
                ::dup2(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), descriptor);
            } else if (descriptor == STDOUT_FILENO) {
                ::dup2(null, descriptor);
            }
        };
        // Done before chdir, so relative file names count from the test's folder and not from
        // working_directory.
        redirect(output, STDOUT_FILENO);
        redirect(errors, STDERR_FILENO);
        // The X and GL libraries a window loads keep allocations until the
        // process ends, which a sanitizer build would report as leaks; the
        // program's own code is checked for leaks by the runs without one.
        // SDL drops a click that it takes within 10 ms of the window's
        // focus, as the click that focused it; a loaded machine can hand
        // the program the test's focus and click together.
        if (::chdir(working_directory.c_str()) != 0 ||
            ::setenv("DISPLAY", display.c_str(), 1) != 0 ||
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1) != 0 ||
            ::setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 1) != 0) {
            ::_exit(126);
        }
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
}

// wait sets child_ to -1 once the program is reaped, so this cannot kill another process that was
// given the same id.
BackgroundProgram::~BackgroundProgram() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
}

// Polls every 20 ms. With 0 seconds the deadline has passed at once and the program is not looked
// at.
std::optional<int> BackgroundProgram::wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            // A program ended by a signal gives 128 plus the signal's number, as shells do:
            // SIGSEGV, 11, gives 139.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

}  // namespace fixture
