// The record routine of the splitter: each record of the capture file, its
// header included, copied byte for byte into a numbered file of its own.
#pragma once

#include <cstdint>

#include "core/utility_run.hpp"

namespace split {

class SplitRun;

// Largest amount read and written in one step of the copy.
inline constexpr std::uint16_t COPY_CHUNK_BYTES = 32000;

// Copies the record in `record_header` into the file named by `target_name`,
// asking before it overwrites one. Gives STOP when the run is to end at
// once.
core::RunCourse extract_record(SplitRun& run);

// Steps the file-number digits and the "Saving Picture" counter together;
// false when the digits already read "99" and nothing was stepped.
bool advance_name_counter(SplitRun& run);

}  // namespace split
