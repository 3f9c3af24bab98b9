// reelview --contact-sheet: the layout of a small capture's sheet against a
// kept PNG file, indexed and RGB sheets, the grid's options, refused
// pictures, the sheet written a row of cells at a time, a full disk and a
// signal, and mistakes on the command line.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/small_disk.hpp"

namespace {

using fixture::Bytes;
using fixture::Image;
using fixture::TempFolder;
using Colour = std::array<std::uint8_t, 3>;

constexpr int PALETTE_TYPE = 3;  // PNG colour types
constexpr int RGB_TYPE = 2;
const std::string HARDWARE_MESSAGE =
    "Cannot display this picture with your\r\ngraphics hardware.\r\n\n";

// A picture whose left half is colour `left` and right half `right`.
Image halves(int width, int height, std::uint8_t left, std::uint8_t right) {
    Image image{width, height, Bytes(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels[static_cast<std::size_t>(y) * width + x] = x < width / 2 ? left : right;
        }
    }
    return image;
}

Bytes planar(std::uint16_t mode, const Image& image) {
    fixture::PlanarRecordFields fields;
    fields.mode = mode;
    fields.colour_table_present = 1;
    for (std::size_t i = 0; i < 48; ++i) {
        fields.colour_table[i] = static_cast<std::uint8_t>((i * 11) % 64);
    }
    return fixture::planar_record(fields,
                                  fixture::encode_plane_runs(fixture::stored_planes(mode, image)));
}

Bytes chained(const Image& image) {
    Bytes block(768);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>((i * 5 + i / 256 * 21) % 64);
    }
    return fixture::record_320x200x256(block, fixture::encode_plane_runs(image.pixels));
}

// Three pictures of a few plain colours each: 640x350, 640x480, 320x200.
Bytes plain_capture() {
    return fixture::capture_file({planar(3, halves(640, 350, 4, 14)),
                                  planar(7, halves(640, 480, 3, 4)),
                                  chained(halves(320, 200, 5, 9))});
}

fixture::ProcessResult reelview(const std::vector<std::string>& arguments,
                                const TempFolder& folder) {
    return fixture::run_program("reelview", arguments, {folder.path()});
}

// The colour of every pixel of `png`, indexed or RGB.
std::vector<Colour> colours_of(const fixture::PngPicture& png) {
    std::vector<Colour> colours;
    const std::size_t count = static_cast<std::size_t>(png.width) * png.height;
    for (std::size_t i = 0; i < count; ++i) {
        if (png.colour_type == PALETTE_TYPE) {
            colours.push_back(png.palette.at(png.pixels[i]));
        } else {
            colours.push_back({png.pixels[3 * i], png.pixels[3 * i + 1], png.pixels[3 * i + 2]});
        }
    }
    return colours;
}

// The entries of `folder`.
std::ptrdiff_t entries(const TempFolder& folder) {
    return std::distance(std::filesystem::directory_iterator(folder.path()),
                         std::filesystem::directory_iterator());
}

// Runs `command` in `folder` with sh, which writes the status it tells of
// into status.txt; gives that file's text.
std::string status_of(const TempFolder& folder, const std::string& command) {
    const std::string line = "cd '" + folder.path().string() + "' && " + command;
    EXPECT_EQ(std::system(line.c_str()), 0) << command;
    const Bytes status = folder.read("status.txt");
    return {status.begin(), status.end()};
}

Colour colour_at(const fixture::PngPicture& png, int x, int y) {
    return colours_of(png).at(static_cast<std::size_t>(y) * png.width + x);
}

TEST(ReelviewSheet, LaysOutASmallCaptureAsTheKeptSheet) {
    TempFolder folder;
    folder.write("film.cap", plain_capture());
    const auto result = reelview({"--hardware", "vga", "--contact-sheet", "sheet.png", "--columns",
                                  "2", "--thumb-width", "64", "film.cap"},
                                 folder);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    const fixture::PngPicture sheet = fixture::read_png(folder.path() / "sheet.png");
    ASSERT_EQ(sheet.error, "");
    const fixture::PngPicture kept = fixture::read_png(std::filesystem::path(REEL_TEST_SOURCE_DIR) /
                                                       "e2e/golden/contact_sheet.png");
    ASSERT_EQ(kept.error, "");
    // Two columns of cells 64 wide, each a 64x48 picture over a 14-pixel
    // label, 4 pixels apart and from the edges; the third picture alone on
    // the second row.
    EXPECT_EQ(sheet.width, 4 + 2 * (64 + 4));
    EXPECT_EQ(sheet.height, 4 + 2 * (48 + 14 + 4));
    EXPECT_EQ(sheet.colour_type, PALETTE_TYPE);
    EXPECT_TRUE(colours_of(sheet) == colours_of(kept));
    // The halves of each picture, where the kept file has them.
    // The halves of the second and third pictures, each one colour.
    for (const auto& [left, top] : {std::pair{72, 4}, std::pair{4, 70}}) {
        EXPECT_EQ(colour_at(sheet, left, top), colour_at(sheet, left + 31, top + 47));
        EXPECT_EQ(colour_at(sheet, left + 32, top), colour_at(sheet, left + 63, top + 47));
        EXPECT_NE(colour_at(sheet, left + 31, top), colour_at(sheet, left + 32, top));
        EXPECT_NE(colour_at(sheet, left, top), (Colour{0, 0, 0}));
    }
    EXPECT_EQ(colour_at(sheet, 72 + 10, 70 + 10), (Colour{0, 0, 0}));  // no fourth cell
}

TEST(ReelviewSheet, IsIndexedWhereTheColoursFitAndRgbOtherwise) {
    TempFolder folder;
    folder.write("plain.cap", plain_capture());
    folder.write("noise.cap",
                 fixture::capture_file({chained(fixture::sample_image(320, 200, 256, 4))}));
    const auto plain = reelview({"--contact-sheet", "plain.png", "plain.cap"}, folder);
    const auto noise = reelview({"--contact-sheet", "noise.png", "noise.cap"}, folder);
    EXPECT_EQ(plain.exit_code, 0);
    EXPECT_EQ(noise.exit_code, 0);
    const fixture::PngPicture indexed = fixture::read_png(folder.path() / "plain.png");
    const fixture::PngPicture rgb = fixture::read_png(folder.path() / "noise.png");
    EXPECT_EQ(indexed.colour_type, PALETTE_TYPE);
    EXPECT_LE(indexed.palette.size(), 256U);
    EXPECT_EQ(rgb.colour_type, RGB_TYPE);
    EXPECT_TRUE(rgb.palette.empty());
}

TEST(ReelviewSheet, TheGridTakesItsColumnsAndWidthFromTheOptions) {
    struct GridCase {
        std::vector<std::string> options;
        int width;
        int height;
    };
    // Three pictures of two captures; cells 4 pixels apart, a picture three
    // quarters as high as wide over a 14-pixel label.
    const GridCase cases[] = {
        {{}, 4 + 3 * 164, 4 + 1 * (120 + 14 + 4)},  // 4 columns asked, 3 pictures
        {{"--columns", "1"}, 4 + 164, 4 + 3 * (120 + 14 + 4)},
        {{"--columns=2", "--thumb-width=100"}, 4 + 2 * 104, 4 + 2 * (75 + 14 + 4)},
        {{"--thumb-width", "16"}, 4 + 3 * 20, 4 + (12 + 14 + 4)},
    };
    TempFolder folder;
    folder.write("a.cap", fixture::capture_file({planar(3, halves(640, 350, 4, 14)),
                                                 planar(1, halves(640, 200, 3, 4))}));
    folder.write("b.cap", fixture::capture_file({chained(halves(320, 200, 5, 6))}));
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "default" : c.options.front());
        std::vector<std::string> arguments{"--contact-sheet", "sheet.png", "--force"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"a.cap", "b.cap"});
        const auto result = reelview(arguments, folder);
        EXPECT_EQ(result.exit_code, 0);
        const fixture::PngPicture sheet = fixture::read_png(folder.path() / "sheet.png");
        EXPECT_EQ(sheet.width, c.width);
        EXPECT_EQ(sheet.height, c.height);
    }
}

TEST(ReelviewSheet, ARefusedPictureGetsACrossAndTheRunFails) {
    TempFolder folder;
    folder.write("film.cap", plain_capture());
    const auto result = reelview({"--hardware", "ega", "--contact-sheet", "sheet.png", "--columns",
                                  "3", "--thumb-width", "64", "film.cap"},
                                 folder);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find(HARDWARE_MESSAGE + HARDWARE_MESSAGE), std::string::npos);
    const fixture::PngPicture sheet = fixture::read_png(folder.path() / "sheet.png");
    ASSERT_EQ(sheet.error, "");
    ASSERT_EQ(sheet.width, 4 + 3 * 68);
    const Colour grey{128, 128, 128};
    const Colour black{0, 0, 0};
    for (const int left : {72, 140}) {  // the 640x480 and the 320x200 picture
        SCOPED_TRACE(left);
        EXPECT_EQ(colour_at(sheet, left, 4), grey);
        EXPECT_EQ(colour_at(sheet, left + 63, 4), grey);
        EXPECT_EQ(colour_at(sheet, left + 63, 4 + 47), grey);
        EXPECT_EQ(colour_at(sheet, left + 32, 4 + 5), black);
    }
    EXPECT_EQ(colour_at(sheet, 4, 4), black);  // the 640x350 picture, shown: no cross
}

TEST(ReelviewSheet, AnExistingSheetStaysUnlessForced) {
    TempFolder folder;
    folder.write("film.cap", plain_capture());
    folder.write("sheet.png", {1, 2, 3});
    const auto stopped = reelview({"--contact-sheet", "sheet.png", "film.cap"}, folder);
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_EQ(stopped.err, "reelview: sheet.png: exists (give --force to overwrite it)\n");
    EXPECT_EQ(folder.read("sheet.png"), (Bytes{1, 2, 3}));
    const auto forced = reelview({"--contact-sheet", "sheet.png", "--force", "film.cap"}, folder);
    EXPECT_EQ(forced.exit_code, 0);
    EXPECT_EQ(fixture::read_png(folder.path() / "sheet.png").error, "");
    // Nothing else is left in the folder: the temporary file took the name.
    EXPECT_EQ(entries(folder), 2);
}

// Five pictures of two captures, each unlike the others: plain halves for
// an indexed sheet, or noise for an RGB one.
std::pair<Bytes, Bytes> five_pictures(bool plain) {
    const auto picture = [plain](std::uint8_t k) {
        return plain ? chained(halves(320, 200, k, static_cast<std::uint8_t>(k + 40)))
                     : chained(fixture::sample_image(320, 200, 256, k));
    };
    return {fixture::capture_file({picture(1), picture(2), picture(3)}),
            fixture::capture_file({picture(4), picture(5)})};
}

TEST(ReelviewSheet, ARowOfCellsAtATimeMakesTheSameSheetAsOne) {
    constexpr int WIDTH = 64;
    constexpr int CELL_HEIGHT = 48 + 14;
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "indexed" : "RGB");
        TempFolder folder;
        const auto [first, second] = five_pictures(plain);
        folder.write("a.cap", first);
        folder.write("b.cap", second);
        const std::vector<std::string> common{"--hardware", "vga", "--thumb-width", "64"};
        const auto sheet = [&](const std::string& name, const std::string& columns,
                               const std::string& jobs) {
            std::vector<std::string> arguments = common;
            arguments.insert(arguments.end(), {"--contact-sheet", name, "--columns", columns,
                                               "--jobs", jobs, "a.cap", "b.cap"});
            EXPECT_EQ(reelview(arguments, folder).exit_code, 0) << name;
            return fixture::read_png(folder.path() / name);
        };
        const fixture::PngPicture row = sheet("row.png", "5", "1");
        const fixture::PngPicture column = sheet("column.png", "1", "4");
        ASSERT_EQ(row.error, "");
        ASSERT_EQ(column.error, "");
        EXPECT_EQ(row.colour_type, plain ? PALETTE_TYPE : RGB_TYPE);
        EXPECT_EQ(column.colour_type, row.colour_type);
        ASSERT_EQ(column.width, 4 + WIDTH + 4);
        ASSERT_EQ(column.height, 4 + 5 * (CELL_HEIGHT + 4));
        // Cell k of the one row of cells is cell k of the column of five,
        // and no two cells are alike.
        const std::vector<Colour> across = colours_of(row);
        const std::vector<Colour> down = colours_of(column);
        std::vector<std::vector<Colour>> cells(5);
        int unlike = 0;
        for (int k = 0; k < 5; ++k) {
            for (int y = 0; y < CELL_HEIGHT; ++y) {
                for (int x = 0; x < WIDTH; ++x) {
                    const std::size_t in_row =
                        static_cast<std::size_t>(4 + y) * row.width + 4 + k * (WIDTH + 4) + x;
                    const std::size_t in_column =
                        static_cast<std::size_t>(4 + k * (CELL_HEIGHT + 4) + y) * column.width + 4 +
                        x;
                    unlike += across.at(in_row) != down.at(in_column) ? 1 : 0;
                    cells[static_cast<std::size_t>(k)].push_back(down.at(in_column));
                }
            }
            EXPECT_NE(cells[static_cast<std::size_t>(k)], cells[k == 0 ? 4 : k - 1]) << k;
        }
        EXPECT_EQ(unlike, 0);
        // Between the cells and around them, black.
        for (const int y :
             {0, 3, 4 + CELL_HEIGHT, 4 + 4 * (CELL_HEIGHT + 4) - 1, column.height - 1}) {
            EXPECT_EQ(colour_at(column, 30, y), (Colour{0, 0, 0})) << y;
        }
        // However the threads finish, the file is the same.
        EXPECT_EQ(sheet("row4.png", "5", "4").error, "");
        EXPECT_EQ(folder.read("row4.png"), folder.read("row.png"));
    }
}

// Past a file-size limit, as on a full disk: the pictures cannot be kept
// in the temporary file, the message says so, the run stops and leaves
// nothing behind.
TEST(ReelviewSheet, AFileSizeLimitStopsItWithAMessage) {
    TempFolder folder;
    folder.write("film.cap", plain_capture());
    EXPECT_EQ(status_of(folder, "ulimit -f 16 && " REEL_BIN_DIR
                                "/reelview --hardware vga --contact-sheet sheet.png "
                                "--thumb-width 64 film.cap film.cap >/dev/null 2>err.txt; "
                                "echo $? > status.txt"),
              "1\n");
    const Bytes err = folder.read("err.txt");
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "reelview: sheet.png: cannot write a temporary file in .: File too large\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "sheet.png"));
    EXPECT_EQ(entries(folder), 3);  // the capture, err.txt and status.txt
}

// A disk too small for the cells, or for the sheet beside them: one line
// names the sheet and the reason, and nothing is left on the disk.
TEST(ReelviewSheet, AFullDiskLeavesNothingBehind) {
    TempFolder folder;
    const fixture::SmallDisk disk(folder.path() / "disk", 1024);
    if (!disk.skip_reason().empty()) {
        GTEST_SKIP() << disk.skip_reason();
    }
    Bytes capture;
    for (std::uint32_t k = 0; k < 75; ++k) {
        const Bytes record = chained(fixture::sample_image(320, 200, 256, k));
        capture.insert(capture.end(), record.begin(), record.end());
    }
    folder.write("film.cap", capture);
    // A cell of 64 x 62 pixels takes 11,904 bytes in the temporary file.
    const std::pair<std::string, std::string> cases[] = {
        {"88", "cannot write a temporary file in disk: No space left on device"},
        {"64", "No space left on device"},
    };
    for (const auto& [width, message] : cases) {
        SCOPED_TRACE(width);
        const auto result = reelview({"--hardware", "vga", "--contact-sheet", "disk/sheet.png",
                                      "--thumb-width", width, "film.cap"},
                                     folder);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "reelview: disk/sheet.png: " + message + "\n");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "disk"));
    }
}

// The cells go to $TMPDIR where the sheet's folder cannot take them; where
// neither can, the message names the last folder tried.
TEST(ReelviewSheet, TheCellsGoToTheTemporaryFolderWhereTheSheetsCannotTakeThem) {
    TempFolder folder;
    folder.write("film.cap", plain_capture());
    std::filesystem::create_directory(folder.path() / "tmp");
    const std::string missing = (folder.path() / "missing").string();
    const std::pair<std::string, std::string> cases[] = {
        // Kept in tmp; the sheet fails as it is written.
        {"tmp", "reelview: none/sheet.png: No such file or directory\n"},
        {"missing", "reelview: none/sheet.png: cannot make a temporary file in " + missing +
                        ": No such file or directory\n"},
    };
    for (const auto& [temporary, message] : cases) {
        SCOPED_TRACE(temporary);
        fixture::ProcessOptions options{folder.path()};
        options.environment = {"TMPDIR=" + (folder.path() / temporary).string()};
        const auto result = fixture::run_program(
            "reelview", {"--hardware", "vga", "--contact-sheet", "none/sheet.png", "film.cap"},
            options);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, message);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "tmp"));
    }
}

TEST(ReelviewSheet, StoppedByASignalItLeavesNothing) {
    TempFolder folder;
    // Pictures without data, shown black: many and quick.
    const Bytes record = fixture::picture_record(0xC184, 7, 128);
    Bytes capture;
    for (int k = 0; k < 6000; ++k) {
        capture.insert(capture.end(), record.begin(), record.end());
    }
    folder.write("film.cap", capture);
    // Stopped once the pictures go to their temporary file, which has no
    // name: it shows as "(deleted)" among the program's open files.
    EXPECT_EQ(
        status_of(folder,
                  "{ " REEL_BIN_DIR
                  "/reelview --thumb-width 16 --contact-sheet sheet.png film.cap >/dev/null & "
                  "for i in $(seq 500); do ls -l /proc/$!/fd | grep -q deleted && break; "
                  "sleep 0.01; done; kill -TERM $!; wait $!; echo $? > status.txt; } 2>/dev/null"),
        std::to_string(128 + SIGTERM) + "\n");
    EXPECT_EQ(entries(folder), 2);  // the capture and status.txt
}

TEST(ReelviewSheet, MistakesOnTheCommandLineAreOneLine) {
    struct MistakeCase {
        std::vector<std::string> arguments;
        std::string message;
    };
    const MistakeCase cases[] = {
        {{"--contact-sheet", "s.png", "--columns", "0", "f.cap"},
         "--columns takes a number from 1 to 100, not '0'"},
        {{"--contact-sheet", "s.png", "--columns", "x", "f.cap"},
         "--columns takes a number from 1 to 100, not 'x'"},
        {{"--contact-sheet", "s.png", "--thumb-width=8", "f.cap"},
         "--thumb-width takes a number from 16 to 1024, not '8'"},
        {{"--columns", "3", "f.cap"}, "--columns and --thumb-width only go with --contact-sheet"},
        {{"--png", "out", "--contact-sheet", "s.png", "f.cap"},
         "--png and --contact-sheet do not go together"},
        {{"--contact-sheet", "s.png", "--square-pixels", "f.cap"},
         "--square-pixels only goes with --png"},
        {{"--contact-sheet"}, "option --contact-sheet needs a value"},
        {{"--contact-sheet", "", "f.cap"}, "--contact-sheet '': an empty name names no file"},
    };
    TempFolder folder;
    for (const MistakeCase& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = reelview(c.arguments, folder);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "reelview: " + c.message + "\n");
    }
}

}  // namespace
