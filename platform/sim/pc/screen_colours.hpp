// The colours of the simulated screen as a display of today shows them: the
// DAC's 6-bit levels as 8-bit samples. The viewer's PNG files and window and
// the web page all take their colours from here, so they agree to the bit.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

struct Rgb8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// A 6-bit DAC value as an 8-bit sample: round(v * 255 / 63).
std::uint8_t dac_to_8bit(std::uint8_t value);

// The colour of each index of `screen.colours`, in 8 bits.
std::vector<Rgb8> screen_palette(const ScreenImage& screen);

}  // namespace platform::sim
