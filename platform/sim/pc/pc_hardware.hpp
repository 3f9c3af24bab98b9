// The description of a simulated PC: which BIOS services answer and with
// what, the BIOS data bytes, the model byte, the CRT controllers and boards
// present, the adapter ROM, and the video state the machine is found in.
// A SimPc is built from one; platform/sim/pc/profiles.cpp names the machines
// the tests and the programs run on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc.hpp"

namespace platform::sim {

// Identifiers in the first word of the display parameter table (interrupt
// 0x10, AH = 0x15) of the BIOSes that have it.
inline constexpr std::uint16_t DISPLAY_ID_FLAT_PANEL = 0x5140;
inline constexpr std::uint16_t DISPLAY_ID_COLOUR = 0x5153;
inline constexpr std::uint16_t DISPLAY_ID_MONO = 0x5151;

// A video mode the BIOS sets, with the text columns it reports for it.
struct BiosMode {
    std::uint8_t mode = 0;
    std::uint8_t columns = 0;
};

// The adapter-information answer of an EGA-class BIOS (AH = 0x12, BL = 0x10).
struct AdapterBios {
    std::uint8_t display_type = 0;  // 0 colour, 1 monochrome
    std::uint8_t memory_code = 3;   // 0 64 KB, 1 128 KB, 2 192 KB, 3 256 KB
    std::uint8_t switch_settings = 9;
};

// An extended BIOS that answers AH = 0x12 with AL = `mode` and BX = `bx` by
// changing BP, the way a board's BIOS tells that it has an extended mode.
struct ExtendedModeAnswer {
    std::uint8_t mode = 0;
    std::uint16_t bx = 0;
    std::uint16_t bp = 0;
};

// A graphics board whose shared memory lies at segment 0xC600. One that
// mirrors the colour CRT controller shows the I/O ports 0x3D0 to 0x3DF as the
// memory bytes 0xC600:0x03D0 to 0x03DF, which both sides read and write.
struct BoardC600 {
    bool mirrors_crtc = false;
};

// The resident interface of a high-resolution adapter, loaded behind
// interrupt 0x7F: what its entry query, its open and its depth query answer.
struct AdapterInterfaceHardware {
    bool answers_entry_query = true;  // false: the query returns with carry set
    std::uint8_t open_status = 0;     // 0: opened
    std::uint8_t depth = 8;           // bits per pixel
};

struct CursorPosition {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
};

struct PcHardware {
    // --- BIOS services; nullopt or 0: the service does not answer ---
    // AH = 0x15: the display parameter table's first word.
    std::optional<std::uint16_t> display_type_identifier;
    // AH = 0x1B: bytes 0 to 2 of the static functionality table, the modes.
    std::optional<std::array<std::uint8_t, 3>> functionality_modes;
    std::optional<AdapterBios> adapter_bios;
    // AX = 0x1130: answers with the rows and character height below.
    bool font_service = false;
    std::vector<ExtendedModeAnswer> extended_mode_answers;
    // Interrupt 0x15, AX = 0x1022: the version of a multitasker.
    std::uint16_t multitasker_version = 0;
    // AH = 0xFE: the buffer a multitasker hands out instead of display memory.
    std::optional<FarAddress> video_buffer;
    // The modes a BIOS mode set accepts.
    std::vector<BiosMode> bios_modes;

    // --- BIOS data and ROM bytes ---
    std::uint8_t equipment_byte = 0;  // 0x0040:0x0010, bits 4 and 5 the initial display
    std::uint8_t video_control = 0;   // 0x0040:0x0087
    std::uint16_t crtc_port = 0x3D4;  // 0x0040:0x0063
    std::uint8_t model_byte = 0xFC;   // 0xFFFF:0x000E
    // Bytes from 0xC000:0x0000 on; empty when no adapter ROM is fitted.
    std::vector<std::uint8_t> adapter_rom;

    // --- Devices ---
    bool mono_crtc = false;    // a CRT controller at 0x3B4
    bool colour_crtc = false;  // a CRT controller at 0x3D4
    std::optional<BoardC600> board_c600;
    std::optional<AdapterInterfaceHardware> adapter_interface;

    // --- The video state the machine starts in ---
    std::uint8_t video_mode = 3;
    std::uint8_t columns = 80;
    std::uint8_t active_page = 0;
    std::array<CursorPosition, 8> cursors{};
    std::uint8_t cursor_top_line = 6;
    std::uint8_t cursor_bottom_line = 7;
    std::uint8_t text_rows = 25;
    std::uint16_t char_height = 8;
};

}  // namespace platform::sim
