/*
 * Shows a capture's pictures in an SDL window and answers the display path's key waits with what
 * the user presses. read_key() counts the waits from 1, takes the machine's present picture as the
 * live one and hands over to browse(), which shows a picture and acts on one answer at a time.
 * Going on from the live picture returns to the display path; quitting throws EndOfRun. Earlier
 * pictures come from a short list of recent ones, filled again by a replay when the wanted one is
 * gone. A window opened once can serve another capture after follow().
 */
#include "viewer/screen_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/host/shown_names.hpp"
#include "platform/sim/pc/screen_colours.hpp"
#include "viewer/png_file.hpp"

namespace viewer {

namespace {

// Pictures kept for going back without a new run: about 2.5 MB at 640x480.
constexpr std::size_t RECENT_PICTURES = 8;
constexpr int REFERENCE_WIDTH = 640;
constexpr int REFERENCE_HEIGHT = 480;
// Room for a title bar and a panel when the first size is chosen.
constexpr int DESKTOP_MARGIN = 64;
// Answers the waits passed over on the way to the last picture, where no key press of the user's
// is at hand.
constexpr std::uint16_t ENTER_KEY = 0x1C0D;

// The largest 4:3 rectangle in the middle of the window whose width is a
// whole multiple of the picture's, so that every column of the picture is
// equally wide; a window narrower than the picture shows it smaller.
SDL_Rect picture_area(int width, int height, int picture_width) {
    // A window of 1000x700 and a picture 320 wide: the height allows 933, cut down to 640 as the
    // next multiple of 320, so the area is 640x480 at (180, 110).
    int w = std::min(width, height * 4 / 3);
    if (picture_width > 0 && w >= picture_width) {
        w -= w % picture_width;
    }
    const int h = w * 3 / 4;
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// A variable set to nothing counts as not set.
const char* variable(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// With no display to reach, SDL falls back to a driver that shows nothing
// ("offscreen"), where the window would wait for a key nobody can press.
// Such a driver counts only when SDL_VIDEODRIVER asks for it. `initialised`
// false: before SDL is started, when the environment names no display.
std::string why_no_display(bool initialised) {
    if (variable("SDL_VIDEODRIVER") != nullptr) {
        return {};
    }
    const char* x_display = variable("DISPLAY");
    const char* wayland_display = variable("WAYLAND_DISPLAY");
    if (x_display == nullptr && wayland_display == nullptr) {
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    // Before SDL is started there is no driver to ask for, and null leads to the empty answer
    // below: the first check judges the environment alone.
    const char* driver = initialised ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr ||
        (std::string_view(driver) != "offscreen" && std::string_view(driver) != "dummy")) {
        return {};
    }
    return std::string("no display answers at ") + (x_display != nullptr ? x_display : "") +
           (x_display != nullptr && wayland_display != nullptr ? " or " : "") +
           (wayland_display != nullptr ? wayland_display : "");
}

// The biggest whole multiple of 640x480 the desktop has room for.
int first_scale() {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
        return 1;
    }
    // A desktop of 1920x1080 has room for 3 across but only 2 down, (1080 - 64) / 480, so the
    // window opens at 1280x960. A desktop too small for one still gets 1.
    return std::max(
        1, std::min(bounds.w / REFERENCE_WIDTH, (bounds.h - DESKTOP_MARGIN) / REFERENCE_HEIGHT));
}

// Reads like "FILM.CAP - 2/12 - " and then the mode and the hardware; a picture numbered 0 goes
// without its place in the count.
std::string window_title(const ShownPicture& picture, std::string_view hardware) {
    std::string title = picture.capture.filename().string();
    if (picture.number > 0) {
        title += " - " + std::to_string(picture.number) + "/" + std::to_string(picture.count);
    }
    return title + " - " + picture_mode_text(picture.screen) + " - " + std::string(hardware);
}

// DIR/FILM-02.png for picture 2 of FILM.CAP, or FILM-02-2.png and so on
// when that name is taken.
std::filesystem::path free_name_for(const ShownPicture& picture) {
    const std::string digits = std::to_string(picture.number);
    const std::size_t width = std::max<std::size_t>(2, std::to_string(picture.count).size());
    // Picture 7 of 120 becomes "007". The inner min keeps the unsigned subtraction from wrapping
    // round when the number has more digits than the width.
    const std::string stem = picture.capture.stem().string() + "-" +
                             std::string(width - std::min(width, digits.size()), '0') + digits;
    const std::filesystem::path folder = picture.capture.parent_path();
    std::filesystem::path path = folder / (stem + ".png");
    std::error_code error;
    // symlink_status looks at a link itself, so a link that leads nowhere also counts as a name
    // taken.
    for (int copy = 2; std::filesystem::symlink_status(path, error).type() !=
                       std::filesystem::file_type::not_found;
         ++copy) {
        path = folder / (stem + "-" + std::to_string(copy) + ".png");
    }
    return path;
}

}  // namespace

// Owns the SDL objects and the started SDL itself. They go in the reverse order of their making,
// with SDL_Quit last, and any of them may still be null, so open() can give up halfway by just
// dropping this.
struct ScreenWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The size the texture was made for: show() makes a new one when a picture differs from it,
    // and redraw() fits the width to the window.
    int texture_width = 0;
    int texture_height = 0;

    ~Sdl() {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
};

std::unique_ptr<ScreenWindow> ScreenWindow::open(DisplayMachine& machine, const DisplaySetup& setup,
                                                 Say say, std::string& error) {
    error = why_no_display(false);
    if (!error.empty()) {
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    // Asked a second time because only now is it known which driver SDL settled on. Until `sdl`
    // exists below, each way out has to call SDL_Quit itself.
    error = why_no_display(true);
    if (!error.empty()) {
        SDL_Quit();
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it has to be set before show() makes the
    // first one. It keeps enlarged pixels sharp instead of blurring them.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    auto sdl = std::make_unique<Sdl>();
    const int scale = first_scale();
    sdl->window =
        SDL_CreateWindow("reelview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         REFERENCE_WIDTH * scale, REFERENCE_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
    if (sdl->window != nullptr) {
        sdl->renderer = SDL_CreateRenderer(sdl->window, -1, 0);
    }
    // Also true when the window could not be made, since the renderer is then never tried. The
    // message is copied before `sdl` goes and shuts SDL down.
    if (sdl->renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // The colour stays set in the renderer, so each later clear in redraw() paints the borders
    // round the picture black.
    SDL_SetRenderDrawColor(sdl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl->renderer);
    SDL_RenderPresent(sdl->renderer);
    return std::unique_ptr<ScreenWindow>(
        new ScreenWindow(machine, setup, std::move(say), std::move(sdl)));
}

// Keeps the addresses of `machine` and `setup`, so both must live for as long as the window uses
// them, or until follow() puts others in their place.
ScreenWindow::ScreenWindow(DisplayMachine& machine, const DisplaySetup& setup, Say say,
                           std::unique_ptr<Sdl> sdl)
    : machine_(&machine), setup_(&setup), say_(std::move(say)), sdl_(std::move(sdl)) {}

ScreenWindow::~ScreenWindow() = default;

// Holds one picture for each wait. A picture remembered again moves to the back, so the one
// dropped from the front is the one remembered longest ago.
void ScreenWindow::remember(int wait, ShownPicture picture) {
    const auto known = std::find_if(recent_.begin(), recent_.end(),
                                    [wait](const auto& entry) { return entry.first == wait; });
    if (known != recent_.end()) {
        recent_.erase(known);
    }
    recent_.emplace_back(wait, std::move(picture));
    if (recent_.size() > RECENT_PICTURES) {
        recent_.pop_front();
    }
}

// Finds the picture of wait number `wait`; `from` is the one shown before it and tells which way
// the user is going. The reference points into live_ or recent_, so it is good only until either
// of them changes.
const ShownPicture& ScreenWindow::picture_of(int wait, int from) {
    if (wait == live_wait_) {
        return live_;
    }
    // A search to run twice: the replay adds and drops entries, so a position found before it no
    // longer counts.
    const auto find = [&] {
        return std::find_if(recent_.begin(), recent_.end(),
                            [wait](const auto& entry) { return entry.first == wait; });
    };
    if (find() == recent_.end()) {
        // Keeps the pictures on the way the user is going as well.
        const int span = static_cast<int>(RECENT_PICTURES) - 1;
        const int first = wait < from ? std::max(1, wait - span) : wait;
        const int last = wait < from ? wait : std::min(live_wait_ - 1, wait + span);
        replay_pictures(*setup_, first, last, [this](int replayed, ShownPicture&& picture) {
            remember(replayed, std::move(picture));
        });
    }
    const auto found = find();
    // Should the replay not bring the picture, the live one is shown in its place.
    return found != recent_.end() ? found->second : live_;
}

void ScreenWindow::show(const ShownPicture& picture) {
    Sdl& sdl = *sdl_;
    const platform::sim::ScreenImage& image = picture.screen;
    SDL_SetWindowTitle(sdl.window,
                       window_title(picture, platform::sim::profile_name(setup_->profile)).c_str());
    // A screen without a size changes the title only; the texture of the picture before stays.
    if (image.width <= 0 || image.height <= 0) {
        return;
    }
    if (sdl.texture == nullptr || sdl.texture_width != image.width ||
        sdl.texture_height != image.height) {
        if (sdl.texture != nullptr) {
            SDL_DestroyTexture(sdl.texture);
        }
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        sdl.texture_width = image.width;
        sdl.texture_height = image.height;
    }
    const std::vector<platform::sim::Rgb8> palette = platform::sim::screen_palette(image);
    std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // A pixel whose index lies beyond the palette gets the default colour instead of a read
        // past the end.
        const std::uint8_t index = image.pixels[i];
        const platform::sim::Rgb8 colour =
            index < palette.size() ? palette[index] : platform::sim::Rgb8{};
        rgb[3 * i] = colour.red;
        rgb[3 * i + 1] = colour.green;
        rgb[3 * i + 2] = colour.blue;
    }
    // The last argument is the length of a row in bytes, three for each pixel with no gap between
    // rows, as `rgb` was filled.
    SDL_UpdateTexture(sdl.texture, nullptr, rgb.data(), image.width * 3);
    redraw();
}

// Draws from the texture kept by show(), so a window uncovered or resized needs no picture
// converted again. The size is asked for each time because the user can change it.
void ScreenWindow::redraw() {
    Sdl& sdl = *sdl_;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
    SDL_RenderClear(sdl.renderer);
    if (sdl.texture != nullptr) {
        const SDL_Rect area = picture_area(width, height, sdl.texture_width);
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &area);
    }
    SDL_RenderPresent(sdl.renderer);
}

// Waits until the user does something that browse() must act on. Redrawing is dealt with here, and
// other events are passed over.
ScreenWindow::Answer ScreenWindow::next_answer() {
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            throw platform::EndOfRun{std::string("window: ") + SDL_GetError()};
        }
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            return {Action::QUIT};
        }
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                redraw();
            }
            continue;
        }
        if (event.type != SDL_KEYDOWN) {
            continue;
        }
        // Shift, Ctrl, Alt and the lock keys alone are no key presses for
        // the BIOS either.
        const SDL_Scancode scancode = event.key.keysym.scancode;
        // SDL numbers the left and right Ctrl, Shift, Alt and GUI keys in one run, so a single
        // range covers all eight.
        if ((scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
            scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
            scancode == SDL_SCANCODE_SCROLLLOCK) {
            continue;
        }
        const SDL_Keycode key = event.key.keysym.sym;
        // Keys with an ASCII code hand it on, such as 0x71 for q; the arrows and function keys lie
        // far above that range and give 0.
        const auto code = static_cast<std::uint16_t>(key >= 0 && key < 0x80 ? key : 0);
        switch (key) {
            case SDLK_LEFT:
            case SDLK_BACKSPACE:
            case SDLK_PAGEUP:
                return {Action::PREVIOUS, code};
            case SDLK_HOME:
                return {Action::FIRST, code};
            case SDLK_END:
                return {Action::LAST, code};
            case SDLK_q:
            case SDLK_ESCAPE:
                return {Action::QUIT, code};
            case SDLK_f:
            case SDLK_F11:
                return {Action::FULL_SCREEN, code};
            case SDLK_s:
                return {Action::SAVE, code};
            default:
                // Right, Space, Page Down, Enter and every other key.
                return {Action::NEXT, code};
        }
    }
}

// Lets the user move among the pictures up to the live one, and returns the key that answers the
// wait once the user goes beyond it. `wait` is the live wait at both calls, so the first picture
// shown is the live one.
std::uint16_t ScreenWindow::browse(int wait) {
    int shown = wait;
    int from = wait;
    for (;;) {
        const ShownPicture& picture = picture_of(shown, from);
        // Set only after the picture is fetched, so that the next round can compare the new place
        // with this one.
        from = shown;
        show(picture);
        const Answer answer = next_answer();
        switch (answer.action) {
            case Action::NEXT:
                // Only on the live picture does going on let the display path continue; on an
                // earlier one it steps forward through what was already shown.
                if (shown >= live_wait_) {
                    return answer.key;
                }
                ++shown;
                break;
            case Action::PREVIOUS:
                shown = std::max(1, shown - 1);
                break;
            case Action::FIRST:
                shown = 1;
                break;
            case Action::LAST:
                // The last picture may not have been made yet. On picture 3 of 10, Enter goes back
                // to the display path, and read_key() answers the waits of 4 to 9 by itself and
                // stops at 10. With the run over or the last picture live, the live one is the
                // end.
                if (run_over_ || live_.number >= live_.count) {
                    shown = live_wait_;
                    break;
                }
                skip_to_end_ = true;
                return ENTER_KEY;
            case Action::QUIT:
                throw platform::EndOfRun{};
            case Action::FULL_SCREEN: {
                // SDL_WINDOW_FULLSCREEN_DESKTOP is more than one bit and shares one with
                // SDL_WINDOW_FULLSCREEN, so the masked flags are compared with the whole value.
                const bool full = (SDL_GetWindowFlags(sdl_->window) &
                                   SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            }
            case Action::SAVE:
                save(picture);
                break;
        }
    }
}

std::uint16_t ScreenWindow::read_key() {
    ++live_wait_;
    if (live_wait_ > 1) {
        // The old live picture goes into the list under its own wait number before the new one
        // takes its place, so that a step back finds it without a replay.
        remember(live_wait_ - 1, std::move(live_));
    }
    live_ = machine_->shown();
    // While skipping, the pictures in between are not shown but still remembered at the next wait.
    if (skip_to_end_ && live_.number < live_.count) {
        return ENTER_KEY;
    }
    skip_to_end_ = false;
    return browse(live_wait_);
}

// Wait numbers start again at 1 with each capture, so the recent pictures must go: picture_of()
// would otherwise find those of the capture before under the same numbers.
void ScreenWindow::follow(DisplayMachine& machine, const DisplaySetup& setup) {
    machine_ = &machine;
    setup_ = &setup;
    live_ = {};
    live_wait_ = 0;
    run_over_ = false;
    skip_to_end_ = false;
    recent_.clear();
}

// Matters when the user asked for the last picture and the run ended before one reached the count:
// the skipping is then still on, and the last live picture has not been shown. Otherwise there is
// nothing left to do.
void ScreenWindow::end_of_run() {
    if (!skip_to_end_ || live_wait_ == 0) {
        return;
    }
    // Makes the End key stay on the live picture, since no further one can come from the display
    // path.
    run_over_ = true;
    try {
        browse(live_wait_);
    } catch (const platform::EndOfRun&) {
        // q, Escape or the window closed: the run is over anyway.
    }
}

// Tells the outcome through say_, with true for a failure; a file that could not be written does
// not end the browsing.
void ScreenWindow::save(const ShownPicture& picture) {
    const std::filesystem::path path = free_name_for(picture);
    const std::string error =
        write_png(picture.screen, provenance(picture, *setup_), PixelShape::NATIVE, path, false);
    const std::string shown = platform::host::shown_name(path.string());
    say_(error.empty() ? "Saved " + shown : shown + ": " + error, !error.empty());
}

}  // namespace viewer
