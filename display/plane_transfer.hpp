// Moving a decoded 16-colour picture to display memory: each plane turned
// from column order into line order with its bits inverted, then written
// line by line through the sequencer's map mask; and the small reset of the
// planar registers after a mode switch or a palette change.
#pragma once

#include <cstdint>

namespace display {

class DisplayRun;

// Sequencer and graphics controller ports.
inline constexpr std::uint16_t PORT_SEQUENCER_INDEX = 0x3C4;
inline constexpr std::uint16_t PORT_SEQUENCER_DATA = 0x3C5;
inline constexpr std::uint16_t PORT_GRAPHICS_INDEX = 0x3CE;
inline constexpr std::uint16_t PORT_GRAPHICS_DATA = 0x3CF;

inline constexpr std::uint16_t BYTES_PER_LINE = 80;

// Turns the plane of `plane_bytes` bytes at `plane_start` of the
// PlaneBuffer into line order, inverting every bit; uses the IoBuffer.
void transpose_plane(DisplayRun& run, std::uint32_t plane_start);
// transpose_plane on plane slots 0 to 3.
void transpose_planes(DisplayRun& run);
// Writes the four planes into display memory line by line, then resets the
// planar registers.
void write_planes_to_screen(DisplayRun& run);
// Map mask plane 0, write and read mode 0, bit mask 0xFF, read map plane 0;
// only for 0xC184 records.
void reset_planar_registers(DisplayRun& run);

}  // namespace display
