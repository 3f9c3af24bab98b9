// The frame's one way to its two files: reads of the source, writes of the
// output file and seeks of the source, on the handles and the byte count of
// ProgramState, and the fatal-error path that ends the run mid-work.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/message_text.hpp"
#include "platform/platform.hpp"

class UtilityRun;

// Thrown by fatal_file_error and caught only by run_utility, which is the
// recovery point: nothing below it runs on, and no file is closed.
struct FatalFileError {
    MessageText message;
};

// Opens the source by `source_name`. Nothing is ever written to it, so it
// opens for reading: a read-only file, a file on a read-only disk or an
// archive copy serves as well as any other.
platform::DosResult open_source(UtilityRun& run);
// Reads `transfer_count` bytes from the source into the start of `buffer`;
// gives the count read, fewer at the end of the file. A DOS error is fatal.
std::uint16_t read_source(UtilityRun& run, std::span<std::uint8_t> buffer);
// Writes the first `transfer_count` bytes of `buffer` to the output file. A
// DOS error or a short write (a full disk) is fatal, so it returns only when
// all were written.
void write_target(UtilityRun& run, std::span<const std::uint8_t> buffer);
// The first `count` bytes of `buffer`. Every count the routines set fits the
// buffer it names; one that did not would be a fault of this program, not
// of its input, and stops it here instead of moving bytes past the buffer.
template <class Byte>
std::span<Byte> first_bytes(std::span<Byte> buffer, std::uint16_t count) {
    if (count > buffer.size()) {
        std::abort();
    }
    return buffer.first(count);
}
// Moves the source by `seek_origin` to `offset` and gives the new position;
// `seek_origin` is 0 again afterwards. A seek from the start that does not
// arrive at `offset` is a fatal read error.
std::uint32_t seek_source(UtilityRun& run, std::uint32_t offset);
// Abandons the work in progress and takes the error exit with `message`.
[[noreturn]] void fatal_file_error(MessageText message);
