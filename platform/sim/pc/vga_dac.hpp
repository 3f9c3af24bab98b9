// The colour look-up table of a VGA-class adapter: 256 colour registers of
// 6-bit red, green and blue, the pel mask, and the three-step port cycle of
// 0x3C7 / 0x3C8 / 0x3C9. Banked adapters carry the same DAC, so it stands
// on its own.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

inline constexpr std::size_t DAC_REGISTERS = 256;

class VgaDac {
  public:
    using Table = std::array<Rgb6, DAC_REGISTERS>;

    // Registers from `first` on, three bytes each; only the low 6 bits of a
    // byte reach the register. A block that would pass register 255 stops
    // there.
    void load(std::uint16_t first, std::uint16_t count, std::span<const std::uint8_t> rgb);
    void load_table(const Table& table) { registers_ = table; }

    [[nodiscard]] const Rgb6& colour(std::uint8_t index) const { return registers_[index]; }
    [[nodiscard]] std::uint8_t pel_mask() const { return pel_mask_; }

    // Port 0x3C6.
    void write_pel_mask(std::uint8_t mask) { pel_mask_ = mask; }
    // Port 0x3C7 (written): the next data reads start at `index`.
    void start_read(std::uint8_t index);
    // Port 0x3C8 (written): the next data writes start at `index`.
    void start_write(std::uint8_t index);
    // Port 0x3C8 (read): the write index.
    [[nodiscard]] std::uint8_t write_index() const { return write_index_; }
    // Port 0x3C7 (read): 0x00 after a write index, 0x03 after a read index.
    [[nodiscard]] std::uint8_t state() const { return reading_ ? 0x03 : 0x00; }
    // Port 0x3C9: red, green, blue in turn; the index steps after blue.
    void write_data(std::uint8_t value);
    std::uint8_t read_data();

  private:
    Table registers_{};
    std::uint8_t pel_mask_ = 0xFF;
    std::uint8_t write_index_ = 0;
    std::uint8_t read_index_ = 0;
    std::uint8_t step_ = 0;  // 0 red, 1 green, 2 blue
    bool reading_ = false;
    Rgb6 pending_{};
};

// The tables an IBM VGA BIOS loads on a mode set.
// 256-colour modes: the 16 standard colours, 16 greys, 216 hues in three
// intensities and three saturations, and 8 blacks.
const VgaDac::Table& default_256_colour_table();
// 350- and 480-line 16-colour modes and text: registers 0 to 63 hold the
// 64 colours of an EGA (bits 0-2 blue, green, red at two thirds, bits 3-5 at
// one third); the rest are black.
const VgaDac::Table& default_64_colour_table();
// 200-line modes: registers 0 to 63 hold the 16 colours of a CGA, bit 4 as
// intensity, bits 3 and 5 ignored; the rest are black.
const VgaDac::Table& default_cga_colour_table();

}  // namespace platform::sim
