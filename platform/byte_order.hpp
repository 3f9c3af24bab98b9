// Numbers as the PC keeps them: 16-bit words low byte first, 32-bit words
// low word first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

constexpr std::uint16_t make_word(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | (high << 8));
}

// Reads and writes in a byte array; the caller keeps them in bounds.
inline std::uint16_t load_word(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return make_word(bytes[offset], bytes[offset + 1]);
}
inline std::uint32_t load_dword(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return load_word(bytes, offset) |
           (static_cast<std::uint32_t>(load_word(bytes, offset + 2)) << 16);
}
inline void store_word(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace platform
