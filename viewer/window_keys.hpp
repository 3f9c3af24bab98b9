// What the keys and mouse buttons do in the viewer's window: the one table
// that the window answers by and that --help lists.
#pragma once

#include <SDL_keycode.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

enum class WindowAction : std::uint8_t {
    NEXT,
    PREVIOUS,
    FIRST,
    LAST,
    ZOOM_IN,
    ZOOM_OUT,
    FIT,
    ACTUAL_SIZE,
    FULL_SCREEN,
    STATUS,
    THUMBNAILS,
    SAVE,
    QUIT,
};

enum class MouseControl : std::uint8_t {
    NONE,
    LEFT_CLICK,
    RIGHT_CLICK,
    WHEEL_DOWN,
    WHEEL_UP,
    DOUBLE_CLICK
};

// A key (`mouse` NONE) or a mouse control, and what it does.
struct WindowControl {
    std::string_view name;
    SDL_Keycode key;
    MouseControl mouse;
    WindowAction action;
};

inline constexpr std::array<WindowControl, 28> WINDOW_CONTROLS{{
    {"Right", SDLK_RIGHT, MouseControl::NONE, WindowAction::NEXT},
    {"Space", SDLK_SPACE, MouseControl::NONE, WindowAction::NEXT},
    {"Page Down", SDLK_PAGEDOWN, MouseControl::NONE, WindowAction::NEXT},
    {"Enter", SDLK_RETURN, MouseControl::NONE, WindowAction::NEXT},
    {"left click", 0, MouseControl::LEFT_CLICK, WindowAction::NEXT},
    {"wheel down", 0, MouseControl::WHEEL_DOWN, WindowAction::NEXT},
    {"Left", SDLK_LEFT, MouseControl::NONE, WindowAction::PREVIOUS},
    {"Backspace", SDLK_BACKSPACE, MouseControl::NONE, WindowAction::PREVIOUS},
    {"Page Up", SDLK_PAGEUP, MouseControl::NONE, WindowAction::PREVIOUS},
    {"right click", 0, MouseControl::RIGHT_CLICK, WindowAction::PREVIOUS},
    {"wheel up", 0, MouseControl::WHEEL_UP, WindowAction::PREVIOUS},
    {"Home", SDLK_HOME, MouseControl::NONE, WindowAction::FIRST},
    {"End", SDLK_END, MouseControl::NONE, WindowAction::LAST},
    {"+", SDLK_PLUS, MouseControl::NONE, WindowAction::ZOOM_IN},
    {"", SDLK_KP_PLUS, MouseControl::NONE, WindowAction::ZOOM_IN},
    {"-", SDLK_MINUS, MouseControl::NONE, WindowAction::ZOOM_OUT},
    {"", SDLK_KP_MINUS, MouseControl::NONE, WindowAction::ZOOM_OUT},
    {"=", SDLK_EQUALS, MouseControl::NONE, WindowAction::FIT},
    {"w", SDLK_w, MouseControl::NONE, WindowAction::FIT},
    {"1", SDLK_1, MouseControl::NONE, WindowAction::ACTUAL_SIZE},
    {"f", SDLK_f, MouseControl::NONE, WindowAction::FULL_SCREEN},
    {"F11", SDLK_F11, MouseControl::NONE, WindowAction::FULL_SCREEN},
    {"double click", 0, MouseControl::DOUBLE_CLICK, WindowAction::FULL_SCREEN},
    {"i", SDLK_i, MouseControl::NONE, WindowAction::STATUS},
    {"t", SDLK_t, MouseControl::NONE, WindowAction::THUMBNAILS},
    {"s", SDLK_s, MouseControl::NONE, WindowAction::SAVE},
    {"q", SDLK_q, MouseControl::NONE, WindowAction::QUIT},
    {"Escape", SDLK_ESCAPE, MouseControl::NONE, WindowAction::QUIT},
}};

// What each action does, in the order of WindowAction.
inline constexpr std::array<std::string_view, 13> ACTION_EFFECTS{{
    "the next picture; after the last of a capture, the next capture",
    "the picture before, shown again as it was",
    "the first picture of the first capture",
    "the last picture of the last capture",
    "zoom in",
    "zoom out",
    "fit the picture to the window (the default)",
    "one screen column for each column of the picture",
    "full screen on and off",
    "the status line on and off (on by default in full screen)",
    "the grid of all pictures on and off: arrows, Page Up, Page Down, Home and End "
    "choose, Enter or a click opens one",
    "save the picture shown as a PNG file next to the capture",
    "quit (closing the window does too)",
}};

// The action of a key: keys without one of their own go on, as every key
// did in DOS.
constexpr WindowAction key_action(SDL_Keycode key) {
    for (const WindowControl& control : WINDOW_CONTROLS) {
        if (control.mouse == MouseControl::NONE && control.key == key) {
            return control.action;
        }
    }
    return WindowAction::NEXT;
}

// The action of a mouse control, if it has one.
constexpr bool mouse_action(MouseControl mouse, WindowAction& action) {
    for (const WindowControl& control : WINDOW_CONTROLS) {
        if (control.mouse == mouse && mouse != MouseControl::NONE) {
            action = control.action;
            return true;
        }
    }
    return false;
}

// The lines of --help for the window: "  Right, Space, ...  the next picture".
std::string window_controls_help();

}  // namespace viewer
