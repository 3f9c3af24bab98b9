// Short runs of one byte value, as the picture decoders' fill codes write
// them: a few wide stores instead of a call per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace display {

// `count` (below 128) bytes of `value` from `to`, in stores of up to eight
// bytes, none of them past the last.
inline void fill_short_run(std::uint8_t* to, std::size_t count, std::uint8_t value) {
    using Eight = std::uint64_t;
    const Eight eight = value * 0x0101010101010101ULL;
    if (count >= sizeof(Eight)) {
        for (std::size_t at = 0; at + sizeof(Eight) < count; at += sizeof(Eight)) {
            std::memcpy(to + at, &eight, sizeof(Eight));
        }
        std::memcpy(to + count - sizeof(Eight), &eight, sizeof(Eight));
        return;
    }
    if (count >= 4) {
        std::memcpy(to, &eight, 4);
        std::memcpy(to + count - 4, &eight, 4);
    } else if (count >= 2) {
        std::memcpy(to, &eight, 2);
        std::memcpy(to + count - 2, &eight, 2);
    } else if (count == 1) {
        *to = value;
    }
}

}  // namespace display
