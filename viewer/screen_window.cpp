#include "viewer/screen_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/png_file.hpp"

namespace viewer {

namespace {

constexpr int START_WIDTH = 960;
constexpr int START_HEIGHT = 720;

// The largest 4:3 rectangle in the middle of the window.
SDL_Rect four_by_three(int width, int height) {
    const int w = std::min(width, height * 4 / 3);
    const int h = w * 3 / 4;
    return {(width - w) / 2, (height - h) / 2, w, h};
}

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
    const char* driver = initialised ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr ||
        (std::string_view(driver) != "offscreen" && std::string_view(driver) != "dummy")) {
        return {};
    }
    return std::string("no display answers at ") + (x_display != nullptr ? x_display : "") +
           (x_display != nullptr && wayland_display != nullptr ? " or " : "") +
           (wayland_display != nullptr ? wayland_display : "");
}

}  // namespace

struct ScreenWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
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

std::unique_ptr<ScreenWindow> ScreenWindow::open(ScreenSource screen, const std::string& title,
                                                 std::string& error) {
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
    auto sdl = std::make_unique<Sdl>();
    sdl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   START_WIDTH, START_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (sdl->window != nullptr) {
        sdl->renderer = SDL_CreateRenderer(sdl->window, -1, 0);
    }
    if (sdl->renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawColor(sdl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl->renderer);
    SDL_RenderPresent(sdl->renderer);
    return std::unique_ptr<ScreenWindow>(new ScreenWindow(std::move(screen), std::move(sdl)));
}

ScreenWindow::ScreenWindow(ScreenSource screen, std::unique_ptr<Sdl> sdl)
    : screen_(std::move(screen)), sdl_(std::move(sdl)) {}

ScreenWindow::~ScreenWindow() = default;

void ScreenWindow::present(const platform::sim::ScreenImage& image) {
    Sdl& sdl = *sdl_;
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
    std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint8_t index = image.pixels[i];
        const platform::sim::Rgb6 colour =
            index < image.colours.size() ? image.colours[index] : platform::sim::Rgb6{};
        rgb[3 * i] = dac_to_8bit(colour.red);
        rgb[3 * i + 1] = dac_to_8bit(colour.green);
        rgb[3 * i + 2] = dac_to_8bit(colour.blue);
    }
    SDL_UpdateTexture(sdl.texture, nullptr, rgb.data(), image.width * 3);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
    const SDL_Rect area = four_by_three(width, height);
    SDL_RenderClear(sdl.renderer);
    SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &area);
    SDL_RenderPresent(sdl.renderer);
}

void ScreenWindow::show_file(std::string name) {
    file_name_ = std::move(name);
    pictures_shown_ = 0;
}

std::uint16_t ScreenWindow::read_key() {
    const platform::sim::ScreenImage image = screen_();
    ++pictures_shown_;
    const std::string title = "reelview - picture " + std::to_string(pictures_shown_) +
                              (file_name_.empty() ? "" : " - " + file_name_);
    SDL_SetWindowTitle(sdl_->window, title.c_str());
    present(image);
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            throw platform::EndOfRun{std::string("window: ") + SDL_GetError()};
        }
        switch (event.type) {
            case SDL_QUIT:
                throw platform::EndOfRun{};
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    throw platform::EndOfRun{};
                }
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    present(image);
                }
                break;
            case SDL_KEYDOWN: {
                // Shift, Ctrl, Alt and the lock keys alone are no key
                // presses for the BIOS either.
                const SDL_Scancode scancode = event.key.keysym.scancode;
                if ((scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
                    scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
                    scancode == SDL_SCANCODE_SCROLLLOCK) {
                    break;
                }
                const SDL_Keycode key = event.key.keysym.sym;
                return key >= 0 && key < 0x80 ? static_cast<std::uint16_t>(key) : 0;
            }
            default:
                break;
        }
    }
}

}  // namespace viewer
