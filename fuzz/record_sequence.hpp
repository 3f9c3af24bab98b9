// Capture files from a list of records, each given by five bytes (a
// signature choice, a mode and a 24-bit record size), laid end to end with
// at most a short body each, so sizes of every kind point at other records,
// into bodies or past the end. Bytes left over trail the last record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fixtures/fixtures.hpp"

namespace fuzzing {

inline std::uint16_t record_signature(std::uint8_t choice) {
    switch (choice % 5) {
        case 0:
            return 0xC184;
        case 1:
            return 0xC185;
        case 2:
            return 0xC186;
        case 3:
            return 0x0A0A;  // reads as a PCX picture
        default:
            return choice;
    }
}

inline fixture::Bytes record_sequence(std::span<const std::uint8_t> specs) {
    constexpr std::size_t RECORD_SPEC_BYTES = 5;
    constexpr std::uint32_t MAX_STORED_BYTES = 512;
    fixture::Bytes file;
    std::size_t at = 0;
    for (; at + RECORD_SPEC_BYTES <= specs.size(); at += RECORD_SPEC_BYTES) {
        const std::uint32_t record_size = specs[at + 2] | (specs[at + 3] << 8U) |
                                          (static_cast<std::uint32_t>(specs[at + 4]) << 16U);
        const std::uint32_t stored = std::clamp<std::uint32_t>(record_size, 128, MAX_STORED_BYTES);
        fixture::Bytes record =
            fixture::picture_record(record_signature(specs[at]), specs[at + 1], stored);
        fixture::put_dword(record, 0x7C, record_size);
        file.insert(file.end(), record.begin(), record.end());
    }
    file.insert(file.end(), specs.begin() + static_cast<std::ptrdiff_t>(at), specs.end());
    return file;
}

}  // namespace fuzzing
