// The one state record that every part of a run shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/utility_mode.hpp"

namespace core {

inline constexpr std::size_t FILE_NAME_BYTES = 90;  // 89 characters and a zero
inline constexpr std::size_t SCRATCH_BUFFER_BYTES = 1000;
inline constexpr std::size_t IO_BUFFER_BYTES = 39000;
inline constexpr std::size_t PICTURE_HEADER_SIZE = 128;

using FileName = std::array<char, FILE_NAME_BYTES>;
using ScratchBuffer = std::array<std::uint8_t, SCRATCH_BUFFER_BYTES>;
using IoBuffer = std::array<std::uint8_t, IO_BUFFER_BYTES>;
using HeaderBytes = std::array<std::uint8_t, PICTURE_HEADER_SIZE>;

struct ProgramState {
    explicit ProgramState(UtilityMode mode) : utility_mode(mode) {}

    const UtilityMode utility_mode;
    // Set by a record routine to go on with the next record; cleared by the
    // record loop before every record.
    bool more_records = false;
    // Where the two digits of the output name stand inside `target_name`.
    std::uint16_t name_digits = 0;
    // File position of the first byte of the current record's header.
    std::uint32_t record_start = 0;
    bool first_record = true;
    // The source's handle while an OpenSource holds it open.
    std::uint16_t source_handle = 0;
    std::uint16_t target_handle = 0;
    FileName source_name{};
    FileName target_name{};
    ScratchBuffer scratch_buffer{};
    IoBuffer io_buffer{};
    HeaderBytes record_header{};
};

}  // namespace core
