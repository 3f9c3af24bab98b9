/*
 * Converts the DAC's 6-bit colour levels to 8-bit samples, one palette entry per screen colour.
 */
#include "platform/sim/pc/screen_colours.hpp"

namespace platform::sim {

std::uint8_t dac_to_8bit(std::uint8_t value) {
    // Adding 31 rounds to nearest: 32 gives 8191 / 63 = 130.
    return static_cast<std::uint8_t>(((value & 0x3F) * 255 + 31) / 63);
}

std::vector<Rgb8> screen_palette(const ScreenImage& screen) {
    std::vector<Rgb8> palette;
    palette.reserve(screen.colours.size());
    for (const Rgb6& colour : screen.colours) {
        palette.push_back(
            {dac_to_8bit(colour.red), dac_to_8bit(colour.green), dac_to_8bit(colour.blue)});
    }
    return palette;
}

}  // namespace platform::sim
