#include "platform/sim/pc/planar_pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Every pixel of every offset, as the bits of the four planes give it: bit
// 7 of an offset's byte is its first pixel, plane p gives bit p, and a plane
// the enable mask leaves out gives none.
TEST(PlanarPixels, EachPixelTakesItsBitFromEveryEnabledPlane) {
    constexpr std::size_t BYTES = 28000;
    std::array<std::vector<std::uint8_t>, 4> planes;
    std::uint32_t seed = 12345;
    for (std::size_t p = 0; p < planes.size(); ++p) {
        planes[p].resize(BYTES);
        for (std::size_t at = 0; at < BYTES; ++at) {
            seed = seed * 1103515245 + 12345;
            planes[p][at] = static_cast<std::uint8_t>(seed >> 16);
        }
        // One plane's single bits walk across the first offsets.
        planes[p][p] = static_cast<std::uint8_t>(0x80 >> p);
    }
    for (const int enabled : {0x0F, 0x00, 0x01, 0x02, 0x04, 0x08, 0x05, 0x0A, 0x07}) {
        SCOPED_TRACE(enabled);
        std::vector<std::uint8_t> pixels(BYTES * 8, 0xEE);
        platform::sim::planar_pixels(
            {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()}, BYTES,
            static_cast<std::uint8_t>(enabled), pixels.data());
        std::size_t wrong = 0;
        for (std::size_t at = 0; at < BYTES; ++at) {
            for (std::size_t k = 0; k < 8; ++k) {
                std::uint8_t wanted = 0;
                for (std::size_t p = 0; p < planes.size(); ++p) {
                    wanted |= static_cast<std::uint8_t>(((planes[p][at] >> (7 - k)) & 1U) << p);
                }
                wanted &= static_cast<std::uint8_t>(enabled);
                if (pixels[at * 8 + k] != wanted && wrong++ < 5) {
                    ADD_FAILURE() << "offset " << at << " pixel " << k;
                }
            }
        }
        EXPECT_EQ(wrong, 0U);
    }
}

}  // namespace
