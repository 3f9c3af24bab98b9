// The PC hardware the display path and the video probe talk to: the video
// BIOS (interrupt 0x10), the multitasker call of interrupt 0x15, memory by
// segment and offset (BIOS data, the model byte, adapter ROM, a graphics
// board's shared memory), I/O ports, the 64 KB display window at segment
// 0xA000, and the resident interface of a high-resolution adapter behind
// interrupt 0x7F. Each call takes the presets the callers set before the
// interrupt and answers what the service answers, so an absent service is
// seen through its sentinel, never faked as present.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/byte_order.hpp"

namespace platform {

struct FarAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;

    friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

// AH = 0x0F: AL mode, AH columns, BH active page.
struct VideoModeAnswer {
    std::uint8_t mode = 0;
    std::uint8_t columns = 0;
    std::uint8_t active_page = 0;
};

// AH = 0x03: DH row, DL column, CH top scan line, CL bottom scan line.
struct CursorAnswer {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    std::uint8_t top_line = 0;
    std::uint8_t bottom_line = 0;
};

// AH = 0x12, BL = 0x10: BH display type, BL memory code, CL switch settings.
// Absent, BH and CL come back with their presets, which the callers set to
// these: a BH still 0x7F means no adapter BIOS answered.
inline constexpr std::uint8_t ADAPTER_INFO_BH_PRESET = 0x7F;
inline constexpr std::uint8_t ADAPTER_INFO_CL_PRESET = 0x0F;
struct AdapterAnswer {
    std::uint8_t display_type = 0;
    std::uint8_t memory_code = 0;
    std::uint8_t switch_settings = 0;
};

// AX = 0x1130: CX scan lines per character, DL rows - 1.
struct FontAnswer {
    std::uint16_t char_height = 0;
    std::uint8_t last_row = 0;
};

// A byte to a port, then bytes into display memory through the window at
// segment 0xA000 from `offset` on, as a 16-colour picture's transfer sends
// each plane's line after its map mask.
struct PortedBytes {
    std::uint8_t value = 0;
    std::uint16_t offset = 0;
    std::span<const std::uint8_t> bytes;
};

class Pc {
  public:
    virtual ~Pc() = default;

    // --- Video BIOS, interrupt 0x10 ---
    // AH = 0x00: set a video mode (with its default palette and DAC).
    virtual void set_video_mode(std::uint8_t mode) = 0;
    // AH = 0x0F.
    virtual VideoModeAnswer query_video_mode() = 0;
    // AH = 0x03, BH = page.
    virtual CursorAnswer query_cursor(std::uint8_t page) = 0;
    // AX = 0x1002, ES:DX = 17 bytes: palette registers 0 to 15, overscan.
    virtual void set_palette_registers(std::span<const std::uint8_t, 17> registers) = 0;
    // AX = 0x1012, BX = first, CX = count, ES:DX = red, green, blue per register.
    virtual void set_colour_registers(std::uint16_t first, std::uint16_t count,
                                      std::span<const std::uint8_t> rgb) = 0;
    // AX = 0x1B00, BX = 0, ES:DI = the 64-byte answer area; gives AL, which is
    // 0x1B when the service is present.
    virtual std::uint8_t functionality_state(std::span<std::uint8_t, 64> answer) = 0;
    // AH = 0x12, BL = 0x10, with BH and CL preset.
    virtual AdapterAnswer adapter_information(std::uint8_t bh_preset, std::uint8_t cl_preset) = 0;
    // AX = 0x1130 with BH as given.
    virtual FontAnswer font_information(std::uint8_t bh) = 0;
    // AX = 0x1500 with ES preset to 0: ES:DI of the display parameter table;
    // a segment still 0 means the service is absent.
    virtual FarAddress display_parameters() = 0;
    // AH = 0xFE with ES:DI = the presumed display memory: the address to use
    // instead; unchanged when no multitasker answers.
    virtual FarAddress video_buffer_query(FarAddress presumed) = 0;
    // AH = 0x12 with AL and BX as given and BP preset: gives BP, which an
    // extended BIOS changes when it has the video mode asked about.
    virtual std::uint16_t extended_mode_check(std::uint8_t al, std::uint16_t bx,
                                              std::uint16_t bp_preset) = 0;

    // --- Interrupt 0x15 ---
    // AX = 0x1022, BX = 0: gives BX, 0 when no multitasker answers.
    virtual std::uint16_t multitasker_version() = 0;

    // --- Memory ---
    virtual std::uint8_t read_memory(FarAddress address) = 0;
    virtual void write_memory(FarAddress address, std::uint8_t value) = 0;
    // Bytes into display memory through the 64 KB window at segment 0xA000,
    // from `offset` on (the window's end is not crossed).
    virtual void copy_to_display(std::uint16_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Each of `pieces` in turn: port_out(port, value), then
    // copy_to_display(offset, bytes).
    virtual void copy_to_display_after_port(std::uint16_t port,
                                            std::span<const PortedBytes> pieces) = 0;

    // --- I/O ports ---
    virtual std::uint8_t port_in(std::uint16_t port) = 0;
    virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
    // Low byte to `port`, high byte to `port` + 1.
    virtual void port_out_word(std::uint16_t port, std::uint16_t value) = 0;
    // The short wait a bus needs between a write and the read that tests it.
    virtual void bus_delay() = 0;
    virtual void disable_interrupts() = 0;
    virtual void enable_interrupts() = 0;

    // --- Interrupt vectors and the adapter interface ---
    // DOS, AH = 0x35: the vector of interrupt `number`.
    virtual FarAddress interrupt_vector(std::uint8_t number) = 0;
    // Interrupt 0x7F, AX = 0x0105: CX:DX of the interface's entry table, or
    // nothing when carry comes back set.
    virtual std::optional<FarAddress> adapter_entry_query() = 0;
    // The far address by which the interface reaches an area of the
    // program's own memory (a parameter block, pixel data, the state area).
    virtual FarAddress far_address_of(std::span<std::uint8_t> area) = 0;
    // Calls the far routine at `entry` with one argument, the far address
    // of `block`.
    virtual void far_call(FarAddress entry, FarAddress block) = 0;
};

// The word at `address`, low byte first: two reads of memory, in that order.
inline std::uint16_t read_memory_word(Pc& pc, FarAddress address) {
    const std::uint8_t low = pc.read_memory(address);
    const std::uint8_t high =
        pc.read_memory({address.segment, static_cast<std::uint16_t>(address.offset + 1)});
    return make_word(low, high);
}

}  // namespace platform
