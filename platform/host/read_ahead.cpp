/*
 * Keeps a ring of file blocks that fill() loads with pread and take() copies from, block n living
 * in slot n % BLOCKS. The two meet in reading_, which take() only ever raises and fill() starts
 * from, and in each block's number, which is stored last to hand the block over. A gap, a short
 * block or a move backwards merely makes take() return less.
 */
#include "platform/host/read_ahead.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::host {

ReadAhead::ReadAhead(int descriptor) : descriptor_(::fcntl(descriptor, F_DUPFD_CLOEXEC, 3)) {}

ReadAhead::~ReadAhead() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::size_t ReadAhead::take(std::uint64_t position, std::span<std::uint8_t> out) {
    const auto first = static_cast<std::int64_t>(position / BLOCK_BYTES);
    // A read that starts in an earlier block gets nothing, since fill() may be overwriting that
    // slot; lowering reading_ would break the promise made to it.
    if (first < reading_.load(std::memory_order_relaxed)) {
        return 0;
    }
    // Published before any copy: fill() reuses only blocks before it.
    reading_.store(first, std::memory_order_release);
    std::size_t taken = 0;
    while (taken < out.size()) {
        const std::uint64_t at = position + taken;
        const auto number = static_cast<std::int64_t>(at / BLOCK_BYTES);
        const Block& block = blocks_[static_cast<std::size_t>(number) % BLOCKS];
        if (block.number.load(std::memory_order_acquire) != number) {
            break;
        }
        const std::size_t offset = at % BLOCK_BYTES;
        const std::size_t length = block.length.load(std::memory_order_relaxed);
        if (offset >= length) {
            break;
        }
        const std::size_t count = std::min(out.size() - taken, length - offset);
        std::memcpy(out.data() + taken, block.bytes.data() + offset, count);
        taken += count;
    }
    return taken;
}

void ReadAhead::fill() {
    const std::unique_lock lock(filling_, std::try_to_lock);
    if (!lock.owns_lock() || descriptor_ < 0) {
        return;
    }
    const std::int64_t from = reading_.load(std::memory_order_acquire);
    // With `from` at 5 this covers blocks 5 to 20, and block 16 goes into slot 0. Before the first
    // take() it starts at block 0.
    for (std::int64_t number = from; number < from + static_cast<std::int64_t>(BLOCKS); ++number) {
        Block& block = blocks_[static_cast<std::size_t>(number) % BLOCKS];
        if (block.number.load(std::memory_order_relaxed) == number) {
            if (block.length.load(std::memory_order_relaxed) < BLOCK_BYTES) {
                return;  // the end of the file, when it was read
            }
            continue;
        }
        // Held, it is a block before `from`, which the program reads from
        // the file now.
        block.bytes.resize(BLOCK_BYTES);
        std::size_t length = 0;
        while (length < BLOCK_BYTES) {
            const ssize_t got = ::pread(
                descriptor_, block.bytes.data() + length, BLOCK_BYTES - length,
                static_cast<off_t>(static_cast<std::uint64_t>(number) * BLOCK_BYTES + length));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                // The slot still bears its old number over changed bytes, which does no harm: that
                // number is below `from`, and take() no longer looks for it.
                return;  // left to the program's own read, which meets the failure
            }
            if (got == 0) {
                break;
            }
            length += static_cast<std::size_t>(got);
        }
        // The length goes first: the release store of the number, paired with the acquire load in
        // take(), makes both bytes and length visible there.
        block.length.store(length, std::memory_order_relaxed);
        block.number.store(number, std::memory_order_release);
        if (length < BLOCK_BYTES) {
            return;
        }
    }
}

}  // namespace platform::host
