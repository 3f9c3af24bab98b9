// The colours of a picture on their way to the adapter: the 16 palette
// registers (or 16 colour registers) of a 16-colour picture from its header,
// and the 256 colour registers of a 256-colour picture from the
// PaletteBuffer, through the BIOS or the adapter interface.
#pragma once

#include <array>
#include <cstdint>

namespace display {

class DisplayRun;

// The picture's colour i goes to palette register (or colour register)
// PALETTE_ORDER[i].
inline constexpr std::array<std::uint8_t, 16> PALETTE_ORDER = {
    0x0F, 0x00, 0x09, 0x06, 0x0A, 0x05, 0x0B, 0x04, 0x07, 0x08, 0x01, 0x0E, 0x02, 0x0D, 0x03, 0x0C};

// Palette registers 0 to 15 and the overscan register, as the BIOS takes
// them.
using PaletteRegisterSet = std::array<std::uint8_t, 17>;

// The 17 bytes a 16-colour picture's palette registers get, by its kind
// and header (the palette-register variant).
PaletteRegisterSet palette_register_set(std::uint16_t display_kind,
                                        const std::array<std::uint8_t, 16>& palette_registers);
// Sets the 16 colours of the 0xC184 record in `record_header`, then resets
// the planar registers.
void program_16_colour_palette(DisplayRun& run);
// Loads colour registers 0 to 255 from the PaletteBuffer, two per call:
// through the BIOS, or through the adapter interface while a 640x480
// 256-colour picture goes there.
void load_dac_palette(DisplayRun& run);
// Colour registers `first` and `first` + 1 to the adapter interface.
void send_interface_palette_pair(DisplayRun& run, std::uint16_t first);

}  // namespace display
