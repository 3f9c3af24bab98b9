// The kinds of picture a capture record holds, in one table: for each its
// signature (and mode word), planes and their geometry, the blocks of its body, the
// BIOS mode and capability bit it is shown with, and the text the type
// report gives it. Every other part reads rows of this table.
#pragma once

#include <array>
#include <cstdint>

#include "core/message_text.hpp"
#include "core/picture_record.hpp"

// The number of a kind: the mode word of a 0xC184 record, which the display
// path also keeps as its `display_kind`; 320x200 pictures with 256 colours
// are kind 10. 640x480 pictures with 256 colours are shown as kind 7 too.
inline constexpr std::uint16_t KIND_640X200X16 = 1;
inline constexpr std::uint16_t KIND_640X350X16 = 3;
inline constexpr std::uint16_t KIND_640X480 = 7;
inline constexpr std::uint16_t KIND_320X200X4 = 8;
inline constexpr std::uint16_t KIND_320X200X256 = 10;

// Bits of `display_caps`: the BIOS graphics modes the hardware can show.
enum DisplayCap : std::uint8_t {
    CAPS_NONE = 0x00,  // no bit: a kind shown otherwise, or not at all
    CAPS_MODE_04_05 = 0x01,
    CAPS_MODE_0D = 0x02,
    CAPS_MODE_10 = 0x04,
    CAPS_MODE_12 = 0x08,
    CAPS_MODE_13 = 0x10,
};

// The type report's text of each kind.
inline constexpr MessageText MODE_320X200_4{"320x200 4 color mode.\r\n\xF4"};
inline constexpr MessageText MODE_320X200_256{"320x200 256 color mode.\r\n\xF4"};
inline constexpr MessageText MODE_640X200_16{"640x200 16 color mode.\r\n\xF4"};
inline constexpr MessageText MODE_640X350_16{"640x350 16 color mode.\r\n\xF4"};
inline constexpr MessageText MODE_640X480_16{"640x480 16 color mode.\r\n\xF4"};
inline constexpr MessageText MODE_640X480_256{"640x480 256 color mode.\r\n\xF4"};

inline constexpr std::uint16_t PALETTE_BLOCK_BYTES = 768;

// How the display path puts a kind on the screen.
enum class PictureShow : std::uint8_t {
    NONE,           // it does not: only the type report knows the kind
    PLANES,         // four planes through the map mask
    COPY_256,       // one 64,000-byte plane copied into mode 0x13
    STRIPS_640X480  // strip decoded, through a banked adapter or the interface
};

struct PictureKind {
    std::uint16_t signature;
    // The kind number, which for SIGNATURE_MODE_WORD records is also the
    // header's mode word.
    std::uint16_t number;
    // The picture the record holds, as its signature and mode word say.
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t colours;
    // The decoded picture: planes of `plane_bytes` bytes, each `lines` lines.
    std::uint8_t planes;
    std::uint16_t lines;
    std::uint16_t plane_bytes;
    // The planes come in display order (bit planes 0, 1, 2, 3) rather than
    // in the order 0, 2, 1, 3.
    bool planes_in_display_order;
    // The body: a palette block (or none), then the reserved block, then
    // the picture data.
    std::uint16_t palette_bytes;
    std::uint16_t reserved_bytes;
    PictureShow show;
    // The BIOS mode it is shown in and the bit of `display_caps` that says
    // the hardware has it; 0 for the kinds shown otherwise or not at all.
    std::uint8_t bios_mode;
    DisplayCap caps_bit;
    MessageText report_text;
};

inline constexpr std::array<PictureKind, 6> PICTURE_KINDS{{
    {.signature = SIGNATURE_MODE_WORD,
     .number = KIND_640X200X16,
     .width = 640,
     .height = 200,
     .colours = 16,
     .planes = 4,
     .lines = 200,
     .plane_bytes = 16000,
     .planes_in_display_order = true,
     .palette_bytes = 0,
     .reserved_bytes = 1920,
     .show = PictureShow::PLANES,
     .bios_mode = 0x0E,
     .caps_bit = CAPS_MODE_0D,
     .report_text = MODE_640X200_16},
    {.signature = SIGNATURE_MODE_WORD,
     .number = KIND_640X350X16,
     .width = 640,
     .height = 350,
     .colours = 16,
     .planes = 4,
     .lines = 350,
     .plane_bytes = 28000,
     .planes_in_display_order = false,
     .palette_bytes = 0,
     .reserved_bytes = 1920,
     .show = PictureShow::PLANES,
     .bios_mode = 0x10,
     .caps_bit = CAPS_MODE_10,
     .report_text = MODE_640X350_16},
    {.signature = SIGNATURE_MODE_WORD,
     .number = KIND_640X480,
     .width = 640,
     .height = 480,
     .colours = 16,
     .planes = 4,
     .lines = 480,
     .plane_bytes = 38400,
     .planes_in_display_order = false,
     .palette_bytes = 0,
     .reserved_bytes = 1920,
     .show = PictureShow::PLANES,
     .bios_mode = 0x12,
     .caps_bit = CAPS_MODE_12,
     .report_text = MODE_640X480_16},
    {.signature = SIGNATURE_MODE_WORD,
     .number = KIND_320X200X4,
     .width = 320,
     .height = 200,
     .colours = 4,
     .planes = 0,
     .lines = 0,
     .plane_bytes = 0,
     .planes_in_display_order = false,
     .palette_bytes = 0,
     .reserved_bytes = 1920,
     .show = PictureShow::NONE,
     .bios_mode = 0,
     .caps_bit = CAPS_NONE,
     .report_text = MODE_320X200_4},
    {.signature = SIGNATURE_320X200X256,
     .number = KIND_320X200X256,
     .width = 320,
     .height = 200,
     .colours = 256,
     .planes = 1,
     .lines = 0,
     .plane_bytes = 64000,
     .planes_in_display_order = false,
     .palette_bytes = PALETTE_BLOCK_BYTES,
     .reserved_bytes = 960,
     .show = PictureShow::COPY_256,
     .bios_mode = 0x13,
     .caps_bit = CAPS_MODE_13,
     .report_text = MODE_320X200_256},
    {.signature = SIGNATURE_640X480X256,
     .number = KIND_640X480,
     .width = 640,
     .height = 480,
     .colours = 256,
     .planes = 0,
     .lines = 0,
     .plane_bytes = 0,
     .planes_in_display_order = false,
     .palette_bytes = PALETTE_BLOCK_BYTES,
     .reserved_bytes = 1920,
     .show = PictureShow::STRIPS_640X480,
     .bios_mode = 0,
     .caps_bit = CAPS_NONE,
     .report_text = MODE_640X480_256},
}};

// The kind of the record whose header this is; nothing for a signature or
// mode word of no kind.
const PictureKind* find_picture_kind(const PictureHeader& header);
// The kind a record of `signature` and `mode_word` holds, as found above.
const PictureKind* find_picture_kind(std::uint16_t signature, std::uint16_t mode_word);
// The kind of number `number` that is decoded into planes (PLANES or
// COPY_256): kind 7 is the 16-colour one. The display path keeps only the
// numbers of such kinds; any other number stops the program.
const PictureKind& planar_kind(std::uint16_t number);
// The mode word a record of the kind holds: 0 where the signature says all.
constexpr std::uint16_t mode_word_of(const PictureKind& kind) {
    return kind.signature == SIGNATURE_MODE_WORD ? kind.number : 0;
}
// Bytes of the record before the picture data.
constexpr std::size_t body_start(const PictureKind& kind) {
    return PICTURE_HEADER_SIZE + kind.palette_bytes + kind.reserved_bytes;
}
