// The decoder of 640x480 pictures with 256 colours (0xC186 records): the
// palette block, then StripRunData decoded strip by strip (10 lines of 640
// pixels) in a work area at the start of the PlaneBuffer, each strip put on
// the screen once it is complete, through a banked adapter's window or the
// adapter interface.
#pragma once

#include <cstdint>

namespace display {

class DisplayRun;

inline constexpr std::uint16_t STRIPS_PER_PICTURE = 48;
// Work-area positions: the reference line (the line above the strip), then
// the strip.
inline constexpr std::uint16_t REFERENCE_LINE_AT = 0;
inline constexpr std::uint16_t STRIP_AT = 640;

struct StripState {
    std::uint16_t first_line = 0;
    std::uint16_t write_pos = STRIP_AT;
    std::uint16_t strip_remaining = 0;
    std::uint16_t strips_left = STRIPS_PER_PICTURE;
};

// Loads the palette and shows the picture whose body follows in the source;
// returns early, with the strips shown so far, when the data end.
void decode_strip_picture(DisplayRun& run);
// Carries out codes from the picture data until the strip's counts have come
// to exactly 6,400; false when the data end first. Positions in the work
// area wrap at 65,536.
bool decode_strip(DisplayRun& run, StripState& strip);

}  // namespace display
