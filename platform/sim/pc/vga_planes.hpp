// Display memory of a VGA-class adapter: four 64 KB bit planes with the
// latches, and the registers that decide what a CPU read or write does to
// them: the sequencer's map mask and memory mode, and the graphics
// controller (set/reset, colour compare, rotate and function, read map
// select, mode, colour don't care, bit mask). Banked adapters reuse it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/pc.hpp"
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
    // Each of `pieces` in turn: its value into the map mask, then its bytes
    // written from its offset on, as write_span would.
    void write_spans_after_map_masks(std::span<const PortedBytes> pieces);

    // The bytes from offset 0 on as 256-colour addressing shows them: byte
    // `at` of plane at & 3 (the latches and registers play no part).
    void read_chained(std::span<std::uint8_t> out) const;

    // Every plane filled with `value`, or plane `index`. The bytes take the
    // value when they are first reached, from the start of the plane up:
    // a mode set costs nothing, and a picture fills what it does not draw
    // over only up to where it ends.
    void fill(std::uint8_t value);
    void fill_plane(std::size_t index, std::uint8_t value);
    [[nodiscard]] const Plane& plane(std::size_t index) const;
    // The first `count` bytes of plane `index`.
    [[nodiscard]] std::span<const std::uint8_t> plane_start(std::size_t index,
                                                            std::size_t count) const;

  private:
    [[nodiscard]] bool chain_4() const {
        return (sequencer_[SEQ_MEMORY_MODE] & SEQ_MEMORY_MODE_CHAIN_4) != 0;
    }
    [[nodiscard]] bool plain_copy() const;
    void load_latches(std::uint16_t offset);
    // A plain copy into plane `index` from `offset` on (within the plane).
    void copy_into_plane(std::size_t index, std::size_t offset,
                         std::span<const std::uint8_t> bytes);
    // A plain copy in 256-colour addressing.
    void write_chained(std::uint16_t offset, std::span<const std::uint8_t> bytes,
                       std::uint8_t map_mask);

    // Makes the bytes below `end` of every plane hold what was written or
    // filled there.
    void reach(std::size_t end) const;

    // Each plane holds its bytes up to its `reached_`, and its `filled_`
    // value above it.
    // calloc'd: pages no picture reaches are never touched.
    Zeroed<std::array<Plane, PLANE_COUNT>> planes_;
    mutable std::array<std::size_t, PLANE_COUNT> reached_{PLANE_BYTES, PLANE_BYTES, PLANE_BYTES,
                                                          PLANE_BYTES};
    std::array<std::uint8_t, PLANE_COUNT> filled_{};
    std::array<std::uint8_t, PLANE_COUNT> latches_{};
    std::array<std::uint8_t, SEQ_REGISTERS> sequencer_{};
    std::array<std::uint8_t, GC_REGISTERS> graphics_{};
};

}  // namespace platform::sim
