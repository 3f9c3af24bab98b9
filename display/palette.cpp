/*
 * Turns a picture's colours into writes to palette registers, colour registers or the adapter
 * interface. A 16-colour picture takes them from the record header, as palette register values or
 * as a colour table, and finishes with the planar reset. A 256-colour picture takes them from the
 * palette buffer, which the decoder has to fill before load_dac_palette runs.
 */
#include "display/palette.hpp"

#include <algorithm>

#include "core/picture_record.hpp"
#include "display/adapter_interface.hpp"
#include "display/display_run.hpp"
#include "display/plane_transfer.hpp"

namespace display {

namespace {

constexpr std::uint8_t OVERSCAN = 16;
constexpr std::uint8_t COLOUR_TABLE_IN_USE = 1;
constexpr std::uint16_t COLOUR_REGISTERS = 256;

// Mode 7 pictures with a colour table: each palette register selects the
// colour register of its own number, and the colours go to the DAC.
void program_colour_table(DisplayRun& run, const core::PictureHeader& header) {
    PaletteRegisterSet identity{};
    for (std::uint8_t i = 0; i < 16; ++i) {
        identity[i] = i;
    }
    identity[OVERSCAN] = 0;
    platform::Pc& pc = run.pc;
    pc.set_palette_registers(identity);
    const auto table = header.colour_table();
    // Entry i is the three bytes at 3 * i: entry 2, bytes 6 to 8, goes to colour register 9.
    for (std::size_t i = 0; i < PALETTE_ORDER.size(); ++i) {
        pc.set_colour_registers(PALETTE_ORDER[i], 1, table.subspan(3 * i, 3));
    }
}

}  // namespace

PaletteRegisterSet palette_register_set(std::uint16_t display_kind,
                                        const std::array<std::uint8_t, 16>& palette_registers) {
    PaletteRegisterSet set{};
    for (std::size_t i = 0; i < palette_registers.size(); ++i) {
        std::uint8_t value = palette_registers[i];
        // 640x350 values pass unchanged. For the other kinds only the low four bits count: 0x4C
        // becomes 0x0C and then 0x3C, while 0x07 stays 0x07.
        if (display_kind != core::KIND_640X350X16) {
            // Intensity, red, green, blue: an intense colour also takes the
            // secondary red and green bits the adapter wants for it.
            value &= 0x0F;
            if ((value & 0x08) != 0) {
                value |= 0x30;
            }
        }
        set[PALETTE_ORDER[i]] = value;
    }
    // Has to follow the loop: register 0 is filled from entry 1, since PALETTE_ORDER[1] is 0.
    set[OVERSCAN] = display_kind == core::KIND_640X200X16 ? set[0] : 0;
    return set;
}

void program_16_colour_palette(DisplayRun& run) {
    const core::PictureHeader header(run.state.record_header);
    if (run.display.display_kind == core::KIND_640X480 &&
        header.colour_table_present() == COLOUR_TABLE_IN_USE) {
        program_colour_table(run, header);
    } else {
        std::array<std::uint8_t, 16> registers{};
        std::copy_n(header.palette_registers().begin(), registers.size(), registers.begin());
        run.pc.set_palette_registers(palette_register_set(run.display.display_kind, registers));
    }
    // Does nothing unless header_palette is set; otherwise it leaves the sequencer index at the
    // map mask, which write_planes_to_screen relies on.
    reset_planar_registers(run);
}

// `first` may be at most 254, or the second register would read past its colour's 256 values.
void send_interface_palette_pair(DisplayRun& run, std::uint16_t first) {
    const PaletteBuffer& palette = run.display.palette_buffer;
    std::array<std::uint8_t, 8>& pair = run.display.adapter_interface.palette_pair;
    for (std::uint16_t k = 0; k < 2; ++k) {
        // Register 5 has its red at 5, green at 261 and blue at 517; the largest value, 63, goes
        // out as 252.
        const std::uint16_t reg = first + k;
        // 6-bit values to the interface's 8 bits; red, blue, green, filler.
        pair[4 * k] = static_cast<std::uint8_t>(palette[reg] * 4);
        pair[4 * k + 1] = static_cast<std::uint8_t>(palette[2 * COLOUR_REGISTERS + reg] * 4);
        pair[4 * k + 2] = static_cast<std::uint8_t>(palette[COLOUR_REGISTERS + reg] * 4);
        pair[4 * k + 3] = 0;
    }
    load_adapter_palette(run, first, pair);
}

void load_dac_palette(DisplayRun& run) {
    const PaletteBuffer& palette = run.display.palette_buffer;
    const bool through_interface = adapter_interface_in_use(run.display);
    for (std::uint16_t first = 0; first < COLOUR_REGISTERS; first += 2) {
        if (through_interface) {
            send_interface_palette_pair(run, first);
            continue;
        }
        // The BIOS path takes red, green, blue triples and keeps the 6-bit values unscaled.
        const std::array<std::uint8_t, 6> pair = {
            palette[first],
            palette[COLOUR_REGISTERS + first],
            palette[2 * COLOUR_REGISTERS + first],
            palette[first + 1],
            palette[COLOUR_REGISTERS + first + 1],
            palette[2 * COLOUR_REGISTERS + first + 1],
        };
        run.pc.set_colour_registers(first, 2, pair);
    }
}

}  // namespace display
