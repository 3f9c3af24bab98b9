#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/pc/screen_colours.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"
#include "viewer/png_file.hpp"
#include "viewer/viewer_options.hpp"

namespace {

using platform::sim::Rgb6;
using platform::sim::ScreenImage;

ScreenImage test_screen(int width, int height, std::size_t colours) {
    ScreenImage screen;
    screen.width = width;
    screen.height = height;
    for (int i = 0; i < width * height; ++i) {
        screen.pixels.push_back(static_cast<std::uint8_t>((i * 7 + i / width) % colours));
    }
    for (std::size_t i = 0; i < colours; ++i) {
        const auto v = static_cast<std::uint8_t>(i % 64);
        screen.colours.push_back({v, static_cast<std::uint8_t>(63 - v), 0x2A});
    }
    return screen;
}

TEST(PngFile, SixBitValuesScaleByRounding) {
    const std::pair<int, int> values[] = {{0, 0},      {1, 4},    {0x15, 85},
                                          {0x2A, 170}, {62, 251}, {63, 255}};
    for (const auto& [six_bit, eight_bit] : values) {
        EXPECT_EQ(platform::sim::dac_to_8bit(static_cast<std::uint8_t>(six_bit)), eight_bit) << six_bit;
    }
}

TEST(PngFile, WritesIndexedPixelsPaletteAndTheAspectOfAFourByThreeScreen) {
    struct SizeCase {
        int width;
        int height;
        std::size_t colours;
        std::uint32_t across;  // pixels per unit, as reduced
        std::uint32_t down;
    };
    // A pixel of a W x H picture on a 4:3 screen is 4/W wide and 3/H high.
    const SizeCase cases[] = {
        {640, 200, 16, 12, 5},
        {640, 350, 16, 48, 35},
        {640, 480, 256, 1, 1},
        {320, 200, 256, 6, 5},
    };
    fixture::TempFolder folder;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScreenImage screen = test_screen(c.width, c.height, c.colours);
        const auto path = folder.path() / "picture.png";
        ASSERT_EQ(viewer::write_png(screen, path, true), "");
        const fixture::PngPicture png = fixture::read_png(path);
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_EQ(png.colour_type, 3);  // palette
        EXPECT_EQ(png.pixels, screen.pixels);
        ASSERT_EQ(png.palette.size(), c.colours);
        for (std::size_t i = 0; i < c.colours; ++i) {
            const Rgb6& colour = screen.colours[i];
            EXPECT_EQ(png.palette[i],
                      (std::array<std::uint8_t, 3>{platform::sim::dac_to_8bit(colour.red),
                                                   platform::sim::dac_to_8bit(colour.green),
                                                   platform::sim::dac_to_8bit(colour.blue)}));
        }
        EXPECT_EQ(png.pixels_per_unit_x, c.across);
        EXPECT_EQ(png.pixels_per_unit_y, c.down);
    }
}

TEST(PngFile, AnExistingFileIsOnlyOverwrittenWhenAsked) {
    fixture::TempFolder folder;
    folder.write("01.png", {1, 2, 3});
    const ScreenImage screen = test_screen(320, 200, 256);
    EXPECT_EQ(viewer::write_png(screen, folder.path() / "01.png", false),
              "exists (give --force to overwrite it)");
    EXPECT_EQ(folder.read("01.png"), (fixture::Bytes{1, 2, 3}));
    EXPECT_EQ(viewer::write_png(screen, folder.path() / "01.png", true), "");
    EXPECT_EQ(fixture::read_png(folder.path() / "01.png").width, 320);
    EXPECT_NE(viewer::write_png(screen, folder.path() / "missing" / "01.png", false), "");
}

TEST(ViewerOptions, ParsesTheCommandLine) {
    struct OptionCase {
        std::vector<std::string> arguments;
        std::string error;
        platform::sim::PcProfile profile;
        bool force;
        std::string png;
        std::vector<std::string> rest;
    };
    using platform::sim::PcProfile;
    const OptionCase cases[] = {
        {{"film.cap"}, "", PcProfile::ATI, false, "", {"film.cap"}},
        {{"--hardware", "vga", "--png", "out", "--force", "film.cap", "x"},
         "",
         PcProfile::VGA,
         true,
         "out",
         {"film.cap", "x"}},
        {{"--", "--png"}, "", PcProfile::ATI, false, "", {"--png"}},
        {{}, "", PcProfile::ATI, false, "", {}},
        {{"--hardware", "mono", "f"},
         "unknown hardware 'mono' (choose vga, ega, ati, genoa, hires, cga)",
         PcProfile::ATI,
         false,
         "",
         {}},
        {{"--hardware"}, "option --hardware needs a value", PcProfile::ATI, false, "", {}},
        {{"--png"}, "option --png needs a value", PcProfile::ATI, false, "", {}},
        {{"--colour", "f"}, "unknown option '--colour'", PcProfile::ATI, false, "", {}},
        {{"--force", "f"}, "--force only goes with --png", PcProfile::ATI, true, "", {"f"}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const viewer::ParsedOptions parsed = viewer::parse_viewer_options(c.arguments);
        EXPECT_EQ(parsed.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(parsed.options.profile, c.profile);
            EXPECT_EQ(parsed.options.png_folder.value_or(""), c.png);
            EXPECT_EQ(parsed.options.force, c.force);
            EXPECT_EQ(parsed.options.arguments, c.rest);
        }
    }
    EXPECT_TRUE(viewer::parse_viewer_options({"--help", "--bogus"}).options.help);
}

}  // namespace
