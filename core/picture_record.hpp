// The 128-byte PictureHeader that opens every record of a capture file, and
// the walk from one record to the next. Numbers are little-endian. What the
// body behind the header holds is the kind's (core/picture_kinds.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/program_state.hpp"
#include "platform/byte_order.hpp"

namespace core {

inline constexpr std::uint16_t SIGNATURE_MODE_WORD = 0xC184;
inline constexpr std::uint16_t SIGNATURE_320X200X256 = 0xC185;
inline constexpr std::uint16_t SIGNATURE_640X480X256 = 0xC186;

// Field offsets inside the header.
inline constexpr std::size_t HEADER_SIGNATURE = 0x01;
inline constexpr std::size_t HEADER_MODE = 0x03;
inline constexpr std::size_t HEADER_PALETTE_REGISTERS = 0x0D;
inline constexpr std::size_t HEADER_COLOUR_TABLE_PRESENT = 0x37;
inline constexpr std::size_t HEADER_COLOUR_TABLE = 0x38;
inline constexpr std::size_t HEADER_RECORD_SIZE = 0x7C;

inline constexpr std::size_t PALETTE_REGISTER_COUNT = 16;
inline constexpr std::size_t COLOUR_TABLE_BYTES = 48;

// The records' numbers are the PC's.
using platform::load_dword;
using platform::load_word;

// The header fields, read in place from the 128 raw bytes.
class PictureHeader {
  public:
    explicit PictureHeader(const HeaderBytes& bytes) : bytes_(bytes) {}

    [[nodiscard]] std::uint16_t signature() const { return load_word(bytes_, HEADER_SIGNATURE); }
    [[nodiscard]] bool is_capture_record() const;
    [[nodiscard]] std::uint16_t mode() const { return load_word(bytes_, HEADER_MODE); }
    [[nodiscard]] std::uint32_t record_size() const {
        return load_dword(bytes_, HEADER_RECORD_SIZE);
    }
    [[nodiscard]] std::span<const std::uint8_t, PALETTE_REGISTER_COUNT> palette_registers() const {
        return std::span<const std::uint8_t, PALETTE_REGISTER_COUNT>(
            bytes_.data() + HEADER_PALETTE_REGISTERS, PALETTE_REGISTER_COUNT);
    }
    [[nodiscard]] std::uint8_t colour_table_present() const {
        return bytes_[HEADER_COLOUR_TABLE_PRESENT];
    }
    [[nodiscard]] std::span<const std::uint8_t, COLOUR_TABLE_BYTES> colour_table() const {
        return std::span<const std::uint8_t, COLOUR_TABLE_BYTES>(
            bytes_.data() + HEADER_COLOUR_TABLE, COLOUR_TABLE_BYTES);
    }

  private:
    const HeaderBytes& bytes_;
};

// Record start plus record_size, as an unsigned 32-bit sum that wraps.
std::uint32_t next_record_position(std::uint32_t record_start, const PictureHeader& header);

// The next record's position, or nothing when the walk has to end there: a
// record_size below the header's own 128 bytes would read the same bytes
// again, and a sum past 32 bits would wrap to the start of the file.
std::optional<std::uint32_t> walk_on_position(std::uint32_t record_start,
                                              const PictureHeader& header);

}  // namespace core
