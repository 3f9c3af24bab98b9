/*
 * Repeats write() from the first unwritten byte until the buffer is used up or a write fails, so a
 * short write just leads to another round.
 */
#include "platform/host/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace platform::host {

Written write_all(int descriptor, std::span<const std::uint8_t> bytes) {
    Written written;
    while (written.count < bytes.size()) {
        const ssize_t put =
            ::write(descriptor, bytes.data() + written.count, bytes.size() - written.count);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // errno means something only after a negative result.
            written.error = put < 0 ? errno : ENOSPC;
            break;
        }
        written.count += static_cast<std::size_t>(put);
    }
    return written;
}

}  // namespace platform::host
