// The pixels that four bit planes show in 16-colour addressing, as the
// screen's picture is read back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::sim {

// The pixels of `bytes` byte offsets (a multiple of 16) into `pixels`,
// eight for each offset, bit 7 first: a pixel's value has bit p set where
// its bit is set in plane p and bit p of `enabled` is set.
void planar_pixels(const std::array<const std::uint8_t*, 4>& planes, std::size_t bytes,
                   std::uint8_t enabled, std::uint8_t* pixels);
// The same pixels two a byte, the left one in the high half: four bytes
// for each offset into `packed`.
void planar_packed_pixels(const std::array<const std::uint8_t*, 4>& planes, std::size_t bytes,
                          std::uint8_t enabled, std::uint8_t* packed);

}  // namespace platform::sim
