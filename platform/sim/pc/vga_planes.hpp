// Display memory of a VGA-class adapter: four 64 KB bit planes with the
// latches, and the registers that decide what a CPU read or write does to
// them: the sequencer's map mask and memory mode, and the graphics
// controller (set/reset, colour compare, rotate and function, read map
// select, mode, colour don't care, bit mask). Banked adapters reuse it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/sim/pc/zeroed_memory.hpp"

namespace platform::sim {

inline constexpr std::size_t PLANE_COUNT = 4;
inline constexpr std::size_t PLANE_BYTES = 0x10000;

// Sequencer register indices (port 0x3C4).
inline constexpr std::uint8_t SEQ_MAP_MASK = 0x02;
inline constexpr std::uint8_t SEQ_MEMORY_MODE = 0x04;
inline constexpr std::uint8_t SEQ_MEMORY_MODE_CHAIN_4 = 0x08;

// Graphics controller register indices (port 0x3CE).
inline constexpr std::uint8_t GC_SET_RESET = 0x00;
inline constexpr std::uint8_t GC_ENABLE_SET_RESET = 0x01;
inline constexpr std::uint8_t GC_COLOUR_COMPARE = 0x02;
inline constexpr std::uint8_t GC_DATA_ROTATE = 0x03;  // bits 0-2 count, 3-4 function
inline constexpr std::uint8_t GC_READ_MAP_SELECT = 0x04;
inline constexpr std::uint8_t GC_MODE = 0x05;           // bits 0-1 write mode, bit 3 read mode
inline constexpr std::uint8_t GC_MISCELLANEOUS = 0x06;  // bits 2-3 memory map
inline constexpr std::uint8_t GC_COLOUR_DONT_CARE = 0x07;
inline constexpr std::uint8_t GC_BIT_MASK = 0x08;
inline constexpr std::size_t GC_REGISTERS = 9;
inline constexpr std::size_t SEQ_REGISTERS = 5;

class VgaPlanes {
  public:
    using Plane = std::array<std::uint8_t, PLANE_BYTES>;

    // Every plane holds 0.
    VgaPlanes();

    void write_sequencer(std::uint8_t index, std::uint8_t value);
    [[nodiscard]] std::uint8_t sequencer(std::uint8_t index) const;
    void write_graphics(std::uint8_t index, std::uint8_t value);
    [[nodiscard]] std::uint8_t graphics(std::uint8_t index) const;

    // Whether the 64 KB window at segment 0xA000 reaches display memory (the
    // memory map of the miscellaneous register selects 0xA000).
    [[nodiscard]] bool window_mapped() const;

    // A CPU read: fills the latches and answers by the read mode.
    std::uint8_t read(std::uint16_t offset);
    // A CPU write through the write mode, function, bit mask and map mask.
    void write(std::uint16_t offset, std::uint8_t value);
    // Bytes written one after another from `offset` on, as `write` would,
    // without a call per byte for the usual plain copy.
    void write_span(std::uint16_t offset, std::span<const std::uint8_t> bytes);

    // Every plane filled with `value`, or plane `index`. A plane is
    // filled when it is next read or written, and a plane that holds only
    // zeros is not filled with them again: a mode set that nothing draws
    // in costs nothing, and memory no picture reaches is never touched.
    void fill(std::uint8_t value);
    void fill_plane(std::size_t index, std::uint8_t value);
    [[nodiscard]] const Plane& plane(std::size_t index) const {
        settle();
        return (*planes_)[index];
    }

  private:
    [[nodiscard]] bool chain_4() const {
        return (sequencer_[SEQ_MEMORY_MODE] & SEQ_MEMORY_MODE_CHAIN_4) != 0;
    }
    [[nodiscard]] bool plain_copy() const;
    // Carries out the fills still to be made, before the planes are used.
    void settle() const {
        if (fills_due_ != 0) {
            make_fills();
        }
    }
    void make_fills() const;
    void load_latches(std::uint16_t offset);
    // A plain copy in 256-colour addressing.
    void write_chained(std::uint16_t offset, std::span<const std::uint8_t> bytes,
                       std::uint8_t map_mask);

    // The planes; their fills still to be made (bit p for plane p, with
    // its value); and the planes that may hold other bytes than zeros. A
    // read settles the fills too, so one machine is used by one thread.
    Zeroed<std::array<Plane, PLANE_COUNT>> planes_;
    std::array<std::uint8_t, PLANE_COUNT> fill_values_{};
    mutable std::uint8_t fills_due_ = 0;
    mutable std::uint8_t dirty_ = 0;
    std::array<std::uint8_t, PLANE_COUNT> latches_{};
    std::array<std::uint8_t, SEQ_REGISTERS> sequencer_{};
    std::array<std::uint8_t, GC_REGISTERS> graphics_{};
};

}  // namespace platform::sim
