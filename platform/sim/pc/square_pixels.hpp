// The screen with square pixels, for displays and viewers that take every
// pixel as square: the monitors of the time showed each mode over a 4:3
// area, so lines are repeated to three quarters of the width.
#pragma once

#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

// The shape of the area every mode filled on the monitor.
inline constexpr int DISPLAY_ASPECT_ACROSS = 4;
inline constexpr int DISPLAY_ASPECT_DOWN = 3;

// 640x200 and 640x350 become 640x480, 320x200 becomes 320x240. Line y of
// the result is line floor((y + 1/2) * height / new height) of the screen
// (the nearest line), so every pixel keeps its colour index and no colour
// is mixed.
ScreenImage square_pixels(const ScreenImage& screen);

}  // namespace platform::sim
