/*
 * Serves DOS-style reads and moves over one input, all measured from position_. The constructor
 * settles which of two ways the rest goes: a positionable source is read by read_block(), first
 * out of the read-ahead and then with pread, while a stream is read by read_stream() out of a
 * window that take_more() fills and trims. A move reads nothing, except that one from the end of a
 * file asks for its size. On a stream, size() consumes the rest and can carry the window past the
 * position.
 */
#include "platform/host/host_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/dos_names.hpp"

namespace platform::host {

namespace {

// O_NONBLOCK only for the open: a FIFO without a writer would hold it for
// ever. Reads block again afterwards.
int open_for_reading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int open_named(const std::string& argument, const HostCharset& charset, DirectoryListings& listings,
               std::string& path) {
    path = argument;
    const int typed = open_for_reading(argument);
    // Only ENOENT and ENOTDIR lead on to the DOS reading; any other error, such as EACCES, goes
    // back to the caller with errno untouched.
    if (typed >= 0 || (errno != ENOENT && errno != ENOTDIR)) {
        return typed;
    }
    // The lookup may overwrite errno; when it finds nothing either, the caller gets the error of
    // the path as typed.
    const int typed_errno = errno;
    const HostPath dos =
        resolve_dos_name(charset.to_cp850(argument).c_str(), charset, NameUse::OPEN, listings);
    if (dos.error != 0) {
        errno = typed_errno;
        return -1;
    }
    path = dos.path;
    return open_for_reading(dos.path);
}

}  // namespace

HostSource::HostSource(const std::string& argument, Dash dash, const HostCharset& charset,
                       DirectoryListings& listings) {
    const bool standard_input = dash == Dash::STANDARD_INPUT && argument == "-";
    // Standard input's own flags are shared with whoever else reads it, so
    // they stay as they are.
    path_ = argument;
    // The duplicate is numbered 3 or above, so the destructor closes that one and leaves
    // descriptor 0 open.
    const int descriptor = standard_input ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3)
                                          : open_named(argument, charset, listings, path_);
    if (descriptor < 0) {
        open_errno_ = errno;
        return;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        // `info` starts zeroed, so after a failed fstat S_ISDIR is false and errno is taken,
        // before close can change it.
        open_errno_ = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(descriptor);
        return;
    }
    if (!standard_input) {
        // Left set, the flag would make a read of a FIFO with a writer but no data yet fail with
        // EAGAIN instead of waiting.
        const int flags = ::fcntl(descriptor, F_GETFL);
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    // Set only after the checks, so every failure above leaves -1 and the destructor has nothing
    // to close.
    descriptor_ = descriptor;
    // A move by 0 changes nothing and fails on a pipe, FIFO or socket, which makes it the test.
    positionable_ = ::lseek(descriptor, 0, SEEK_CUR) >= 0;
}

HostSource::~HostSource() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

DosResult HostSource::read(std::span<std::uint8_t> buffer) {
    if (descriptor_ < 0) {
        return {0, DOS_ACCESS_DENIED};
    }
    if (!positionable_) {
        return read_stream(buffer);
    }
    const BlockRead read = read_block(buffer.first(dos_count(buffer)));
    if (read.error != 0) {
        return {0, dos_error_from_errno(read.error)};
    }
    return {static_cast<std::uint16_t>(read.count), 0};
}

BlockRead HostSource::read_block(std::span<std::uint8_t> buffer) {
    BlockRead read;
    std::size_t& total = read.count;
    if (ahead_) {
        total = ahead_->take(position_, buffer);
    }
    while (total < buffer.size()) {
        // position_ stays put until the loop is over, hence the sums: with 300 of 1000 bytes
        // copied from the read-ahead at position 5000, this asks for 700 at 5300.
        const ssize_t got = ::pread(descriptor_, buffer.data() + total, buffer.size() - total,
                                    static_cast<off_t>(position_ + total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            read.error = got < 0 ? errno : 0;
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    // Called before position_ moves, because the tap is told where the bytes start. Bytes copied
    // from the read-ahead count too, as do those that came before a failure.
    if (tap_ && total > 0) {
        tap_(position_, buffer.first(total));
    }
    position_ += total;
    return read;
}

std::shared_ptr<ReadAhead> HostSource::read_ahead() {
    if (!ahead_ && descriptor_ >= 0 && positionable_) {
        ahead_ = std::make_shared<ReadAhead>(descriptor_);
    }
    return ahead_;
}

long HostSource::take_more(std::size_t wanted) {
    const std::size_t count = std::min(wanted, KEPT_BYTES);
    const std::size_t old_size = kept_.size();
    kept_.resize(old_size + count);
    ssize_t got = 0;
    do {
        got = ::read(descriptor_, kept_.data() + old_size, count);
    } while (got < 0 && errno == EINTR);
    // The vector was grown for the whole request; cut back to what arrived, its end matches taken_
    // again, after a failure too.
    kept_.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got <= 0) {
        return static_cast<long>(got);
    }
    if (tap_) {
        tap_(taken_, std::span<const std::uint8_t>(kept_).subspan(old_size));
    }
    taken_ += static_cast<std::uint64_t>(got);
    // Waiting for twice KEPT_BYTES spares an erase, which shifts the remaining bytes down, on
    // every read. One call adds at most KEPT_BYTES, so the bytes just taken survive the cut, and
    // kept_from_ + kept_.size() stays equal to taken_.
    if (kept_.size() > 2 * KEPT_BYTES) {
        const std::size_t dropped = kept_.size() - KEPT_BYTES;
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(dropped));
        kept_from_ += dropped;
    }
    return static_cast<long>(got);
}

DosResult HostSource::read_stream(std::span<std::uint8_t> buffer) {
    const std::uint16_t count = dos_count(buffer);
    if (position_ < kept_from_) {
        // Passed over by size(): those bytes are gone.
        errno = ESPIPE;
        return {0, dos_error_from_errno(errno)};
    }
    std::uint16_t total = 0;
    while (total < count) {
        if (position_ < taken_) {
            const auto length = static_cast<std::uint16_t>(
                std::min<std::uint64_t>(taken_ - position_, count - total));
            std::copy_n(kept_.begin() + static_cast<std::ptrdiff_t>(position_ - kept_from_), length,
                        buffer.begin() + total);
            total = static_cast<std::uint16_t>(total + length);
            position_ += length;
            continue;
        }
        if (ended_) {
            break;
        }
        // Up to the position first (a seek forward passes over those bytes),
        // then what the read asks for, and never more.
        const long got = take_more(position_ + (count - total) - taken_);
        if (got < 0) {
            return {0, dos_error_from_errno(errno)};
        }
        ended_ = got == 0;
    }
    return {total, 0};
}

std::uint32_t HostSource::move(std::uint8_t method, std::uint32_t offset) {
    if (descriptor_ < 0) {
        return 0;
    }
    if (positionable_) {
        // As lseek moves: from the start the offset is unsigned, from here or
        // the end signed, and a move before the start leaves the position as
        // it was.
        const std::int32_t distance = static_cast<std::int32_t>(offset);
        // Offset 0xFFFFFFFE from position 10 is a distance of -2 and gives 8; from the start it is
        // 4294967294.
        const std::int64_t moved = method == SEEK_FROM_START ? static_cast<std::int64_t>(offset)
                                   : method == SEEK_FROM_CURRENT
                                       ? static_cast<std::int64_t>(position_) + distance
                                       : static_cast<std::int64_t>(size()) + distance;
        if (moved >= 0) {
            position_ = static_cast<std::uint64_t>(moved);
        }
        return static_cast<std::uint32_t>(position_);
    }
    const std::int64_t target = method == SEEK_FROM_START ? static_cast<std::int64_t>(offset)
                                                          : static_cast<std::int64_t>(position_) +
                                                                static_cast<std::int32_t>(offset);
    // No upper limit applies: a target beyond taken_ is accepted, and the next read takes the
    // bytes in between and passes over them.
    if (target >= 0 && static_cast<std::uint64_t>(target) >= kept_from_) {
        position_ = static_cast<std::uint64_t>(target);
    }
    return static_cast<std::uint32_t>(position_);
}

std::uint64_t HostSource::size() {
    if (descriptor_ < 0) {
        return 0;
    }
    if (positionable_) {
        struct stat info {};
        return ::fstat(descriptor_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    while (!ended_ && take_more(KEPT_BYTES) > 0) {
    }
    ended_ = true;
    return taken_;
}

}  // namespace platform::host
