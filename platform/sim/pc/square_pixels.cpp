#include "platform/sim/pc/square_pixels.hpp"

#include <algorithm>
#include <cstddef>

namespace platform::sim {

ScreenImage square_pixels(const ScreenImage& screen) {
    ScreenImage square;
    square.width = screen.width;
    square.height = screen.width * DISPLAY_ASPECT_DOWN / DISPLAY_ASPECT_ACROSS;
    square.colours = screen.colours;
    const auto width = static_cast<std::size_t>(screen.width);
    square.pixels.resize(width * static_cast<std::size_t>(square.height));
    for (int y = 0; y < square.height; ++y) {
        const auto from =
            static_cast<std::size_t>((2 * y + 1) * screen.height / (2 * square.height));
        std::copy_n(screen.pixels.begin() + static_cast<std::ptrdiff_t>(from * width), width,
                    square.pixels.begin() +
                        static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width));
    }
    return square;
}

}  // namespace platform::sim
