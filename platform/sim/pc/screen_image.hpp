// A screen's pixels and the colours they show.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sim {

// A 6-bit red, green and blue value as the DAC holds it.
struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// What the screen shows: one index per pixel (the attribute value in
// 16-colour modes, the colour register in 256-colour modes) and the colour
// each index shows through the palette registers and the DAC.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height, line by line
    std::vector<Rgb6> colours;         // 16 or 256 entries
};

}  // namespace platform::sim
