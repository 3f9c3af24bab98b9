// An IBM VGA as the simulated PC's graphics adapter: display memory and its
// write and read logic (VgaPlanes), the attribute controller with the 16
// palette registers and the overscan register, the DAC (VgaDac), and the
// BIOS mode sets 0x03, 0x0E, 0x10, 0x12 and 0x13 with their default
// registers.
#pragma once

#include <array>
#include <cstdint>

#include "platform/sim/pc/vga_dac.hpp"
#include "platform/sim/pc/vga_planes.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

// Attribute controller register indices (port 0x3C0).
inline constexpr std::uint8_t ATTR_MODE_CONTROL = 0x10;
inline constexpr std::uint8_t ATTR_OVERSCAN = 0x11;
inline constexpr std::uint8_t ATTR_PLANE_ENABLE = 0x12;
inline constexpr std::uint8_t ATTR_PEL_PANNING = 0x13;
inline constexpr std::uint8_t ATTR_COLOUR_SELECT = 0x14;
inline constexpr std::size_t ATTR_REGISTERS = 0x15;

class Vga final : public VideoAdapter {
  public:
    Vga();

    bool set_mode(std::uint8_t mode) override;
    void set_palette_registers(std::span<const std::uint8_t, 17> registers) override;
    void set_colour_registers(std::uint16_t first, std::uint16_t count,
                              std::span<const std::uint8_t> rgb) override;

    [[nodiscard]] bool has_port(std::uint16_t port) const override;
    std::uint8_t port_in(std::uint16_t port) override;
    void port_out(std::uint16_t port, std::uint8_t value) override;

    std::uint8_t read_window(std::uint16_t offset) override;
    void write_window(std::uint16_t offset, std::uint8_t value) override;
    void write_window(std::uint16_t offset, std::span<const std::uint8_t> bytes) override;
    void write_window_after_port(std::uint16_t port, std::span<const PortedBytes> pieces) override;

    [[nodiscard]] ScreenReading screen_reading() const override;

    // The units, for tests and for the adapters built on this one.
    [[nodiscard]] std::uint8_t mode() const { return mode_; }
    [[nodiscard]] const VgaPlanes& planes() const { return planes_; }
    [[nodiscard]] const VgaDac& dac() const { return dac_; }
    [[nodiscard]] std::uint8_t attribute(std::uint8_t index) const;

  private:
    // The DAC register that attribute value `value` shows through.
    [[nodiscard]] std::uint8_t dac_index_of(std::uint8_t value) const;
    [[nodiscard]] ScreenReading planar_screen(int height) const;
    [[nodiscard]] ScreenImage chained_screen() const;

    VgaPlanes planes_;
    VgaDac dac_;
    std::array<std::uint8_t, ATTR_REGISTERS> attributes_{};
    std::uint8_t attribute_index_ = 0;
    bool attribute_data_next_ = false;  // the 0x3C0 flip-flop
    std::uint8_t sequencer_index_ = 0;
    std::uint8_t graphics_index_ = 0;
    std::uint8_t misc_output_ = 0;
    std::uint8_t input_status_ = 0;
    std::uint8_t mode_ = 0x03;
};

}  // namespace platform::sim
