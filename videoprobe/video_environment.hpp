// The record the video environment probe fills: 83 bytes at fixed offsets,
// words little-endian, which the probe and its caller address byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_order.hpp"

// One past the last field: VIDEO_CONTROL is the byte at 0x52, and 0x52 + 1 = 0x53 = 83.
inline constexpr std::size_t VIDEO_ENVIRONMENT_BYTES = 83;

// Offsets of the fields.
namespace env_field {
inline constexpr std::size_t ENV_FLAGS = 0x00;
inline constexpr std::size_t DISPLAY_FLAGS = 0x02;
inline constexpr std::size_t ROW_BYTES = 0x04;
// ROW_BYTES times a fixed 25 rows, whatever TEXT_ROWS holds: 80 columns give 160 * 25 = 4000.
inline constexpr std::size_t PAGE_BYTES = 0x06;
inline constexpr std::size_t ACTIVE_PAGE = 0x08;  // byte
inline constexpr std::size_t VIDEO_MODE = 0x09;   // byte
inline constexpr std::size_t CRTC_INDEX_PORT = 0x0A;
// CRTC_INDEX_PORT + 6: 0x3D4 gives 0x3DA, 0x3B4 gives 0x3BA.
inline constexpr std::size_t CRTC_STATUS_PORT = 0x0C;
inline constexpr std::size_t BUFFER_START = 0x0E;
inline constexpr std::size_t PAGE_OFFSET = 0x10;
inline constexpr std::size_t VIDEO_SEGMENT = 0x12;
// Offset before segment, the order of a far pointer in memory.
inline constexpr std::size_t SCREEN_OFFSET = 0x14;
inline constexpr std::size_t SCREEN_SEGMENT = 0x16;
inline constexpr std::size_t SCREEN_OFFSET_COPY = 0x18;
inline constexpr std::size_t SCREEN_SEGMENT_COPY = 0x1A;
// Written only when an adapter BIOS answers, so check ENV_ADAPTER_BIOS before relying on it.
inline constexpr std::size_t CHAR_HEIGHT = 0x1C;
inline constexpr std::size_t RESERVED_WORD = 0x1E;  // never written
inline constexpr std::size_t TEXT_ROWS = 0x20;
// Page n is at + 2n, and row 5, column 10 is stored as 0x050A. Pages beyond the mode's last one
// stay 0. The probe's clearing loop runs from here to the end of the record, so moving this field
// moves that range.
inline constexpr std::size_t CURSOR_POSITIONS = 0x22;  // 8 words: row high, column low
inline constexpr std::size_t CURSOR_SHAPES = 0x32;     // 8 words: top line high, bottom low
// From here to CURSOR_BOTTOM_LINE the values are those of page 0, even when ACTIVE_PAGE is another
// page.
inline constexpr std::size_t CURSOR_ROW = 0x42;
inline constexpr std::size_t CURSOR_COLUMN = 0x44;
inline constexpr std::size_t CURSOR_TOP_LINE = 0x46;
inline constexpr std::size_t CURSOR_BOTTOM_LINE = 0x48;
inline constexpr std::size_t RESERVED_BYTES = 0x4A;   // 7 bytes, zero
inline constexpr std::size_t SWITCH_SETTINGS = 0x51;  // byte
// Stays 0 without an adapter BIOS, so a clear bit 0x08 alone does not mean an active adapter;
// ENV_ADAPTER_ACTIVE does.
inline constexpr std::size_t VIDEO_CONTROL = 0x52;    // byte
}  // namespace env_field

// Bits of `env_flags`.
inline constexpr std::uint16_t ENV_MULTITASKER = 0x0001;
inline constexpr std::uint16_t ENV_COLOUR_CRTC = 0x0002;
inline constexpr std::uint16_t ENV_ADAPTER_BIOS = 0x0004;
inline constexpr std::uint16_t ENV_BOARD_C600 = 0x0008;
// Also clear when the test was skipped, as it is for an adapter BIOS with a monochrome display.
inline constexpr std::uint16_t ENV_MONO_CRTC = 0x0010;
inline constexpr std::uint16_t ENV_ADAPTER_ACTIVE = 0x0020;
// Set from the mode number, then cleared if the adapter proves active or the board mirrors the
// controller; the mode must therefore be probed before the adapters.
inline constexpr std::uint16_t ENV_PLAIN_COLOUR_MODE = 0x0040;
inline constexpr std::uint16_t ENV_ADAPTER_MONO = 0x0080;
// Comes together with ENV_BOARD_C600 and replaces ENV_COLOUR_CRTC.
inline constexpr std::uint16_t ENV_MIRRORED_CRTC = 0x0100;
inline constexpr std::uint16_t ENV_LOW_MODE_NO_BIOS = 0x0200;
inline constexpr std::uint16_t ENV_ADAPTER_MEM_64K = 0x0400;
inline constexpr std::uint16_t ENV_ADAPTER_MEM_128K = 0x0800;
inline constexpr std::uint16_t ENV_ADAPTER_MEM_192K = 0x1000;
// Stands for every memory code other than 0, 1 and 2, not just 3.
inline constexpr std::uint16_t ENV_ADAPTER_MEM_256K = 0x2000;
inline constexpr std::uint16_t ENV_MODE_8_TO_12 = 0x4000;

// Bits of `display_flags`.
inline constexpr std::uint16_t DISP_OTHER_BUFFER = 0x0001;
inline constexpr std::uint16_t DISP_PANEL = 0x0002;
inline constexpr std::uint16_t DISP_COLOUR_DISPLAY = 0x0004;
inline constexpr std::uint16_t DISP_MONO_DISPLAY = 0x0008;
inline constexpr std::uint16_t DISP_COLOUR_MODE = 0x0010;
// Judged on the mode as a signed byte: 0x83 is -125, below 4, and does not count as graphics.
inline constexpr std::uint16_t DISP_GRAPHICS_MODE = 0x0020;
inline constexpr std::uint16_t DISP_SWITCHES_ABOVE_5 = 0x0100;

// The record over 83 bytes that the caller owns.
class VideoEnvironment {
  public:
    // A view only: nothing is copied or cleared, and the bytes must outlive the record.
    explicit VideoEnvironment(std::span<std::uint8_t, VIDEO_ENVIRONMENT_BYTES> bytes)
        : bytes_(bytes) {}

    [[nodiscard]] std::uint8_t byte(std::size_t offset) const { return bytes_[offset]; }
    void set_byte(std::size_t offset, std::uint8_t value) { bytes_[offset] = value; }
    // Takes the bytes at offset and offset + 1, so the highest usable offset is 81.
    [[nodiscard]] std::uint16_t word(std::size_t offset) const {
        return platform::load_word(bytes_, offset);
    }
    void set_word(std::size_t offset, std::uint16_t value) {
        platform::store_word(bytes_, offset, value);
    }

    [[nodiscard]] std::uint16_t env_flags() const { return word(env_field::ENV_FLAGS); }
    [[nodiscard]] std::uint16_t display_flags() const { return word(env_field::DISPLAY_FLAGS); }

  private:
    std::span<std::uint8_t, VIDEO_ENVIRONMENT_BYTES> bytes_;
};
