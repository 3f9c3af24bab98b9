// The graphics adapter of the simulated PC: the part of the hardware that
// holds display memory, the palette and the colour registers. The simulated
// PC keeps the BIOS side (its data area, the services, the CRT controller
// answers) and hands the adapter what reaches it: the BIOS mode sets and
// palette calls, the ports of its registers and the 64 KB window at segment
// 0xA000.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::sim {

// A 6-bit red, green and blue value as the DAC holds it.
struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// What the screen shows: one index per pixel (the attribute value in
// 16-colour modes, the colour register in 256-colour modes) and the colour
// each index shows through the palette registers and the DAC.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height, line by line
    std::vector<Rgb6> colours;         // 16 or 256 entries
};

class VideoAdapter {
  public:
    virtual ~VideoAdapter() = default;

    // A BIOS mode set (interrupt 0x10, AH = 0): the mode's default palette
    // registers and DAC, display memory cleared. False when the adapter has
    // no such mode, which leaves everything as it was.
    virtual bool set_mode(std::uint8_t mode) = 0;
    // Interrupt 0x10, AX = 0x1002: palette registers 0 to 15 and overscan.
    virtual void set_palette_registers(std::span<const std::uint8_t, 17> registers) = 0;
    // Interrupt 0x10, AX = 0x1012: `count` colour registers from `first`,
    // three bytes each.
    virtual void set_colour_registers(std::uint16_t first, std::uint16_t count,
                                      std::span<const std::uint8_t> rgb) = 0;

    // The adapter's own registers; the PC asks before routing a port.
    [[nodiscard]] virtual bool has_port(std::uint16_t port) const = 0;
    virtual std::uint8_t port_in(std::uint16_t port) = 0;
    virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;

    // The window at segment 0xA000, as the CPU sees it.
    virtual std::uint8_t read_window(std::uint16_t offset) = 0;
    virtual void write_window(std::uint16_t offset, std::uint8_t value) = 0;
    // A run of bytes from `offset` on, within the window.
    virtual void write_window(std::uint16_t offset, std::span<const std::uint8_t> bytes) = 0;

    // The visible screen of the current graphics mode.
    [[nodiscard]] virtual ScreenImage screen() const = 0;
};

}  // namespace platform::sim
