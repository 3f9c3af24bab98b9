/*
 * Makes a copy of a screen in which lines are repeated until its pixels are square.
 */
#include "platform/sim/pc/square_pixels.hpp"

#include <algorithm>

namespace platform::sim {

ScreenImage square_pixels(const ScreenImage& screen) {
    ScreenImage square;
    square.width = screen.width;
    square.height = square_height(screen.width);
    square.colours = screen.colours;
    const auto width = static_cast<std::size_t>(screen.width);
    square.pixels.resize(width * static_cast<std::size_t>(square.height));
    for (int y = 0; y < square.height; ++y) {
        const std::size_t from = square_line_source(y, screen.height, square.height);
        std::copy_n(screen.pixels.begin() + static_cast<std::ptrdiff_t>(from * width), width,
                    square.pixels.begin() +
                        static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width));
    }
    return square;
}

}  // namespace platform::sim
