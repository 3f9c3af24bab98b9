// The texts the type report prints and combines.
#pragma once

#include <array>

#include "core/message_text.hpp"
#include "core/picture_kinds.hpp"

namespace typeinfo {

// Every text here ends in the byte 0xF4. A hex escape swallows any hex digits after it, so nothing
// like "a" or "5" may follow \xF4 within the same literal.
inline constexpr core::MessageText MSG_NOT_SUPPORTED_FORMAT{
    "This file is not in supported format.\r\n\n\xF4"};
// No line end, so that the format, resolution and colours can follow on the same line.
inline constexpr core::MessageText MSG_PICTURE_IS{"Picture is \xF4"};

// Besides the texts of the picture kinds, which the other formats share.
inline constexpr core::MessageText MODE_640X200_2{"640x200 2 color mode.\r\n\xF4"};

inline constexpr core::MessageText FORMAT_VISTALOOM_LIVE{"in Vistaloom Live! format: \xF4"};
inline constexpr core::MessageText FORMAT_PC_VISTALOOM{"in PC Vistaloom format: \xF4"};
inline constexpr core::MessageText FORMAT_TIFF{"in TIFF format: \xF4"};
inline constexpr core::MessageText FORMAT_PCX{"in PCX format: \xF4"};
inline constexpr core::MessageText FORMAT_BMP{"in Nimbix BMP format: \xF4"};
inline constexpr core::MessageText FORMAT_HALVEX{"in Halvex format: \xF4"};

inline constexpr core::MessageText RESOLUTION_320X200{"320x200\xF4"};
inline constexpr core::MessageText RESOLUTION_640X200{"640x200\xF4"};
inline constexpr core::MessageText RESOLUTION_640X350{"640x350\xF4"};
// TypeReport starts with this same text, so in a fresh report a pair that match_resolution does
// not take still leaves 640x480.
inline constexpr core::MessageText RESOLUTION_640X480{"640x480\xF4"};

// By bits per pixel: entry 0 is 1 bit (2 colours), entry 7 is 8 bits.
inline constexpr std::array<core::MessageText, 8> COLOUR_TEXTS{
    core::MessageText{"2 colors mode\r\n\xF4"},   core::MessageText{"4 colors mode\r\n\xF4"},
    core::MessageText{"8 colors mode\r\n\xF4"},   core::MessageText{"16 colors mode\r\n\xF4"},
    core::MessageText{"32 colors mode\r\n\xF4"},  core::MessageText{"64 colors mode\r\n\xF4"},
    core::MessageText{"128 colors mode\r\n\xF4"}, core::MessageText{"256 colors mode\r\n\xF4"},
};
// Kept apart from COLOUR_TEXTS, whose index is bits - 1 and stops at 7: 24 bits would give index
// 23.
inline constexpr core::MessageText COLOUR_TEXT_RGB{"RGB colors mode\r\n\xF4"};

}  // namespace typeinfo
