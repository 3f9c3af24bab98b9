// The source file of a run as the host opens it. The path as typed comes
// first; only when it names nothing is the name read as DOS read it (either
// separator, any case, code page 850). "-" is standard input where a program
// takes it so. A source that cannot be positioned (a pipe, a FIFO, a socket)
// is read as it comes, every byte once, with its last bytes kept so that a
// record can be read again from its header; memory stays the same however
// long it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/host/code_page.hpp"
#include "platform/host/dos_names.hpp"
#include "platform/host/read_ahead.hpp"
#include "platform/platform.hpp"

namespace platform::host {

// What a block read gave: fewer bytes than asked at the end of the source,
// and the errno of a read that failed after `count` bytes.
struct BlockRead {
    std::size_t count = 0;
    int error = 0;
};

// What "-" names.
enum class Dash : std::uint8_t { FILE_NAMED_DASH, STANDARD_INPUT };

class HostSource {
  public:
    // Bytes of a stream kept behind the furthest one read: more than a
    // record header and a bulk read, so that a record can be taken again
    // from its first byte.
    static constexpr std::size_t KEPT_BYTES = 64 * 1024;

    // Every byte range the source takes from the host, at its position.
    using Tap = std::function<void(std::uint64_t position, std::span<const std::uint8_t> bytes)>;

    // Opens `argument` for reading. A FIFO opens at once whether a writer
    // is there or not; one that nobody writes to reads as an empty file.
    HostSource(const std::string& argument, Dash dash, const HostCharset& charset,
               DirectoryListings& listings);
    ~HostSource();
    HostSource(const HostSource&) = delete;
    HostSource& operator=(const HostSource&) = delete;

    // errno of the failed open (EISDIR for a folder), 0 when it is open.
    [[nodiscard]] int open_errno() const { return open_errno_; }
    // The descriptor, -1 when it did not open.
    [[nodiscard]] int descriptor() const { return descriptor_; }
    [[nodiscard]] bool positionable() const { return positionable_; }
    // The host path opened: the argument, or what its DOS reading found;
    // "-" for standard input.
    [[nodiscard]] const std::string& path() const { return path_; }

    // DOS function 0x3F: `buffer` filled from the current position, less of
    // it at the end; a failure leaves errno as the host set it.
    DosResult read(std::span<std::uint8_t> buffer);
    // All of `buffer` that a source file holds from the current position
    // on, moving on by what was read.
    BlockRead read_block(std::span<std::uint8_t> buffer);
    // DOS function 0x42 with method 0 or 1: the new position. A stream goes
    // back only as far as the bytes it keeps; further back it stays where
    // it is and gives that position.
    std::uint32_t move(std::uint8_t method, std::uint32_t offset);
    // Bytes in the whole source. A stream is read to its end for it and
    // keeps only its last bytes then: the position stays, and a read where
    // the bytes are gone fails.
    std::uint64_t size();

    // `tap` sees every byte range read from the host from now on.
    void set_tap(Tap tap) { tap_ = std::move(tap); }
    // The read-ahead of a source file, which other threads may fill from now
    // on while the reads take what it holds; none for a stream.
    std::shared_ptr<ReadAhead> read_ahead();

  private:
    // Takes up to `wanted` more bytes of the stream into the kept bytes;
    // the count, 0 at the end, -1 on a failure.
    long take_more(std::size_t wanted);
    DosResult read_stream(std::span<std::uint8_t> buffer);

    int descriptor_ = -1;
    int open_errno_ = 0;
    std::string path_;
    bool positionable_ = true;
    Tap tap_;
    // Where the program stands: a file is read there (pread), so that a
    // seek costs no system call. A stream keeps the bytes from `kept_from_`
    // to `taken_`, and the position may lie beyond what has been taken.
    std::vector<std::uint8_t> kept_;
    std::uint64_t kept_from_ = 0;
    std::uint64_t taken_ = 0;
    std::uint64_t position_ = 0;
    bool ended_ = false;
    std::shared_ptr<ReadAhead> ahead_;
};

}  // namespace platform::host
