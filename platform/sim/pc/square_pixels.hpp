// The screen with square pixels, for displays and viewers that take every
// pixel as square: the monitors of the time showed each mode over a 4:3
// area, so lines are repeated to three quarters of the width.
#pragma once

#include <cstddef>

#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

// The shape of the area every mode filled on the monitor.
inline constexpr int DISPLAY_ASPECT_ACROSS = 4;
inline constexpr int DISPLAY_ASPECT_DOWN = 3;

// The height at which a screen `width` pixels wide has square pixels:
// 640x200 and 640x350 become 640x480, 320x200 becomes 320x240.
constexpr int square_height(int width) {
    return width * DISPLAY_ASPECT_DOWN / DISPLAY_ASPECT_ACROSS;
}

// The line of a screen `height` lines high that line `y` of its
// square-pixel form repeats: the nearest one,
// floor((y + 1/2) * height / square_height).
constexpr std::size_t square_line_source(int y, int height, int square_height) {
    return static_cast<std::size_t>((2 * y + 1) * height / (2 * square_height));
}

// The screen with square pixels, each line a line of the screen, so every
// pixel keeps its colour index and no colour is mixed.
ScreenImage square_pixels(const ScreenImage& screen);

}  // namespace platform::sim
