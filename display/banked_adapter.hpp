// The banked extended adapters that show 640x480 pictures with 256 colours
// through the 64 KB window at segment 0xA000: ATI's and Genoa's, told apart
// by their adapter ROM, with the BIOS mode that gives 640x480 256 colours on
// each and the bank register that maps the window.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/pc.hpp"

namespace display {

enum class BankedAdapter : std::uint8_t { NONE, ATI, GENOA };

inline constexpr std::uint8_t MODE_ATI_640X480X256 = 0x62;
inline constexpr std::uint8_t MODE_GENOA_640X480X256 = 0x5C;
inline constexpr std::uint16_t STRIP_LINES = 10;
inline constexpr std::uint16_t LINE_BYTES = 640;
inline constexpr std::uint16_t STRIP_BYTES = STRIP_LINES * LINE_BYTES;

struct BankedAdapterInfo {
    BankedAdapter banked_adapter = BankedAdapter::NONE;
    // The bank last selected.
    std::uint8_t current_bank = 0xFF;
    // BIOS video mode of 640x480 with 256 colours on the adapter found.
    std::uint8_t mode_number = MODE_ATI_640X480X256;
    // ATI's signature at C000:0031: its 16-bit length, then the bytes.
    std::array<std::uint8_t, 10> rom_signature{8, 0, '7', '6', '1', '2', '9', '5', '5', '2'};
    // ATI: the I/O port of the extended register index, from C000:0010.
    std::uint16_t ext_port = 0;
    // ATI: the extended register of the bank, and the bits a bank change
    // keeps in it.
    std::uint8_t bank_index = 0xB2;
    std::uint8_t bank_keep_mask = 0xE1;
};

// True when the adapter ROM holds, from C000:`offset` on, the bytes of
// `reference`: a 16-bit length, then that many bytes.
bool match_rom_signature(platform::Pc& pc, std::uint16_t offset,
                         std::span<const std::uint8_t> reference);

// Looks for an ATI, then a Genoa adapter; sets the adapter, its mode number
// and `ext_port`. True when one is found.
bool detect_banked_adapter(platform::Pc& pc, BankedAdapterInfo& info);
// Records `bank` as the current bank and maps it into the window.
void select_bank(platform::Pc& pc, BankedAdapterInfo& info, std::uint8_t bank);
// Puts the 10 lines of `strip` on the screen from line `first_line` on,
// selecting the strip's bank and the next one where a line crosses into it.
void show_banked_strip(platform::Pc& pc, BankedAdapterInfo& info, std::uint16_t first_line,
                       std::span<const std::uint8_t, STRIP_BYTES> strip);

}  // namespace display
