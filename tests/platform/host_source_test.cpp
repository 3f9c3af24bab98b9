#include "platform/host/host_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/dos_names.hpp"
#include "tests/support/host_process.hpp"

namespace {

using fixture::Bytes;
using fixture::TempFolder;
using platform::SEEK_FROM_CURRENT;
using platform::SEEK_FROM_START;
using platform::host::Dash;
using platform::host::DirectoryListings;
using platform::host::HostCharset;
using platform::host::HostSource;

constexpr std::size_t LONG = 5 * HostSource::KEPT_BYTES + 777;

Bytes counting_bytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

// A pipe that a thread fills with `bytes` and then closes; its read end
// opens by its path, as a process substitution hands it over.
class FilledPipe {
  public:
    explicit FilledPipe(Bytes bytes) {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe(ends), 0);
        read_end_ = ends[0];
        writer_ = std::thread([out = ends[1], bytes = std::move(bytes)] {
            std::size_t written = 0;
            while (written < bytes.size()) {
                const ssize_t put = ::write(out, bytes.data() + written, bytes.size() - written);
                if (put <= 0) {
                    break;
                }
                written += static_cast<std::size_t>(put);
            }
            ::close(out);
        });
    }
    ~FilledPipe() {
        ::close(read_end_);  // a writer still blocked gives up
        writer_.join();
    }
    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;

    [[nodiscard]] std::string path() const { return "/proc/self/fd/" + std::to_string(read_end_); }

  private:
    int read_end_ = -1;
    std::thread writer_;
};

Bytes read_bytes(HostSource& source, std::size_t count) {
    Bytes bytes(count);
    const platform::DosResult read = source.read(bytes);
    EXPECT_TRUE(read.ok());
    bytes.resize(read.value);
    return bytes;
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    from = std::min(from, bytes.size());
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), from + count))};
}

// A stream is read as it comes: a record is read again from its header,
// a seek forward passes over bytes, one back past the bytes kept stays
// where it is, so that the frame's check turns it into a read error.
TEST(HostSource, AStreamGoesBackAsFarAsItKeeps) {
    const Bytes bytes = counting_bytes(LONG);
    FilledPipe pipe(bytes);
    DirectoryListings listings;
    HostSource source(pipe.path(), Dash::FILE_NAMED_DASH, HostCharset(true), listings);
    ASSERT_EQ(source.open_errno(), 0);
    EXPECT_FALSE(source.positionable());

    EXPECT_EQ(read_bytes(source, 128), slice(bytes, 0, 128));
    EXPECT_EQ(source.move(SEEK_FROM_START, 0), 0U);
    EXPECT_EQ(read_bytes(source, 1000), slice(bytes, 0, 1000));
    EXPECT_EQ(source.move(SEEK_FROM_CURRENT, 0), 1000U);

    const std::uint32_t far = 2 * HostSource::KEPT_BYTES + 5;
    EXPECT_EQ(source.move(SEEK_FROM_START, far), far);
    EXPECT_EQ(read_bytes(source, 300), slice(bytes, far, 300));
    EXPECT_EQ(source.move(SEEK_FROM_START, far - 128), far - 128);
    EXPECT_EQ(read_bytes(source, 128), slice(bytes, far - 128, 128));

    // The start is no longer kept.
    EXPECT_EQ(source.move(SEEK_FROM_START, 0), far);
    EXPECT_EQ(read_bytes(source, 10), slice(bytes, far, 10));

    // Read to its end for its size, it has only its last bytes left.
    EXPECT_EQ(source.size(), LONG);
    Bytes gone(10);
    EXPECT_FALSE(source.read(gone).ok());
    EXPECT_EQ(source.move(SEEK_FROM_START, LONG - 10), LONG - 10);
    EXPECT_EQ(read_bytes(source, 100), slice(bytes, LONG - 10, 10));
    EXPECT_EQ(source.move(SEEK_FROM_START, LONG + 50), LONG + 50);
    EXPECT_EQ(read_bytes(source, 10), Bytes{});
}

// The tap sees every byte of a stream once, in order, seeks over bytes
// included; of a file, what is read where it is read.
TEST(HostSource, TheTapSeesWhatIsTakenFromTheHost) {
    const Bytes bytes = counting_bytes(LONG);
    TempFolder folder;
    folder.write("film.cap", bytes);
    FilledPipe pipe(bytes);
    for (const std::string& path : {pipe.path(), (folder.path() / "film.cap").string()}) {
        SCOPED_TRACE(path);
        DirectoryListings listings;
        HostSource source(path, Dash::FILE_NAMED_DASH, HostCharset(true), listings);
        Bytes seen(LONG, 0);
        std::size_t taken = 0;
        source.set_tap([&](std::uint64_t position, std::span<const std::uint8_t> part) {
            std::copy(part.begin(), part.end(),
                      seen.begin() + static_cast<std::ptrdiff_t>(position));
            taken += part.size();
        });
        read_bytes(source, 128);
        source.move(SEEK_FROM_START, 100000);
        read_bytes(source, 500);
        if (source.positionable()) {
            EXPECT_EQ(taken, 628U);
            EXPECT_EQ(slice(seen, 100000, 500), slice(bytes, 100000, 500));
        } else {
            source.size();
            EXPECT_EQ(taken, LONG);
            EXPECT_EQ(seen, bytes);
        }
    }
}

TEST(HostSource, TheTypedPathComesBeforeTheDosReading) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "PICS");
    folder.write("PICS/FILM.CAP", {1});
    folder.write("film.cap", {2});
    folder.write("FILM.CAP", {3});
    folder.write("a\\b", {4});
    std::filesystem::create_directory(folder.path() / "a");
    folder.write("a/b", {5});
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    struct NameCase {
        std::string name;
        int open_errno;
        Bytes first;
    };
    const NameCase cases[] = {
        {"film.cap", 0, {2}},
        {"Film.Cap", 0, {3}},        // the DOS reading: the first in byte order
        {"pics\\film.cap", 0, {1}},  // the DOS reading, either separator
        {"a\\b", 0, {4}},            // as typed
        {"a/b", 0, {5}},
        {"fifo", 0, {}},  // no writer: open at once, and empty
        {"PICS", EISDIR, {}},
        {"none", ENOENT, {}},
        {"none/film.cap", ENOENT, {}},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryListings listings;
        HostSource source(c.name, Dash::FILE_NAMED_DASH, HostCharset(true), listings);
        EXPECT_EQ(source.open_errno(), c.open_errno);
        if (c.open_errno == 0) {
            EXPECT_EQ(read_bytes(source, 1), c.first);
        }
    }
    std::filesystem::current_path(before);
}

constexpr std::size_t BLOCK = platform::host::ReadAhead::BLOCK_BYTES;

// Writes `bytes` over the file at `position`, in place.
void overwrite(const std::filesystem::path& path, std::uint64_t position, const Bytes& bytes) {
    const int descriptor = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(position)),
              static_cast<ssize_t>(bytes.size()));
    ::close(descriptor);
}

// `bytes` written as film.cap in `folder`: its path.
std::filesystem::path written(const TempFolder& folder, const Bytes& bytes) {
    folder.write("film.cap", bytes);
    return folder.path() / "film.cap";
}

// A source file of `size` bytes, opened with its read-ahead.
struct SourceReadAhead {
    explicit SourceReadAhead(std::size_t size) : bytes(counting_bytes(size)) {}

    Bytes bytes;
    TempFolder folder;
    std::filesystem::path path = written(folder, bytes);
    DirectoryListings listings;
    HostSource source{path.string(), Dash::FILE_NAMED_DASH, HostCharset(true), listings};
    std::shared_ptr<platform::host::ReadAhead> ahead = source.read_ahead();
};

// Whatever is read ahead and wherever the program reads, within what is
// held, across its blocks, behind it, beyond it and past the end of the
// file, it reads the file's bytes.
TEST(HostSource, ReadsTakeTheFileWhatAndWhereverItReadsAhead) {
    SourceReadAhead file(20 * BLOCK + 1234);
    const Bytes& bytes = file.bytes;
    HostSource& source = file.source;
    ASSERT_NE(file.ahead, nullptr);
    struct Step {
        const char* what;
        bool fill;
        std::uint64_t position;
        std::size_t count;
    };
    const Step steps[] = {
        {"before anything is held", false, 0, 128},
        {"within the first block", true, 128, 1920},
        {"across a block's end", false, 2048, 2 * 20000},
        {"from a block's last byte into the next", false, BLOCK - 1, 65000},
        {"behind the last read", true, 100, 20000},
        {"beyond what is held", false, 18 * BLOCK + 5, 20000},
        {"held again from there", true, 18 * BLOCK + 20005, 60000},
        {"across the end of the file", true, 20 * BLOCK, 5000},
        {"past the end", true, 21 * BLOCK, 100},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.fill) {
            file.ahead->fill();
        }
        source.move(SEEK_FROM_START, static_cast<std::uint32_t>(step.position));
        EXPECT_EQ(read_bytes(source, step.count), slice(bytes, step.position, step.count));
    }
}

// What is held was read when it was read ahead; what lies behind the last
// read, and after the end of the file as it was read ahead, is read from
// the file as it is now.
TEST(HostSource, WhatIsReadAheadIsKeptAndTheRestReadAgain) {
    SourceReadAhead file(3 * BLOCK + 100);
    const Bytes& bytes = file.bytes;
    const std::filesystem::path& path = file.path;
    HostSource& source = file.source;
    read_bytes(source, 128);
    file.ahead->fill();
    const Bytes changed(100, 0xEE);
    overwrite(path, 10, changed);
    overwrite(path, BLOCK + 7, changed);
    const Bytes more = counting_bytes(500);
    overwrite(path, bytes.size(), more);

    source.move(SEEK_FROM_START, BLOCK + 7);
    EXPECT_EQ(read_bytes(source, 100), slice(bytes, BLOCK + 7, 100));
    source.move(SEEK_FROM_START, 10);
    EXPECT_EQ(read_bytes(source, 100), changed);
    source.move(SEEK_FROM_START, static_cast<std::uint32_t>(bytes.size() - 50));
    Bytes across = slice(bytes, bytes.size() - 50, 50);
    across.insert(across.end(), more.begin(), more.begin() + 50);
    EXPECT_EQ(read_bytes(source, 100), across);
}

// Filled on another thread while the program reads, a record at a time
// with its header read again, it reads the file's bytes.
TEST(HostSource, ReadsTakeTheFileWhileAnotherThreadReadsAhead) {
    SourceReadAhead file(40 * BLOCK + 77);
    const Bytes& bytes = file.bytes;
    HostSource& source = file.source;
    std::atomic<bool> done{false};
    std::thread filler([&] {
        while (!done) {
            file.ahead->fill();
            std::this_thread::yield();
        }
    });
    Bytes read;
    constexpr std::size_t RECORD = 61077;
    for (std::size_t start = 0; start < bytes.size(); start += RECORD) {
        source.move(SEEK_FROM_START, static_cast<std::uint32_t>(start));
        read_bytes(source, 128);
        source.move(SEEK_FROM_START, static_cast<std::uint32_t>(start));
        for (std::size_t taken = 0; taken < RECORD; taken += 20000) {
            const Bytes part = read_bytes(source, std::min<std::size_t>(20000, RECORD - taken));
            read.insert(read.end(), part.begin(), part.end());
        }
    }
    done = true;
    filler.join();
    EXPECT_EQ(read, bytes);
}

TEST(HostSource, AStreamIsNotReadAhead) {
    FilledPipe pipe(counting_bytes(1000));
    DirectoryListings listings;
    HostSource source(pipe.path(), Dash::FILE_NAMED_DASH, HostCharset(true), listings);
    EXPECT_EQ(source.read_ahead(), nullptr);
    EXPECT_EQ(read_bytes(source, 1000), counting_bytes(1000));
}

}  // namespace
