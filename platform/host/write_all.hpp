// The whole of a buffer written to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::host {

// How far the writing of a buffer came.
struct Written {
    std::size_t count = 0;  // bytes written
    int error = 0;          // errno of the write that stopped short; 0 when all went
};

// Writes all of `bytes` to `descriptor`, going on after a signal. A write
// that takes no byte at all stops it as a full disk does (ENOSPC).
Written write_all(int descriptor, std::span<const std::uint8_t> bytes);

}  // namespace platform::host
