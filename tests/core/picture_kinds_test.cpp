#include <gtest/gtest.h>

#include "core/picture_kinds.hpp"

namespace {

TEST(PictureKinds, PlanarKindsAreTheKindsDecodedIntoPlanes) {
    struct Case {
        std::uint16_t number;
        std::uint16_t signature;
        std::uint16_t height;
        std::uint16_t colours;
    };
    const Case cases[] = {
        {1, 0xC184, 200, 16},
        {3, 0xC184, 350, 16},
        {7, 0xC184, 480, 16},  // not the 640x480 kind with 256 colours
        {10, 0xC185, 200, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const PictureKind& kind = planar_kind(c.number);
        EXPECT_EQ(kind.number, c.number);
        EXPECT_EQ(kind.signature, c.signature);
        EXPECT_EQ(kind.height, c.height);
        EXPECT_EQ(kind.colours, c.colours);
    }
}

// A number of no planar kind (kind 8 is only reported, never decoded) is a
// fault of the program, which stops instead of decoding as some other kind.
TEST(PictureKindsDeathTest, ANumberOfNoPlanarKindStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(planar_kind(8), "");
    EXPECT_DEATH(planar_kind(0xFFFF), "");
}

}  // namespace
