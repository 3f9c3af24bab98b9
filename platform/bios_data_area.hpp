// The BIOS data area: the offsets in segment 0x0040 that the video BIOS
// keeps, as the IBM BIOSes lay them out. The video environment probe reads
// them; the simulated BIOS keeps them.
#pragma once

#include <cstdint>

namespace platform::bios_data {

inline constexpr std::uint16_t SEGMENT = 0x0040;

inline constexpr std::uint16_t EQUIPMENT = 0x10;  // bits 4 and 5: the initial display
inline constexpr std::uint16_t VIDEO_MODE = 0x49;
inline constexpr std::uint16_t COLUMNS = 0x4A;       // word
inline constexpr std::uint16_t PAGE_START = 0x4E;    // word
inline constexpr std::uint16_t CURSORS = 0x50;       // 8 words: column, then row
inline constexpr std::uint16_t CURSOR_END = 0x60;    // bottom scan line
inline constexpr std::uint16_t CURSOR_START = 0x61;  // top scan line
inline constexpr std::uint16_t ACTIVE_PAGE = 0x62;
inline constexpr std::uint16_t CRTC_PORT = 0x63;    // word
inline constexpr std::uint16_t LAST_ROW = 0x84;     // rows - 1
inline constexpr std::uint16_t CHAR_HEIGHT = 0x85;  // word
inline constexpr std::uint16_t VIDEO_CONTROL = 0x87;
inline constexpr std::uint16_t SWITCHES = 0x88;

}  // namespace platform::bios_data
