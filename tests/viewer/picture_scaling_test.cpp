/*
 * Checks how a picture is scaled into a window, using pictures one line high so that a result
 * reads as a short list of grey levels. grey_columns builds the source, scaled_into_window draws
 * it, and line_of brings the result back to one number a pixel. The last two tests check the
 * placing of areas and the zoom steps without pixels.
 */
#include "viewer/picture_scaling.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using viewer::Area;
using viewer::RgbImage;

// A picture one line high whose columns are grey levels 10, 20, 30, ...
RgbImage grey_columns(int width) {
    RgbImage picture{width, 1, {}};
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
            // Three equal bytes make a grey. The level fits a byte up to 25 columns (250); a 26th
            // would wrap to 4.
            picture.pixels.push_back(static_cast<std::uint8_t>(10 * (x + 1)));
        }
    }
    return picture;
}

std::vector<int> line_of(const RgbImage& image) {
    std::vector<int> line;
    line.reserve(static_cast<std::size_t>(image.width));
    for (int x = 0; x < image.width; ++x) {
        line.push_back(image.pixels[static_cast<std::size_t>(x) * 3]);
    }
    return line;
}

// The expected columns are those under the middle of each screen column: with 5 shown as 8, x = 3
// has its middle at 3.5 * 5 / 8 = 2.19, which is the third column, 30.
TEST(PictureScaling, ColumnsShownLargerAreWholeBlocksSpreadEvenly) {
    struct ScaleCase {
        int columns;
        int width;
        std::vector<int> expected;
    };
    const ScaleCase cases[] = {
        // Whole numbers: equal blocks.
        {2, 6, {10, 10, 10, 20, 20, 20}},
        // 1.6: blocks of 1 and 2, every column there, none blurred.
        {5, 8, {10, 10, 20, 30, 30, 40, 50, 50}},
        // 1.25
        {4, 5, {10, 20, 30, 30, 40}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.width);
        const RgbImage out =
            viewer::scaled_into_window(grey_columns(c.columns), {0, 0, c.width, 1}, c.width, 1);
        EXPECT_EQ(line_of(out), c.expected);
    }
}

TEST(PictureScaling, ColumnsShownSmallerCountByTheirShare) {
    // Four columns in three screen columns: each covers 4/3 of a column.
    const RgbImage out = viewer::scaled_into_window(grey_columns(4), {0, 0, 3, 1}, 3, 1);
    // (3*10 + 1*20) / 4, (2*20 + 2*30) / 4, (1*30 + 3*40) / 4, rounded.
    EXPECT_EQ(line_of(out), (std::vector<int>{13, 25, 38}));
}

TEST(PictureScaling, OnlyWhatFallsInsideTheWindowIsDrawnTheRestIsBlack) {
    // Four columns twice as wide, from x = -2 in a window 6 wide.
    const RgbImage out = viewer::scaled_into_window(grey_columns(4), {-2, 0, 8, 1}, 10, 1);
    // The area covers x = -2 to 5, so column 10 falls left of the window and x = 6 to 9 stay
    // black.
    EXPECT_EQ(line_of(out), (std::vector<int>{20, 20, 30, 30, 40, 40, 0, 0, 0, 0}));
}

TEST(PictureScaling, AreasKeepTheFourToThreeShapeInTheMiddle) {
    const Area wide = viewer::fitted_area(1366, 768);
    EXPECT_EQ(wide.x, 171);
    EXPECT_EQ(wide.width, 1024);
    EXPECT_EQ(wide.height, 768);
    // Here the width limits: 500 * 3 / 4 = 375 lines, and half of the 25 left over is rounded down
    // to 12.
    const Area tall = viewer::fitted_area(500, 400);
    EXPECT_EQ(tall.y, 12);
    EXPECT_EQ(tall.height, 375);
    const Area zoomed = viewer::centred_area(640, 480, 1280);
    EXPECT_EQ(zoomed.x, -320);
    EXPECT_EQ(zoomed.y, -240);
}

TEST(PictureScaling, ZoomGoesThroughItsLevels) {
    EXPECT_DOUBLE_EQ(viewer::zoom_in(1), 1.5);
    // From 1.6, which is no level itself, a step goes to the next level on that side; at 0.25 and
    // 8 it stays put.
    EXPECT_DOUBLE_EQ(viewer::zoom_in(1.6), 2);
    EXPECT_DOUBLE_EQ(viewer::zoom_out(1.6), 1.5);
    EXPECT_DOUBLE_EQ(viewer::zoom_out(0.25), 0.25);
    EXPECT_DOUBLE_EQ(viewer::zoom_in(8), 8);
}

}  // namespace
