// The two banked extended adapters of the simulated PC, ATI's VGA Wonder and
// Genoa's SuperVGA: a VGA for the standard modes, plus 512 KB of display
// memory that their 640 x 480 256-colour mode (0x62 on ATI, 0x5C on Genoa)
// lays out one byte per pixel, line after line, and shows through the 64 KB
// window at segment 0xA000 by bank. The bank lives in ATI's extended
// register 0xB2 (index at port 0x01CE, data at 0x01CF, bank in bits 1 to 4)
// or in Genoa's sequencer register 0x06 (write bank in bits 0 to 2, read
// bank in bits 3 to 5). The DAC is the VGA's, in every mode.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sim/pc/vga.hpp"
#include "platform/sim/pc/video_adapter.hpp"
#include "platform/sim/pc/zeroed_memory.hpp"

namespace platform::sim {

enum class BankedChipset : std::uint8_t { ATI, GENOA };

inline constexpr std::uint8_t ATI_MODE_640X480X256 = 0x62;
inline constexpr std::uint8_t GENOA_MODE_640X480X256 = 0x5C;
inline constexpr std::uint16_t ATI_EXTENDED_PORT = 0x01CE;
inline constexpr std::uint8_t ATI_BANK_REGISTER = 0xB2;
inline constexpr std::uint8_t GENOA_BANK_REGISTER = 0x06;
inline constexpr int EXTENDED_WIDTH = 640;
inline constexpr int EXTENDED_HEIGHT = 480;

class BankedVga final : public VideoAdapter {
  public:
    // `bank_register` is what the chipset's bank register holds at power-on.
    explicit BankedVga(BankedChipset chipset, std::uint8_t bank_register = 0);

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

    [[nodiscard]] bool extended_mode() const { return extended_; }
    [[nodiscard]] std::uint8_t bank_register() const { return bank_register_; }
    // The banks the window reaches now: writes and reads.
    [[nodiscard]] std::uint8_t write_bank() const;
    [[nodiscard]] std::uint8_t read_bank() const;
    [[nodiscard]] const Vga& vga() const { return vga_; }

  private:
    [[nodiscard]] std::uint8_t extended_mode_number() const;
    [[nodiscard]] std::size_t linear(std::uint8_t bank, std::uint16_t offset) const;
    // Clears the extended memory below `end` that a mode set left to clear.
    void reach(std::size_t end);

    // Eight banks of 64 KB, calloc'd: untouched until a picture reaches them.
    using Memory = std::array<std::uint8_t, 0x80000>;

    BankedChipset chipset_;
    Vga vga_;
    Zeroed<Memory> memory_;
    // The extended mode set clears the memory up to where it is first
    // reached, not all of it at once: a picture clears only what it
    // writes or shows.
    std::size_t reached_ = 0;
    bool extended_ = false;
    std::uint8_t bank_register_;
    std::uint8_t extended_index_ = 0;   // ATI: the index at 0x01CE
    std::uint8_t sequencer_index_ = 0;  // Genoa: the index at 0x3C4
    std::array<std::uint8_t, 256> extended_registers_{};
};

// The adapter of the `ati` machine and of the `genoa` machine.
std::unique_ptr<VideoAdapter> make_ati_vga_wonder(std::uint8_t bank_register = 0);
std::unique_ptr<VideoAdapter> make_genoa_super_vga(std::uint8_t bank_register = 0);

}  // namespace platform::sim
