// The buffered reader of picture data that the picture decoders share: the
// source file is read in blocks of DATA_REFILL_BYTES into the IoBuffer and
// handed out from there, with no regard for record ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "display/display_run.hpp"

namespace display {

inline constexpr std::uint16_t DATA_REFILL_BYTES = 20000;

// The next byte taken comes from a fresh refill.
void reset_data_reader(DisplayRun& run);
// The next byte of picture data into `byte` from a refill; false at the
// end of the file.
bool next_data_byte_refilled(DisplayRun& run, std::uint8_t& byte);
// The next byte of picture data into `byte`; false at the end of the file.
// Pictures are made of many short codes: the common case, a byte left in
// the IoBuffer, is taken at the call.
inline bool next_data_byte(DisplayRun& run, std::uint8_t& byte) {
    PictureDataReader& reader = run.display.reader;
    if (reader.remaining == 0) {
        return next_data_byte_refilled(run, byte);
    }
    byte = run.state.io_buffer[reader.next];
    ++reader.next;
    --reader.remaining;
    return true;
}
// Bytes into all of `out`, as that many next_data_byte calls would take
// them; gives how many, fewer only at the end of the file.
std::size_t take_data_bytes(DisplayRun& run, std::span<std::uint8_t> out);

}  // namespace display
