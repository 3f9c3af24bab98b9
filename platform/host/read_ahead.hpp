// A source file read ahead of the program that reads it, by other threads:
// blocks of the file beyond where the program reads, so that its own reads
// are copies out of memory rather than reads of the host's. What it holds
// was read a little earlier than the program asks for it, as a disk cache
// reads ahead; the bytes it does not hold, those at the end of the file
// included, the program reads from the file itself.
//
// One thread reads through take(); any thread may fill(). The blocks that a
// take() may copy from are never the ones a fill() reads into: a fill takes
// only blocks behind where the program last read, which it reads from there
// on only from the file.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace platform::host {

class ReadAhead {
  public:
    static constexpr std::size_t BLOCK_BYTES = std::size_t{64} << 10;
    static constexpr std::size_t BLOCKS = 16;

    // Reads the file open as `descriptor` through a descriptor of its own,
    // which stays open as long as this does; none when it cannot be had.
    explicit ReadAhead(int descriptor);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // On the reading thread: the bytes held from `position` on, copied into
    // the start of `out`, as many as it holds in a row; what is before
    // `position` is read from the file from now on.
    std::size_t take(std::uint64_t position, std::span<std::uint8_t> out);
    // On any thread: reads the blocks ahead of the program's last read that
    // are not held yet, up to the end of the file or a read that fails.
    // Returns at once while another thread fills.
    void fill();

  private:
    struct Block {
        std::atomic<std::int64_t> number{-1};  // file offset / BLOCK_BYTES; -1 holds none
        std::atomic<std::size_t> length{0};    // less than a block at the end of the file
        std::vector<std::uint8_t> bytes;
    };

    int descriptor_ = -1;
    // The block of the program's last read: blocks before it are read again
    // only from the file, and fill() may reuse them.
    std::atomic<std::int64_t> reading_{0};
    std::mutex filling_;
    std::array<Block, BLOCKS> blocks_;
};

}  // namespace platform::host
