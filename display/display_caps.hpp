// Which BIOS graphics modes the hardware can show, found once per run before
// the first picture.
#pragma once

#include <cstdint>

class DisplayRun;

inline constexpr std::uint8_t CAPS_MODE_04_05 = 0x01;
inline constexpr std::uint8_t CAPS_MODE_0D = 0x02;
inline constexpr std::uint8_t CAPS_MODE_10 = 0x04;
inline constexpr std::uint8_t CAPS_MODE_12 = 0x08;
inline constexpr std::uint8_t CAPS_MODE_13 = 0x10;

struct DisplayCaps {
    std::uint8_t display_caps = 0;
};

// Sets `caps.display_caps` from the BIOS functionality table, or from the
// video environment probe where that table is missing (and, on the PS/2
// models 25 and 30, in addition to it). Works in the run's ScratchBuffer.
void detect_display_caps(DisplayRun& run, DisplayCaps& caps);
