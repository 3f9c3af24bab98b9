// The graphics adapter of the simulated PC: the part of the hardware that
// holds display memory, the palette and the colour registers. The simulated
// PC keeps the BIOS side (its data area, the services, the CRT controller
// answers) and hands the adapter what reaches it: the BIOS mode sets and
// palette calls, the ports of its registers and the 64 KB window at segment
// 0xA000.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc.hpp"
#include "platform/sim/pc/screen_reading.hpp"

namespace platform::sim {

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
    // Each of `pieces` in turn: port_out(port, value), then its bytes
    // written from its offset on, within the window.
    virtual void write_window_after_port(std::uint16_t port, std::span<const PortedBytes> pieces) {
        for (const PortedBytes& piece : pieces) {
            port_out(port, piece.value);
            write_window(piece.offset, piece.bytes);
        }
    }

    // The visible screen of the current graphics mode as display memory
    // holds it now, its pixels read when they are wanted.
    [[nodiscard]] virtual ScreenReading screen_reading() const = 0;
    // That screen, read at once.
    [[nodiscard]] ScreenImage screen() const { return screen_reading().image(); }
};

}  // namespace platform::sim
