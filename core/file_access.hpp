// The frame's one way to its two files: the source while it is open, reads
// of the source, writes of the output file and seeks of the source, on the
// handles of ProgramState, and the fatal-error path that ends the run
// mid-work.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/message_text.hpp"
#include "platform/platform.hpp"

namespace core {

class UtilityRun;

// Thrown by fatal_file_error and caught only by run_utility, which is the
// recovery point: nothing below it runs on.
struct FatalFileError {
    MessageText message;
};

// The source, opened by `source_name` and closed again when this ends,
// however the run leaves it. Nothing is ever written to it, so it opens for
// reading: a read-only file, a file on a read-only disk or an archive copy
// serves as well as any other. While it is open its handle is
// `source_handle`.
class OpenSource {
  public:
    explicit OpenSource(UtilityRun& run);
    ~OpenSource();
    OpenSource(const OpenSource&) = delete;
    OpenSource& operator=(const OpenSource&) = delete;

    // False when the source could not be opened; then nothing is to close.
    [[nodiscard]] bool is_open() const { return open_; }

  private:
    UtilityRun& run_;
    bool open_ = false;
};

// A DOS transfer moves at most 65,535 bytes: a larger buffer handed to
// read_source or write_target would be a fault of this program and stops it
// before anything moves.
// Fills `buffer` from the source as far as the file goes; gives the count
// read, fewer at the end of the file. A DOS error is fatal.
std::uint16_t read_source(UtilityRun& run, std::span<std::uint8_t> buffer);
// Writes all of `buffer` to the output file. A DOS error or a short write (a
// full disk) is fatal, so it returns only when all were written.
void write_target(UtilityRun& run, std::span<const std::uint8_t> buffer);
// The first `count` bytes of `buffer`, the span a transfer of `count` bytes
// takes. Every count the routines give fits the buffer it names; one that
// did not would be a fault of this program, not of its input, and stops it
// here instead of moving bytes past the buffer.
template <class Byte>
std::span<Byte> first_bytes(std::span<Byte> buffer, std::uint16_t count) {
    if (count > buffer.size()) {
        std::abort();
    }
    return buffer.first(count);
}
// The same of one of the state's buffers.
template <class Byte, std::size_t SIZE>
std::span<Byte> first_bytes(std::array<Byte, SIZE>& buffer, std::uint16_t count) {
    return first_bytes(std::span<Byte>(buffer), count);
}

// Where a seek of the source counts from: the DOS seek methods.
enum class SeekFrom : std::uint8_t {
    START = platform::SEEK_FROM_START,
    CURRENT = platform::SEEK_FROM_CURRENT,
};
// Moves the source by `offset` from `origin` and gives the new position. A
// seek from the start that does not arrive at `offset` is a fatal read
// error.
std::uint32_t seek_source(UtilityRun& run, SeekFrom origin, std::uint32_t offset);
// Abandons the work in progress and takes the error exit with `message`.
[[noreturn]] void fatal_file_error(MessageText message);

}  // namespace core
