/*
 * Checks the PNG files made from simulated PC screens, and the command line options of the program
 * that writes them. Most tests build a screen with test_screen, write it with write_png into a
 * temporary folder and read it back with read_png to compare pixels, palette, pixel aspect and
 * text chunks. Two others call PngEncoder directly and look at the bytes: one compares planar
 * input with plain pixels, the other weighs the compressed size against zlib's. write_png reports
 * through a string that is empty on success, so the tests compare it with "" before they open the
 * file.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "apps/reelview_options.hpp"
#include "fixtures/picture_encoder.hpp"
#include "platform/sim/pc/screen_colours.hpp"
#include "platform/sim/pc/square_pixels.hpp"
#include "platform/sim/pc/vga.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"
#include "viewer/png_file.hpp"

namespace {

using platform::sim::ScreenImage;
using platform::sim::ScreenReading;

// Makes a screen whose pixels and palette can be worked out from the index alone. The number of
// colours must be from 1 to 256: it divides the pixel value, and the result has to fit a byte.
ScreenImage test_screen(int width, int height, std::size_t colours) {
    ScreenImage screen;
    screen.width = width;
    screen.height = height;
    for (int i = 0; i < width * height; ++i) {
        // The row number i / width is added so that neighbouring lines differ. At 640 pixels and
        // 16 colours, 640 * 7 = 4480 is a multiple of 16, so without it the lines would be
        // identical and a line taken from the wrong place would go unnoticed.
        screen.pixels.push_back(static_cast<std::uint8_t>((i * 7 + i / width) % colours));
    }
    for (std::size_t i = 0; i < colours; ++i) {
        // DAC levels have six bits, so with 256 colours the entries repeat every 64. Red rises
        // while green falls, which shows up a swap of the two.
        const auto v = static_cast<std::uint8_t>(i % 64);
        screen.colours.push_back({v, static_cast<std::uint8_t>(63 - v), 0x2A});
    }
    return screen;
}

TEST(PngFile, SixBitValuesScaleByRounding) {
    // 0x15 and 0x2A are one and two thirds of 63 and come out exactly, as 85 and 170. 62 gives
    // 250.95 and needs the rounding to reach 251.
    const std::pair<int, int> values[] = {{0, 0},      {1, 4},    {0x15, 85},
                                          {0x2A, 170}, {62, 251}, {63, 255}};
    for (const auto& [six_bit, eight_bit] : values) {
        EXPECT_EQ(platform::sim::dac_to_8bit(static_cast<std::uint8_t>(six_bit)), eight_bit)
            << six_bit;
    }
}

// The 8-bit PNG level of each 6-bit DAC level, round(v * 255 / 63).
constexpr std::array<std::uint8_t, 64> EIGHT_BIT_LEVEL = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  45,  49,  53,  57,  61,
    65,  69,  73,  77,  81,  85,  89,  93,  97,  101, 105, 109, 113, 117, 121, 125,
    130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,
    194, 198, 202, 206, 210, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255,
};

// The expected aspect is width / 4 to height / 3, that is 3 * width to 4 * height, reduced. For
// 640x350 this is 1920 to 1400, or 48 to 35.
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
        // Packed thirty-two pixels at a time, then by twos, then the odd one.
        {13, 3, 16, 13, 4},
        {77, 3, 16, 77, 4},
    };
    fixture::TempFolder folder;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScreenImage screen = test_screen(c.width, c.height, c.colours);
        const auto path = folder.path() / "picture.png";
        // Overwriting has to be allowed, because every size is written to the same path in the one
        // folder.
        ASSERT_EQ(
            viewer::write_png(ScreenReading(screen), {}, viewer::PixelShape::NATIVE, path, true),
            "");
        const fixture::PngPicture png = fixture::read_png(path);
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_EQ(png.colour_type, 3);  // palette
        // libpng's packing: 16 colours take 4 bits a pixel, read back as a
        // byte each.
        EXPECT_EQ(png.bit_depth, c.colours == 16 ? 4 : 8);
        // Pixels are palette indexes on both sides, so they compare directly, whatever the packing
        // in the file. A width of 77 at 4 bits is two runs of 32, six pairs and one odd pixel that
        // fills half a byte.
        EXPECT_EQ(png.pixels, screen.pixels);
        ASSERT_EQ(png.palette.size(), c.colours);
        // test_screen's entry i is {v, 63 - v, 0x2A} with v = i % 64.
        for (std::size_t i = 0; i < c.colours; ++i) {
            const std::size_t v = i % 64;
            // The level is looked up in the table rather than computed with dac_to_8bit, so an
            // error in that function can't hide here. Level 11 tells rounding from repeating the
            // top bits: 44.52 becomes 45, where bit repetition would give 44.
            EXPECT_EQ(png.palette[i], (std::array<std::uint8_t, 3>{EIGHT_BIT_LEVEL[v],
                                                                   EIGHT_BIT_LEVEL[63 - v], 170}))
                << i;
        }
        EXPECT_EQ(png.pixels_per_unit_x, c.across);
        EXPECT_EQ(png.pixels_per_unit_y, c.down);
    }
}

TEST(PngFile, TextChunksTellWhereThePictureComesFrom) {
    // The values land in the text chunks in this order, with picture number and count joined as "2
    // of 120". The mode text comes from the screen itself.
    const viewer::PngProvenance told{"reelview 1.0.0", "FILM.CAP", 2, 120, 68480, "ati"};
    const ScreenImage screen = test_screen(640, 350, 16);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Software", "reelview 1.0.0"},
        {"Capture file", "FILM.CAP"},
        {"Picture", "2 of 120"},
        {"Record offset", "68480"},
        {"Hardware", "ati (simulated PC)"},
        {"Picture mode", "640x350 16 colours"},
    };
    fixture::TempFolder folder;
    const auto path = folder.path() / "02.png";
    ASSERT_EQ(
        viewer::write_png(ScreenReading(screen), told, viewer::PixelShape::NATIVE, path, false),
        "");
    const fixture::PngPicture png = fixture::read_png(path);
    // Stops the test on a different count, since the loop indexes both lists. The comparison by
    // index also fixes the order of the chunks.
    ASSERT_EQ(png.texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(png.texts[i].keyword, expected[i].first);
        EXPECT_EQ(png.texts[i].text, expected[i].second);
        EXPECT_FALSE(png.texts[i].international);
    }
    EXPECT_EQ(png.pixels, screen.pixels);
}

TEST(PngFile, FileNamesOutsideAsciiKeepTheirCharacters) {
    // The second name is valid UTF-8. The third isn't: 0xC9 opens a two-byte sequence, but the T
    // after it can't continue one, so the name has to pass through as raw bytes.
    const struct NameCase {
        std::string name;
        bool international;  // UTF-8 goes in iTXt, other bytes in tEXt as they are
    } cases[] = {{"PHOTO.CAP", false}, {"\xC3\x89T\xC3\x89.CAP", true}, {"\xC9T\xC9.CAP", false}};
    fixture::TempFolder folder;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const viewer::PngProvenance told{"reelview 1.0.0", c.name, 1, 1, 0, "vga"};
        const auto path = folder.path() / "01.png";
        ASSERT_EQ(viewer::write_png(ScreenReading(test_screen(320, 200, 256)), told,
                                    viewer::PixelShape::NATIVE, path, true),
                  "");
        const fixture::PngPicture png = fixture::read_png(path);
        ASSERT_EQ(png.error, "");
        // A picture with native pixels has six texts, and the capture file name is the second,
        // hence index 1 below.
        ASSERT_EQ(png.texts.size(), 6U);
        EXPECT_EQ(png.texts[1].text, c.name);
        EXPECT_EQ(png.texts[1].international, c.international);
    }
}

TEST(PngFile, SquarePixelsRepeatTheNearestLine) {
    struct ShapeCase {
        int width;
        int height;
        int square_height;
    };
    // The width stays and the height becomes three quarters of it: 640 gives 480 and 320 gives
    // 240. At 640x480 nothing needs repeating, so the lines must come through unchanged.
    const ShapeCase cases[] = {{640, 200, 480}, {640, 350, 480}, {640, 480, 480}, {320, 200, 240}};
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScreenImage screen = test_screen(c.width, c.height, 16);
        const ScreenImage square = platform::sim::square_pixels(screen);
        ASSERT_EQ(square.width, c.width);
        ASSERT_EQ(square.height, c.square_height);
        EXPECT_EQ(square.colours.size(), screen.colours.size());
        int from_before = -1;
        for (int y = 0; y < square.height; ++y) {
            // The line whose middle lies nearest to the middle of line y.
            const double middle = (y + 0.5) * c.height / c.square_height;
            const int from = static_cast<int>(middle);
            ASSERT_TRUE(std::equal(square.pixels.begin() + y * c.width,
                                   square.pixels.begin() + (y + 1) * c.width,
                                   screen.pixels.begin() + from * c.width))
                << y;
            // No line is left out, none comes twice apart.
            EXPECT_TRUE(from == from_before || from == from_before + 1) << y;
            from_before = from;
        }
        // Together with the steps of 0 or 1, ending on the last line proves that no source line
        // was dropped.
        EXPECT_EQ(from_before, c.height - 1);
    }
    // Written square: pHYs says so, and the text chunks say what was done.
    fixture::TempFolder folder;
    const auto path = folder.path() / "01.png";
    // The provenance is empty here, yet the mode and shape texts checked below must still be
    // there: they describe the picture, not where it came from.
    ASSERT_EQ(viewer::write_png(ScreenReading(test_screen(640, 350, 16)), {},
                                viewer::PixelShape::SQUARE, path, false),
              "");
    const fixture::PngPicture png = fixture::read_png(path);
    EXPECT_EQ(png.height, 480);
    EXPECT_EQ(png.bit_depth, 4);
    EXPECT_EQ(png.pixels_per_unit_x, png.pixels_per_unit_y);
    // The mode text keeps the 350 lines of the screen although the file has 480.
    EXPECT_EQ(png.text("Picture mode"), "640x350 16 colours");
    EXPECT_EQ(png.text("Pixel shape"), "square: lines repeated from 350 to 480");
}

// Encodes the same VGA contents twice, once from a planar reading and once from one byte a pixel,
// and expects identical files. Both shapes are covered, as are plane enable values that hide
// planes: 0x06 leaves out planes 0 and 3, 0x0B leaves out plane 2.
TEST(PngFile, APlanarScreenMakesTheFileOfItsPixels) {
    struct Case {
        std::uint8_t mode;
        std::uint8_t plane_enable;
        viewer::PixelShape shape;
    };
    const Case cases[] = {
        {0x0E, 0x0F, viewer::PixelShape::NATIVE}, {0x10, 0x0F, viewer::PixelShape::NATIVE},
        {0x12, 0x0F, viewer::PixelShape::NATIVE}, {0x10, 0x06, viewer::PixelShape::NATIVE},
        {0x0E, 0x0F, viewer::PixelShape::SQUARE}, {0x10, 0x0B, viewer::PixelShape::SQUARE},
    };
    const viewer::PngProvenance told{"reelview 1.0.0", "FILM.CAP", 1, 1, 0, "vga"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.plane_enable));
        platform::sim::Vga vga;
        ASSERT_TRUE(vga.set_mode(c.mode));
        // Each plane its own pattern, through the map mask (sequencer 2).
        std::vector<std::uint8_t> bytes(0x10000);
        for (std::uint8_t plane = 0; plane < 4; ++plane) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                // i / 80 is the row, as 640 pixels at eight to a byte take 80 bytes. The factors
                // differ from plane to plane, so swapped planes would change the picture.
                bytes[i] = static_cast<std::uint8_t>(i * (2 * plane + 3) + i / 80 * (plane + 1));
            }
            vga.port_out(0x3C4, 0x02);
            // One mask bit at a time lets the write reach a single plane. With more bits set, a
            // later pattern would overwrite an earlier one.
            vga.port_out(0x3C5, static_cast<std::uint8_t>(1U << plane));
            vga.write_window(0, bytes);
        }
        (void)vga.port_in(0x3DA);
        vga.port_out(0x3C0, 0x12);  // plane enable
        vga.port_out(0x3C0, c.plane_enable);
        const ScreenReading planar = vga.screen_reading();
        // If the reading weren't planar, both encoders would get plain pixels and the comparison
        // would prove nothing.
        ASSERT_TRUE(planar.planar());
        // Each input has its own new encoder, so neither result can depend on an earlier picture.
        viewer::PngEncoder from_planes;
        viewer::PngEncoder from_pixels;
        EXPECT_EQ(from_planes.encode(planar, told, c.shape),
                  from_pixels.encode(ScreenReading(vga.screen()), told, c.shape));
    }
}

// The image data of a PNG file: its IDAT chunks joined.
std::vector<std::uint8_t> image_data_of(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> data;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, so 12 bytes is the smallest one. The file must be well formed, as the
    // lengths are taken at their word and the checksums aren't compared.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = static_cast<std::uint32_t>(file[at]) << 24 |
                                     static_cast<std::uint32_t>(file[at + 1]) << 16 |
                                     static_cast<std::uint32_t>(file[at + 2]) << 8 | file[at + 3];
        if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       file.begin() + static_cast<std::ptrdiff_t>(at + 8), "IDAT")) {
            data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        // The length counts the data alone. The header chunk with its 13 bytes takes 25, so the
        // next one starts at 8 + 25 = 33.
        at += 12 + length;
    }
    return data;
}

TEST(PngFile, PicturesComeNoLargerThanLibpngsOwnCompressionMakesThem) {
    struct KindCase {
        int width;
        int height;
        int colours;
        std::uint32_t seed;
    };
    // The kinds a VGA shows, each with a picture like those of its captures.
    const KindCase cases[] = {
        {640, 200, 16, 1},  {640, 350, 16, 3},    {640, 480, 16, 7},
        {320, 200, 256, 4}, {640, 480, 256, 100},
    };
    const viewer::PngProvenance told{"reelview 1.0.0", "FILM.CAP", 1, 1, 0, "vga"};
    // One encoder serves all the pictures, so changes of size and colour depth between calls are
    // exercised too.
    viewer::PngEncoder encoder;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.colours));
        ScreenImage screen = test_screen(c.width, c.height, static_cast<std::size_t>(c.colours));
        // test_screen supplies the size and palette; its regular pattern is replaced, since it
        // would say little about how real pictures compress.
        screen.pixels = fixture::sample_image(c.width, c.height, c.colours, c.seed).pixels;
        const std::vector<std::uint8_t> compressed =
            image_data_of(encoder.encode(ScreenReading(screen), told, viewer::PixelShape::NATIVE));
        // The rows it holds, deflated as libpng does by default: zlib at
        // its default level, a 32 KB window.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(c.height) *
                                       (1 + (c.colours == 16 ? (c.width + 1) / 2 : c.width)));
        uLongf rows_size = rows.size();
        // rows_size goes in as the room available and comes back as the bytes written. Data that
        // is too long fails the call, and data that is too short fails the check after it.
        ASSERT_EQ(uncompress(rows.data(), &rows_size, compressed.data(), compressed.size()), Z_OK);
        ASSERT_EQ(rows_size, rows.size());
        // compressBound gives zlib's worst case, so compress2 can't run out of room.
        std::vector<std::uint8_t> by_zlib(compressBound(rows.size()));
        uLongf zlib_size = by_zlib.size();
        ASSERT_EQ(
            compress2(by_zlib.data(), &zlib_size, rows.data(), rows.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
        // Both sizes are for the same filtered rows, so this compares the compression alone and
        // not the choice of filters.
        EXPECT_LE(compressed.size(), zlib_size);
    }
}

TEST(PngFile, AnExistingFileIsOnlyOverwrittenWhenAsked) {
    fixture::TempFolder folder;
    folder.write("01.png", {1, 2, 3});
    const ScreenImage screen = test_screen(320, 200, 256);
    EXPECT_EQ(viewer::write_png(ScreenReading(screen), {}, viewer::PixelShape::NATIVE,
                                folder.path() / "01.png", false),
              "exists (give --force to overwrite it)");
    // The refusal must leave the old bytes as they were, not an emptied or half-written file.
    EXPECT_EQ(folder.read("01.png"), (fixture::Bytes{1, 2, 3}));
    EXPECT_EQ(viewer::write_png(ScreenReading(screen), {}, viewer::PixelShape::NATIVE,
                                folder.path() / "01.png", true),
              "");
    EXPECT_EQ(fixture::read_png(folder.path() / "01.png").width, 320);
    // The folder doesn't exist and isn't created. The message isn't pinned, just that there is
    // one.
    EXPECT_NE(viewer::write_png(ScreenReading(screen), {}, viewer::PixelShape::NATIVE,
                                folder.path() / "missing" / "01.png", false),
              "");
}

// Rows with an error are compared by their message alone; their other columns aren't looked at.
TEST(Options, ParsesTheCommandLine) {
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
        {{"--force", "f"},
         "--force only goes with --png or --contact-sheet",
         PcProfile::ATI,
         true,
         "",
         {"f"}},
        {{"--square-pixels", "f"},
         "--square-pixels only goes with --png",
         PcProfile::ATI,
         false,
         "",
         {"f"}},
        {{"-j", "4", "f"},
         "--jobs only goes with --png or --contact-sheet",
         PcProfile::ATI,
         false,
         "",
         {"f"}},
        {{"--png", "out", "--jobs", "0", "f"},
         "--jobs takes a number from 1 to 64, not '0'",
         PcProfile::ATI,
         false,
         "out",
         {}},
        {{"--png", "out", "--jobs=65", "f"},
         "--jobs takes a number from 1 to 64, not '65'",
         PcProfile::ATI,
         false,
         "out",
         {}},
        {{"--png", "out", "-j", "two", "f"},
         "--jobs takes a number from 1 to 64, not 'two'",
         PcProfile::ATI,
         false,
         "out",
         {}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const reelview::ParsedOptions parsed = reelview::parse_options(c.arguments);
        EXPECT_EQ(parsed.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(parsed.options.profile, c.profile);
            // An absent --png and an empty folder name both compare as "" here.
            EXPECT_EQ(parsed.options.png_folder.value_or(""), c.png);
            EXPECT_EQ(parsed.options.force, c.force);
            EXPECT_EQ(parsed.options.arguments, c.rest);
        }
    }
    // Help is set even with an unknown option after it, so a user who asks for help gets it.
    EXPECT_TRUE(reelview::parse_options({"--help", "--bogus"}).options.help);
    // Covers the joined forms --png=out and -j3, and options that come after a file name.
    const reelview::Options png =
        reelview::parse_options({"film.cap", "--png=out", "--square-pixels", "-j3"}).options;
    EXPECT_TRUE(png.square_pixels);
    EXPECT_EQ(png.jobs, 3U);
    // Without --jobs the count is 0, a value the option itself refuses, so it can stand for "not
    // given".
    EXPECT_EQ(reelview::parse_options({"--png", "out", "film.cap"}).options.jobs, 0U);
}

}  // namespace
