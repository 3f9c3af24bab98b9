// The target of a split: checked against the rules of DOS file names and
// rebuilt in place into the first output name, drive:\PATH\STEM01.PIC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/message_text.hpp"

namespace split {

class SplitRun;

inline constexpr std::size_t MAX_STEM_LENGTH = 6;
// The parser looks at no more of the typed target than this.
inline constexpr std::size_t NAME_WINDOW = 78;
// The output name and its zero must lie within the first 80 bytes of
// `target_name`: the printers look for its end there.
inline constexpr std::size_t MAX_OUTPUT_NAME_LENGTH = 79;

// Valid name characters as inclusive (low, high) pairs in rising order,
// closed by the end byte 0x01: below 0x80 for every DOS version ...
inline constexpr std::array<std::uint8_t, 17> NAME_CHAR_RANGES{
    0x20, 0x21, 0x23, 0x29, 0x2D, 0x2E, 0x30, 0x39, 0x40,
    0x5A, 0x5C, 0x5C, 0x5E, 0x60, 0x7B, 0x7E, 0x01,
};
// ... and from 0x80 on, from DOS 3 on.
inline constexpr std::array<std::uint8_t, 15> NAME_CHAR_RANGES_HIGH{
    0x80, 0xAF, 0xB5, 0xB8, 0xBD, 0xBE, 0xD0, 0xD8, 0xDE, 0xDE, 0xE0, 0xF3, 0xF5, 0xFD, 0x01,
};
inline constexpr std::uint8_t RANGES_END = 0x01;

// Upper case of the code page 850 characters 0x80-0xFF, indexed by the
// character minus 0x80.
inline constexpr std::array<std::uint8_t, 128> NAME_UPCASE_HIGH = [] {
    std::array<std::uint8_t, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    constexpr std::uint8_t CHANGES[][2] = {
        {0x81, 0x9A}, {0x82, 0x45}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F},
        {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49},
        {0x8D, 0x49}, {0x90, 0x45}, {0x91, 0x92}, {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F},
        {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0x41}, {0xA1, 0x49},
        {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xD5, 0x49},
        {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED},
    };
    for (const auto& change : CHANGES) {
        table[change[0] - 0x80] = change[1];
    }
    return table;
}();

struct NameChar {
    std::uint8_t upper;  // the character in upper case
    bool valid;
};

// Upper-cases one character and says whether DOS takes it in a file name;
// which characters from 0x80 on count depends on the DOS version.
NameChar check_name_char(SplitRun& run, std::uint8_t character);

enum class ComponentKind : std::uint8_t { DIRECTORY, FINAL, INVALID };

// Reads the path component that starts at `at` in the typed copy, within
// the first `window` characters, into the parser's `component`; `at` is
// left behind the component (and behind its separator).
ComponentKind scan_name_component(SplitRun& run, std::size_t& at, std::size_t window);

// Rebuilds `target_name` into the first output name and sets `name_digits`,
// then probes whether the drive and path can be reached. Gives nothing on
// success, else the message that ends the run.
std::optional<core::MessageText> validate_output_name(SplitRun& run);

// Prints the output name from `target_name`: a terminator goes behind its
// last character for the time of printing.
void print_output_name(SplitRun& run);

}  // namespace split
