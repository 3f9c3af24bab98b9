// The project's icon (desktop/reelview.svg, drawn at 64x64 in
// viewer/window/reelview-64.png), built into the program for the window.
#pragma once

#include <cstdint>
#include <vector>

namespace viewer {

struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // four bytes a pixel, line by line
};

// The icon's pixels; none when they cannot be read.
IconPixels window_icon();

}  // namespace viewer
