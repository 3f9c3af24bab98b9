/*
 * Shows captures' pictures in an SDL window and lets the user move among them while the run stands
 * at a key wait. follow() sets the machine and console of the capture being run; read_key() then
 * takes each new picture, stays in browse() until the user goes on, and returns the key for the
 * run. Places are a capture and a key wait counted from 1: the newest picture is live_, earlier
 * ones come from recent_ or a replay. follow() must come before read_key(), and stay_open() after
 * the last run. Quitting is thrown as platform::EndOfRun.
 */
#include "viewer/window/screen_window.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/messages.hpp"
#include "platform/host/shown_names.hpp"
#include "platform/platform.hpp"
#include "viewer/png_file.hpp"
#include "viewer/thumbnails.hpp"
#include "viewer/window/window_icon.hpp"

namespace viewer {

namespace {

// Pictures kept for going back without a new run: about 2.5 MB at 640x480.
constexpr std::size_t RECENT_PICTURES = 8;
// The first window size is a whole multiple of this size.
constexpr int REFERENCE_WIDTH = 640;
constexpr int REFERENCE_HEIGHT = 480;
// Room for a title bar and a panel when the first size is chosen.
constexpr int DESKTOP_MARGIN = 64;
// The status line's font, from Debian's fonts-dejavu-core.
constexpr const char* STATUS_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int STATUS_POINTS = 15;
// Kept free on all sides of the status text, so its band is one line plus twice this.
constexpr int STATUS_PADDING = 4;
// The grid: small pictures shown half as large again, in cells with a gap.
constexpr int CELL_WIDTH = THUMBNAIL_WIDTH * 3 / 2;
constexpr int CELL_HEIGHT = THUMBNAIL_HEIGHT * 3 / 2;
// Also the margin at the left and top edges, which is why the grid sums take one extra gap off the
// window size.
constexpr int CELL_GAP = 8;
// Fills the cells whose small picture has not been made.
constexpr std::uint8_t NOT_YET_GREY = 0x40;
constexpr std::uint8_t SELECTED_WHITE = 0xFF;

// A variable that is set but empty counts as not set, so callers need only test for null.
const char* variable(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// With no display to reach, SDL falls back to a driver that shows nothing
// ("offscreen"), where the window would wait for a key nobody can press.
// Such a driver counts only when SDL_VIDEODRIVER asks for it. `initialised`
// false: before SDL is started, when the environment names no display.
std::string why_no_display(bool initialised) {
    // An explicit choice of driver wins over every check below, so even "dummy" is accepted then.
    if (variable("SDL_VIDEODRIVER") != nullptr) {
        return {};
    }
    const char* x_display = variable("DISPLAY");
    const char* wayland_display = variable("WAYLAND_DISPLAY");
    if (x_display == nullptr && wayland_display == nullptr) {
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    // SDL has a current driver only once its video part is running, so the first call, before
    // SDL_Init(), ends just below with no complaint.
    const char* driver = initialised ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr ||
        (std::string_view(driver) != "offscreen" && std::string_view(driver) != "dummy")) {
        return {};
    }
    // With DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0 this gives "no display answers at :0 or
    // wayland-0"; with one of them set, that one alone.
    return std::string("no display answers at ") + (x_display != nullptr ? x_display : "") +
           (x_display != nullptr && wayland_display != nullptr ? " or " : "") +
           (wayland_display != nullptr ? wayland_display : "");
}

// The biggest whole multiple of 640x480 the desktop has room for.
int first_scale() {
    // On a usable area of 1920x1080 the width allows 1920 / 640 = 3 and the height (1080 - 64) /
    // 480 = 2, so the scale is 2. A desktop too small for even one gets 1 all the same.
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
        return 1;
    }
    return std::max(
        1, std::min(bounds.w / REFERENCE_WIDTH, (bounds.h - DESKTOP_MARGIN) / REFERENCE_HEIGHT));
}

// DIR/FILM-02.png for picture 2 of FILM.CAP, or FILM-02-2.png and so on
// when that name is taken; stdin-02.png in the working folder for a capture
// read from standard input ("-").
std::filesystem::path free_name_for(const ShownPicture& picture) {
    const std::string digits = std::to_string(picture.number);
    // At least two digits, more when the capture has 100 pictures or more: picture 2 of 12 is
    // "02", of 150 "002". That keeps the files of one capture in order when sorted by name.
    const std::size_t width = std::max<std::size_t>(2, std::to_string(picture.count).size());
    const std::string name = picture.capture == "-" ? "stdin" : picture.capture.stem().string();
    // The inner min keeps the unsigned subtraction from wrapping when the number has more digits
    // than `width`.
    const std::string stem =
        name + "-" + std::string(width - std::min(width, digits.size()), '0') + digits;
    const std::filesystem::path folder = picture.capture.parent_path();
    std::filesystem::path path = folder / (stem + ".png");
    std::error_code error;
    // symlink_status() does not follow links, so a link that leads nowhere still counts as a taken
    // name.
    for (int copy = 2; std::filesystem::symlink_status(path, error).type() !=
                       std::filesystem::file_type::not_found;
         ++copy) {
        path = folder / (stem + "-" + std::to_string(copy) + ".png");
    }
    return path;
}

// The last paragraph of what a run printed, on one line: "Cannot display
// this picture with your graphics hardware."
std::string last_paragraph(std::string_view text) {
    // Starts with one empty paragraph so that back() is valid from the first line on.
    std::vector<std::string> paragraphs{""};
    std::string line;
    // A line with text joins the current paragraph after a space; an empty one starts a new
    // paragraph, unless the current one is still empty. "A\nB\n\n\nC\n" thus becomes "A B" and
    // "C", and the result is "C".
    const auto end_line = [&] {
        if (line.empty()) {
            if (!paragraphs.back().empty()) {
                paragraphs.emplace_back();
            }
            return;
        }
        paragraphs.back() += (paragraphs.back().empty() ? "" : " ") + line;
        line.clear();
    };
    for (const char c : text) {
        if (c == '\n') {
            end_line();
        } else if (c != '\r') {
            // The cast matters where char is signed: without it the bytes of letters outside ASCII
            // would be negative, less than 0x20, and turned into spaces. Control characters such
            // as tabs do become spaces.
            line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    // The text may end without a newline; its last line is still in `line` then.
    end_line();
    // Goes backwards past paragraphs made up of nothing but spaces and asterisks, such as a ruled
    // line.
    for (auto paragraph = paragraphs.rbegin(); paragraph != paragraphs.rend(); ++paragraph) {
        if (paragraph->find_first_not_of(" *") != std::string::npos) {
            return *paragraph;
        }
    }
    return {};
}

void set_icon(SDL_Window* window) {
    IconPixels icon = window_icon();
    if (icon.rgba.empty()) {
        return;
    }
    // The surface only borrows the pixels of `icon`, which therefore has to live until
    // SDL_FreeSurface(). SDL_SetWindowIcon() keeps a copy of its own, so both can go afterwards.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

// The grid's columns and the rows that fit in a window `width` x `height`.
struct GridShape {
    int columns = 1;
    int rows = 1;
};

// Each cell takes its size plus one gap, and one more gap stands at the start, hence the
// subtraction. A window too small for one cell still counts as 1 x 1, so no caller divides by zero
// columns or gets an empty page.
GridShape grid_shape(int width, int height) {
    return {std::max(1, (width - CELL_GAP) / (CELL_WIDTH + CELL_GAP)),
            std::max(1, (height - CELL_GAP) / (CELL_HEIGHT + CELL_GAP))};
}

// The grid that fits what `renderer` draws on now.
GridShape grid_of(SDL_Renderer* renderer) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    return grid_shape(width, height);
}

// The cell under (x, y) of a grid page that starts at cell `top`, if one of
// the `cells` is there.
std::optional<std::size_t> cell_at(int x, int y, const GridShape& shape, std::size_t top,
                                   std::size_t cells) {
    // A click in the gap to the right of a cell or below it counts as that cell, since the
    // division is by cell and gap together.
    const int column = (x - CELL_GAP) / (CELL_WIDTH + CELL_GAP);
    const int row = (y - CELL_GAP) / (CELL_HEIGHT + CELL_GAP);
    const std::size_t at = top +
                           static_cast<std::size_t>(row) * static_cast<std::size_t>(shape.columns) +
                           static_cast<std::size_t>(column);
    // The tests on x and y are needed because division rounds towards zero: a point in the left or
    // top margin would otherwise land in column or row 0. The test on `column` keeps a click in
    // the spare strip at the right from reaching the next row's first cell.
    if (x >= CELL_GAP && y >= CELL_GAP && column < shape.columns && at < cells) {
        return at;
    }
    return std::nullopt;
}

// The cell of the picture at key wait `wait` of capture `capture`, if the
// grid has it yet.
std::optional<std::size_t> cell_of(const std::vector<Thumbnails::Cell>& cells, std::size_t capture,
                                   int wait) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].capture == capture && cells[i].wait == wait) {
            return i;
        }
    }
    return std::nullopt;
}

// Whether `event` asks the program to end: the window's close button.
bool closes(const SDL_Event& event) {
    return event.type == SDL_QUIT ||
           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

// Where `key` moves the grid's selection from `selected`, the last cell
// being `last`; nothing for keys that do not move it.
std::optional<std::size_t> moved_selection(SDL_Keycode key, std::size_t selected, std::size_t last,
                                           GridShape shape) {
    const auto columns = static_cast<std::size_t>(shape.columns);
    const std::size_t page = columns * static_cast<std::size_t>(shape.rows);
    switch (key) {
        case SDLK_LEFT:
            return selected - std::min<std::size_t>(selected, 1);
        case SDLK_RIGHT:
            return std::min(selected + 1, last);
        case SDLK_UP:
            return selected - std::min(selected, columns);
        case SDLK_DOWN:
            return std::min(selected + columns, last);
        case SDLK_PAGEUP:
            return selected - std::min(selected, page);
        case SDLK_PAGEDOWN:
            return std::min(selected + page, last);
        case SDLK_HOME:
            return 0;
        case SDLK_END:
            return last;
        default:
            return std::nullopt;
    }
}

// Copies `picture` into `window` with its top left corner at (x, y).
void put_picture(RgbImage& window, const RgbImage& picture, int x, int y) {
    for (int line = 0; line < picture.height && y + line < window.height; ++line) {
        const int width = std::min(picture.width, window.width - x);
        if (width <= 0 || y + line < 0) {
            continue;
        }
        std::copy_n(
            picture.pixels.begin() + static_cast<std::ptrdiff_t>(line) * picture.width * 3,
            width * 3,
            window.pixels.begin() + (static_cast<std::ptrdiff_t>(y + line) * window.width + x) * 3);
    }
}

// A rectangle of one grey level.
RgbImage grey(int width, int height, std::uint8_t level) {
    return {width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, level)};
}

}  // namespace

// Owns what SDL gave out. Create one only after SDL_Init() has succeeded, since its destructor
// calls SDL_Quit(); the pointers may still be null when it goes.
struct ScreenWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_width = 0;
    int texture_height = 0;
    TTF_Font* font = nullptr;

    // The order counts: the font has to be closed before TTF_Quit(), the texture goes before the
    // renderer that made it, the renderer before its window, and SDL itself last.
    ~Sdl() {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
        if (TTF_WasInit() != 0) {
            TTF_Quit();
        }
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

    [[nodiscard]] bool full_screen() const {
        // SDL_WINDOW_FULLSCREEN_DESKTOP is more than one bit and shares one with
        // SDL_WINDOW_FULLSCREEN, so all of its bits are compared instead of testing for any.
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
};

// Returns null with the reason in `error` when no window can be shown. The display is checked
// twice: by the environment before SDL starts, and by the driver SDL really picked once it has.
std::unique_ptr<ScreenWindow> ScreenWindow::open(const std::vector<DisplaySetup>& setups,
                                                 unsigned jobs, Say say, std::string& error) {
    error = why_no_display(false);
    if (!error.empty()) {
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    error = why_no_display(true);
    if (!error.empty()) {
        SDL_Quit();
        return nullptr;
    }
    // From here on the destructor of Sdl cleans up, so the later return needs no SDL_Quit() of its
    // own.
    auto sdl = std::make_unique<Sdl>();
    const int scale = first_scale();
    sdl->window =
        SDL_CreateWindow("reelview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         REFERENCE_WIDTH * scale, REFERENCE_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
    if (sdl->window != nullptr) {
        sdl->renderer = SDL_CreateRenderer(sdl->window, -1, 0);
    }
    // Covers a failed window too, as the renderer is then never created. The error text is copied
    // before `sdl` is destroyed on return.
    if (sdl->renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    set_icon(sdl->window);
    if (TTF_Init() == 0) {
        sdl->font = TTF_OpenFont(STATUS_FONT, STATUS_POINTS);
    }
    // A missing font is reported but does not stop the window from opening; redraw() then leaves
    // out all text.
    if (sdl->font == nullptr) {
        say(std::string("no status line: ") + TTF_GetError(), true);
    }
    // This black stays the renderer's colour, and the later SDL_RenderClear() calls count on it.
    SDL_SetRenderDrawColor(sdl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl->renderer);
    SDL_RenderPresent(sdl->renderer);
    return std::unique_ptr<ScreenWindow>(
        new ScreenWindow(setups, jobs, std::move(say), std::move(sdl)));
}

// SDL must be running already, because an event number for arriving small pictures is asked of it
// here.
ScreenWindow::ScreenWindow(const std::vector<DisplaySetup>& setups, unsigned jobs, Say say,
                           std::unique_ptr<Sdl> sdl)
    : setups_(setups),
      jobs_(jobs),
      say_(std::move(say)),
      sdl_(std::move(sdl)),
      thumbnail_event_(SDL_RegisterEvents(1)) {}

// Defined here, where Sdl is a complete type, because sdl_ has to be able to destroy it.
ScreenWindow::~ScreenWindow() = default;

// Keeps at most one entry per place, the newest at the back. Entries go out in the order they were
// stored, not by when they were last looked at. Any reference picture_of() gave into recent_ may
// be invalid after this.
void ScreenWindow::remember(Place place, ShownPicture picture) {
    const auto known = std::find_if(recent_.begin(), recent_.end(),
                                    [place](const auto& entry) { return entry.first == place; });
    if (known != recent_.end()) {
        recent_.erase(known);
    }
    recent_.emplace_back(place, std::move(picture));
    if (recent_.size() > RECENT_PICTURES) {
        recent_.pop_front();
    }
}

// Gives the picture at `place`, replaying its capture if recent_ has lost it. `from` is where the
// user was, and only decides in which direction to fetch neighbours. The reference holds until
// remember() runs again or live_ is replaced.
const ShownPicture& ScreenWindow::picture_of(Place place, Place from) {
    if (place == live_place()) {
        return live_;
    }
    const auto find = [&] {
        return std::find_if(recent_.begin(), recent_.end(),
                            [place](const auto& entry) { return entry.first == place; });
    };
    if (find() == recent_.end()) {
        // Keeps the pictures on the way the user is going as well.
        const int span = static_cast<int>(RECENT_PICTURES) - 1;
        // In the live capture the newest picture is in live_ and needs no replay, so the last one
        // worth fetching is the wait before it.
        const int known = place.capture == live_capture_ ? live_wait_ - 1 : waits_[place.capture];
        const bool back = place.capture < from.capture ||
                          (place.capture == from.capture && place.wait < from.wait);
        // Going back to wait 10 replays 3 to 10; going forward to wait 10 with 12 known replays 10
        // to 12.
        const int first = back ? std::max(1, place.wait - span) : place.wait;
        const int last = back ? place.wait : std::min(known, place.wait + span);
        replay_pictures(setups_[place.capture], first, last,
                        [this, &place](int replayed, ShownPicture&& picture) {
                            remember({place.capture, replayed}, std::move(picture));
                        });
    }
    // Searched again because remember() has changed recent_ since. If the replay did not deliver
    // the picture, the live one is shown in its place.
    const auto found = find();
    return found != recent_.end() ? found->second : live_;
}

void ScreenWindow::show(const ShownPicture& picture, std::size_t capture) {
    platform::sim::ScreenImage spare;
    const platform::sim::ScreenImage& image = picture.screen.image_in(spare);
    const std::string hardware(platform::sim::profile_name(setups_[capture].profile));
    // A picture without pixels, as when a run has shown nothing, blanks the window and leaves only
    // the note, if there is one.
    if (image.width <= 0 || image.height <= 0) {
        shown_label_.clear();
        shown_rgb_ = {};
        SDL_SetWindowTitle(sdl_->window, "reelview");
        redraw();
        return;
    }
    std::string title = picture.capture.filename().string();
    shown_label_ = title;
    // With no number there is no "2/12" part either, in the title or in the status line.
    if (picture.number > 0) {
        const std::string place =
            std::to_string(picture.number) + "/" + std::to_string(picture.count);
        title += " - " + place;
        shown_label_ += "   " + place;
    }
    title += " - " + picture_mode_text(image) + " - " + hardware;
    shown_label_ += "   " + picture_mode_text(image) + "   " + hardware;
    SDL_SetWindowTitle(sdl_->window, title.c_str());
    shown_rgb_ = screen_rgb(image);
    redraw();
}

std::string ScreenWindow::status_text() const {
    if (note_.empty()) {
        return shown_label_;
    }
    return shown_label_.empty() ? note_ : shown_label_ + "   -   " + note_;
}

// Draws everything anew from shown_rgb_, note_ and the view settings, so it can be called at any
// time, for instance when the window is uncovered or resized.
void ScreenWindow::redraw() {
    Sdl& sdl = *sdl_;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
    SDL_RenderClear(sdl.renderer);
    // The status line: in full screen unless `i` turned it off, in a window
    // when `i` turned it on, in a band of its own under the picture. A note
    // (the last picture, a picture refused) is shown over the picture's
    // bottom when the status line is off.
    const bool status_on = sdl.full_screen() != status_toggled_;
    const std::string text = status_on ? status_text() : note_;
    SDL_Surface* status = nullptr;
    if (sdl.font != nullptr && !text.empty()) {
        status =
            TTF_RenderUTF8_Shaded(sdl.font, text.c_str(), {255, 255, 255, 255}, {0, 0, 0, 255});
    }
    const int line_height = sdl.font != nullptr ? TTF_FontLineSkip(sdl.font) : 0;
    const int band = status_on ? line_height + 2 * STATUS_PADDING : 0;
    const int picture_height = std::max(0, height - band);
    // Nothing is scaled when there is no picture or no room for one; the cleared background then
    // remains.
    if (shown_rgb_.width > 0 && width > 0 && picture_height > 0) {
        // A zoom_ of 0 fits the picture to the window; above 0 it is the factor on the picture's
        // own width. area_ is kept because change_view() works out the present scale from it.
        area_ = zoom_ > 0 ? centred_area(width, picture_height,
                                         static_cast<int>(zoom_ * shown_rgb_.width))
                          : fitted_area(width, picture_height);
        const RgbImage scaled = scaled_into_window(shown_rgb_, area_, width, picture_height);
        // draw_grid() uses the same texture at the window's full height, so the size has to be
        // checked here as well after coming back from the grid.
        if (sdl.texture == nullptr || sdl.texture_width != width ||
            sdl.texture_height != picture_height) {
            if (sdl.texture != nullptr) {
                SDL_DestroyTexture(sdl.texture);
            }
            sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB24,
                                            SDL_TEXTUREACCESS_STREAMING, width, picture_height);
            sdl.texture_width = width;
            sdl.texture_height = picture_height;
        }
        const SDL_Rect above{0, 0, width, picture_height};
        SDL_UpdateTexture(sdl.texture, nullptr, scaled.pixels.data(), width * 3);
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &above);
    }
    // Drawn after the picture, so that a note with no band of its own lies on top of it.
    if (status != nullptr) {
        SDL_Texture* line = SDL_CreateTextureFromSurface(sdl.renderer, status);
        // Text wider than the window is cut off at the right: source and target get the same
        // width, so nothing is squeezed.
        const SDL_Rect at{STATUS_PADDING, height - line_height - STATUS_PADDING,
                          std::min(status->w, width - 2 * STATUS_PADDING), status->h};
        const SDL_Rect part{0, 0, at.w, status->h};
        SDL_RenderCopy(sdl.renderer, line, &part, &at);
        SDL_DestroyTexture(line);
        SDL_FreeSurface(status);
    }
    SDL_RenderPresent(sdl.renderer);
}

// Waits for an event that means something to browse() and handles repainting itself meanwhile.
// Events that give no answer go round the loop again.
ScreenWindow::Answer ScreenWindow::next_answer() {
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            throw platform::EndOfRun{std::string("window: ") + SDL_GetError()};
        }
        WindowAction action = WindowAction::NEXT;
        switch (event.type) {
            case SDL_QUIT:
                return {WindowAction::QUIT};
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    return {WindowAction::QUIT};
                }
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    redraw();
                }
                continue;
            case SDL_MOUSEBUTTONDOWN: {
                const MouseControl control =
                    event.button.button == SDL_BUTTON_LEFT
                        ? (event.button.clicks == 2 ? MouseControl::DOUBLE_CLICK
                                                    : MouseControl::LEFT_CLICK)
                    : event.button.button == SDL_BUTTON_RIGHT ? MouseControl::RIGHT_CLICK
                                                              : MouseControl::NONE;
                // mouse_action() fills in `action` and says whether the button has one. The answer
                // carries Enter because the run waits for a key, and a click that moves it on has
                // to give it one.
                if (mouse_action(control, action)) {
                    return {action, platform::ENTER_KEY};
                }
                continue;
            }
            case SDL_MOUSEWHEEL:
                if (event.wheel.y != 0 && mouse_action(event.wheel.y < 0 ? MouseControl::WHEEL_DOWN
                                                                         : MouseControl::WHEEL_UP,
                                                       action)) {
                    return {action, platform::ENTER_KEY};
                }
                continue;
            // Only a key press leaves the switch; the code after it may therefore read event.key.
            case SDL_KEYDOWN:
                break;
            default:
                continue;
        }
        // Shift, Ctrl, Alt and the lock keys alone are no key presses for
        // the BIOS either.
        const SDL_Scancode scancode = event.key.keysym.scancode;
        if ((scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
            scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
            scancode == SDL_SCANCODE_SCROLLLOCK) {
            continue;
        }
        SDL_Keycode key = event.key.keysym.sym;
        // + where it is Shift and = (SDL names keys by what they give alone).
        if (key == SDLK_EQUALS && (event.key.keysym.mod & KMOD_SHIFT) != 0) {
            key = SDLK_PLUS;
        }
        // The run gets ASCII keys as they are, "a" as 0x61. SDL's codes for arrows and function
        // keys lie far above 0x7F and are passed as 0.
        return {key_action(key), static_cast<std::uint16_t>(key >= 0 && key < 0x80 ? key : 0)};
    }
}

// Whether the runs have already come to `place`. Every place in a capture before the live one
// counts, even one that capture never reached.
bool ScreenWindow::known(Place place) const {
    return place.capture < live_capture_ ||
           (place.capture == live_capture_ && place.wait <= live_wait_);
}

// While the last capture still runs, its end is told from the picture's own number and count; once
// the runs are over, being in the last capture is enough.
bool ScreenWindow::at_last_picture() const {
    return live_capture_ + 1 == setups_.size() &&
           (runs_over_ || (live_wait_ > 0 && live_.number >= live_.count));
}

// Moves `place` by one picture among those already known, across captures if need be, and leaves
// it alone when it returns false. Captures that showed nothing are passed over: with 3, 0 and 2
// waits, NEXT from wait 3 of the first goes to wait 1 of the third, and PREVIOUS goes back the
// same way.
bool ScreenWindow::step(WindowAction action, Place& place) {
    // The places a capture's pictures are known at: up to the live one.
    const auto waits_of = [this](std::size_t capture) {
        return capture == live_capture_ ? live_wait_ : waits_[capture];
    };
    switch (action) {
        case WindowAction::NEXT:
            if (place.wait < waits_of(place.capture)) {
                ++place.wait;
                return true;
            }
            for (std::size_t capture = place.capture + 1; capture <= live_capture_; ++capture) {
                if (waits_of(capture) > 0) {
                    place = {capture, 1};
                    return true;
                }
            }
            return false;
        case WindowAction::PREVIOUS:
            if (place.wait > 1) {
                --place.wait;
                return true;
            }
            // Tests before it counts down, so the unsigned index ends at 0 without wrapping.
            for (std::size_t capture = place.capture; capture-- > 0;) {
                if (waits_of(capture) > 0) {
                    place = {capture, waits_of(capture)};
                    return true;
                }
            }
            return false;
        default:
            return false;
    }
}

void ScreenWindow::change_view(WindowAction action) {
    // The scale on screen now, so that zooming starts from what the user sees even when the
    // picture is fitted: 640 pixels shown 1280 wide give 2.
    const double scale =
        shown_rgb_.width > 0 ? static_cast<double>(area_.width) / shown_rgb_.width : 1;
    switch (action) {
        case WindowAction::ZOOM_IN:
            zoom_ = zoom_in(scale);
            break;
        case WindowAction::ZOOM_OUT:
            zoom_ = zoom_out(scale);
            break;
        case WindowAction::FIT:
            zoom_ = 0;
            break;
        case WindowAction::ACTUAL_SIZE:
            zoom_ = 1;
            break;
        case WindowAction::STATUS:
            status_toggled_ = !status_toggled_;
            break;
        case WindowAction::FULL_SCREEN:
            SDL_SetWindowFullscreen(sdl_->window,
                                    sdl_->full_screen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        default:
            break;
    }
    redraw();
}

// True when the run itself has to go on to get the next picture, which is so only at the live
// place. Anywhere else it moves `place` among the known pictures, or notes that there are no more.
bool ScreenWindow::go_on(Place& place) {
    if (place == live_place() && !runs_over_) {
        if (!at_last_picture()) {
            note_.clear();
            return true;
        }
        note_ = "the last picture";
    } else if (!step(WindowAction::NEXT, place)) {
        note_ = "the last picture";
    }
    return false;
}

// True when the chosen picture lies ahead and the run must go on to it. False means that browse()
// continues, at the new place or, if the grid was closed without a choice, at the old one.
bool ScreenWindow::open_from_grid(Place& place) {
    const std::optional<Place> chosen = browse_grid(place);
    if (!chosen) {
        return false;
    }
    if (known(*chosen)) {
        place = *chosen;
        return false;
    }
    // A picture the run has not come to: it goes on up to it.
    skip_to_ = chosen;
    note_.clear();
    return true;
}

// Shows pictures from `place` on and returns only when the run should go on, with the key to give
// it. Quitting leaves by throwing platform::EndOfRun, through the run that asked for the key.
std::uint16_t ScreenWindow::browse(Place place) {
    Place from = place;
    for (;;) {
        const ShownPicture& picture = picture_of(place, from);
        from = place;
        show(picture, place.capture);
        const Answer answer = next_answer();
        const Place before = place;
        switch (answer.action) {
            case WindowAction::NEXT:
                if (go_on(place)) {
                    return answer.key;
                }
                break;
            case WindowAction::PREVIOUS:
                if (!step(answer.action, place)) {
                    note_ = "the first picture";
                }
                break;
            case WindowAction::FIRST:
                // Only `place` moves in this loop; the picture is fetched once, at the top of the
                // outer loop.
                while (step(WindowAction::PREVIOUS, place)) {
                }
                break;
            case WindowAction::LAST:
                if (at_last_picture()) {
                    while (step(WindowAction::NEXT, place)) {
                    }
                    break;
                }
                // The run has more to show: read_key() answers the coming key waits with Enter
                // until the last picture.
                skip_to_end_ = true;
                note_.clear();
                return platform::ENTER_KEY;
            case WindowAction::QUIT:
                throw platform::EndOfRun{};
            case WindowAction::THUMBNAILS:
                if (open_from_grid(place)) {
                    return platform::ENTER_KEY;
                }
                break;
            case WindowAction::SAVE:
                save(picture, setups_[place.capture]);
                break;
            default:
                change_view(answer.action);
                break;
        }
        // A note belongs to the picture it was made at. It survives a zoom or a save, and goes
        // when the user moves.
        if (!(place == before)) {
            note_.clear();
        }
    }
}

void ScreenWindow::draw_grid(const std::vector<Thumbnails::Cell>& cells) {
    Sdl& sdl = *sdl_;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
    const GridShape shape = grid_shape(width, height);
    const auto columns = static_cast<std::size_t>(shape.columns);
    const auto page = columns * static_cast<std::size_t>(shape.rows);
    // Scrolls by whole rows, just enough to show the selection. With 4 columns and 3 rows, a page
    // is 12 cells; from top 0, selecting cell 13 gives 13 - 1 - (12 - 4) = 4, so its row becomes
    // the bottom one.
    if (selected_ < grid_top_) {
        grid_top_ = selected_ - selected_ % columns;
    } else if (selected_ >= grid_top_ + page) {
        grid_top_ = selected_ - selected_ % columns - (page - columns);
    }
    RgbImage frame = grey(width, height, 0);
    for (std::size_t i = grid_top_; i < cells.size() && i < grid_top_ + page; ++i) {
        const int x =
            CELL_GAP + static_cast<int>((i - grid_top_) % columns) * (CELL_WIDTH + CELL_GAP);
        const int y =
            CELL_GAP + static_cast<int>((i - grid_top_) / columns) * (CELL_HEIGHT + CELL_GAP);
        if (i == selected_) {
            // Four pixels larger and two up and left, so that a white edge two pixels wide is left
            // once the small picture covers the middle.
            put_picture(frame, grey(CELL_WIDTH + 4, CELL_HEIGHT + 4, SELECTED_WHITE), x - 2, y - 2);
        }
        const RgbImage small = thumbnails_->picture(cells[i]);
        put_picture(frame,
                    small.width > 0 ? scaled_into_window(small, {0, 0, CELL_WIDTH, CELL_HEIGHT},
                                                         CELL_WIDTH, CELL_HEIGHT)
                                    : grey(CELL_WIDTH, CELL_HEIGHT, NOT_YET_GREY),
                    x, y);
    }
    if (sdl.texture == nullptr || sdl.texture_width != width || sdl.texture_height != height) {
        if (sdl.texture != nullptr) {
            SDL_DestroyTexture(sdl.texture);
        }
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
        sdl.texture_width = width;
        sdl.texture_height = height;
    }
    SDL_UpdateTexture(sdl.texture, nullptr, frame.pixels.data(), width * 3);
    SDL_RenderClear(sdl.renderer);
    SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
    SDL_RenderPresent(sdl.renderer);
    const std::string title = "reelview - " + std::to_string(cells.size()) + " pictures" +
                              (thumbnails_->complete() ? "" : "...");
    SDL_SetWindowTitle(sdl.window, title.c_str());
}

// Makes the small pictures' source on the first visit to the grid and keeps it for later ones.
void ScreenWindow::start_thumbnails() {
    if (!thumbnails_) {
        const Uint32 arrived = thumbnail_event_;
        // The callback holds just the event number and only queues an event, which SDL allows from
        // any thread; the drawing is left to browse_grid(). Outside the grid, next_answer() drops
        // these events.
        thumbnails_ = std::make_unique<Thumbnails>(setups_, jobs_, [arrived] {
            SDL_Event event{};
            event.type = arrived;
            SDL_PushEvent(&event);
        });
    }
}

// Lets the user pick a cell and returns its place, which the run may not have reached yet, or
// nothing when the grid is closed without a choice.
std::optional<ScreenWindow::Place> ScreenWindow::browse_grid(Place from) {
    start_thumbnails();
    std::vector<Thumbnails::Cell> cells = thumbnails_->cells();
    // If the grid does not have the shown picture yet, the selection stays where it was on the
    // last visit.
    if (const std::optional<std::size_t> shown = cell_of(cells, from.capture, from.wait)) {
        selected_ = *shown;
    }
    for (;;) {
        draw_grid(cells);
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            throw platform::EndOfRun{std::string("window: ") + SDL_GetError()};
        }
        const GridShape shape = grid_of(sdl_->renderer);
        const auto columns = static_cast<std::size_t>(shape.columns);
        if (event.type == thumbnail_event_) {
            // One drawing for every small picture made meanwhile.
            SDL_FlushEvent(thumbnail_event_);
            // Read after the flush, not before: a small picture finished in between then either is
            // in this list or has left a new event waiting.
            cells = thumbnails_->cells();
            continue;
        }
        if (closes(event)) {
            throw platform::EndOfRun{};
        }
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            if (const std::optional<std::size_t> at =
                    cell_at(event.button.x, event.button.y, shape, grid_top_, cells.size())) {
                return Place{cells[*at].capture, cells[*at].wait};
            }
            continue;
        }
        if (event.type == SDL_MOUSEWHEEL && event.wheel.y != 0) {
            selected_ = event.wheel.y < 0 ? std::min(selected_ + columns, cells.size() - 1)
                                          : selected_ - std::min(selected_, columns);
            continue;
        }
        if (event.type != SDL_KEYDOWN || cells.empty()) {
            continue;
        }
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            return Place{cells[selected_].capture, cells[selected_].wait};
        }
        // Tried before key_action(), so that the arrows, Page Up, Page Down, Home and End move the
        // selection here whatever they do for a single picture.
        if (const std::optional<std::size_t> moved =
                moved_selection(key, selected_, cells.size() - 1, shape)) {
            selected_ = *moved;
            continue;
        }
        switch (key_action(key)) {
            case WindowAction::QUIT:
                throw platform::EndOfRun{};
            case WindowAction::THUMBNAILS:
                return std::nullopt;
            case WindowAction::FULL_SCREEN:
                // change_view() ends by drawing the single picture; the next turn of the loop
                // draws the grid over it.
                change_view(WindowAction::FULL_SCREEN);
                break;
            default:
                break;
        }
    }
}

// Turns what the run has printed since the last call into the note under the picture. If nothing
// worth showing is left, the old note stays.
void ScreenWindow::note_what_the_run_said() {
    std::string said = console_ != nullptr ? console_->take() : std::string();
    const std::string opening = opening_text(setups_[live_capture_].deliverable);
    // Taken off before to_host(), because the opening text is compared in the form the run printed
    // it.
    if (said.starts_with(opening)) {
        said.erase(0, opening.size());
    }
    const std::string paragraph = last_paragraph(setups_[live_capture_].charset.to_host(said));
    if (!paragraph.empty()) {
        note_ = paragraph;
    }
}

// The run's key wait: takes the new picture and returns the key the run is to read. While a skip
// is on, it answers Enter without showing anything.
std::uint16_t ScreenWindow::read_key() {
    if (live_wait_ > 0) {
        // Stored before live_wait_ goes up, so that the old picture is filed under its own place.
        remember(live_place(), std::move(live_));
    }
    ++live_wait_;
    live_ = machine_->shown();
    note_what_the_run_said();
    // Both tests need the new live_ and live_wait_. A target in a capture that ended before
    // reaching it counts as known once the next capture is live, so the skip stops there and does
    // not go on to the end.
    if ((skip_to_end_ && !at_last_picture()) || (skip_to_ && !known(*skip_to_))) {
        return platform::ENTER_KEY;
    }
    skip_to_end_ = false;
    skip_to_.reset();
    return browse(live_place());
}

// Call this before a capture's run asks for its first key. The machine and console are only
// pointed to, so they must outlive the reads made through them.
void ScreenWindow::follow(std::size_t capture, DisplayMachine& machine, NotedConsole& console) {
    // The setups are made once the window is open.
    waits_.resize(setups_.size());
    if (capture != live_capture_) {
        // The old capture's wait count and last picture are put away before live_capture_ changes,
        // since live_place() still has to name the old place. step() and picture_of() use the
        // count later.
        waits_[live_capture_] = live_wait_;
        if (live_wait_ > 0) {
            remember(live_place(), std::move(live_));
        }
        live_capture_ = capture;
        live_wait_ = 0;
        live_ = {};
    }
    machine_ = &machine;
    console_ = &console;
}

void ScreenWindow::stay_open() {
    note_what_the_run_said();
    // From now on NEXT no longer tries to continue a run, and the last capture's newest picture
    // counts as the last one.
    runs_over_ = true;
    Place place = live_place();
    if (live_wait_ == 0) {
        // The last run showed nothing: the last picture before it, if any.
        place = {live_capture_, 0};
        step(WindowAction::PREVIOUS, place);
    }
    // What the run said at its end is worth more than the standard note, so this only fills a gap.
    if (note_.empty()) {
        note_ = "the last picture";
    }
    try {
        browse(place);
    } catch (const platform::EndOfRun&) {
        // q, Escape or the window closed: the runs are over anyway.
    }
}

// Writes the capture's own picture, not the scaled copy in the window, so zoom and window size do
// not affect the file. The outcome goes both to the note and to say_, there marked as an error if
// it failed.
void ScreenWindow::save(const ShownPicture& picture, const DisplaySetup& setup) {
    if (picture.screen.width() <= 0) {
        return;
    }
    const std::filesystem::path path = free_name_for(picture);
    const std::string error =
        write_png(picture.screen, provenance(picture, setup), PixelShape::NATIVE, path, false);
    const std::string shown = platform::host::shown_name(path.string());
    note_ = error.empty() ? "Saved " + shown : shown + ": " + error;
    say_(note_, !error.empty());
}

}  // namespace viewer
