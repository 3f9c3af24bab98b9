/*
 * Runs reelview as a separate program on captures built in a temporary folder, then compares its
 * exit status, its output and its PNG files with what went in. The builders at the top turn an
 * image and a seed into record bytes, and tests call the same builders again to work out the
 * colours to expect. The window tests start the program on a virtual X display, send keys and
 * clicks through xdotool, and poll window titles and screenshots, because the program answers at
 * its own pace. Such a test must wait for a title or a pixel before it goes on, and to show that
 * nothing happened it needs a fixed pause first, or it would pass before the program had reacted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "fixtures/strip_encoder.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/small_disk.hpp"
#include "tests/support/x_display.hpp"
#include "viewer/png_file.hpp"

namespace {

using fixture::Bytes;
using fixture::Image;
using fixture::TempFolder;

// Tests compare this with the whole of standard output, so a change of one byte in the program's
// banner, line ends included, fails many of them at once.
const std::string OPENING =
    "\rVistaloom Live! Show .CAP File Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";
const std::string HARDWARE_MESSAGE =
    "Cannot display this picture with your\r\ngraphics hardware.\r\n\n";

using Colour = std::array<std::uint8_t, 3>;

// The colour of 6-bit DAC levels in a PNG file: round(v * 255 / 63).
Colour png_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Adding 31, half of 63 rounded down, turns the integer division into rounding to nearest.
    // Level 42 gives (10710 + 31) / 63 = 170, and level 63 gives 255. The product is worked out as
    // an int, so it does not overflow the byte.
    const auto eight_bit = [](std::uint8_t level) {
        return static_cast<std::uint8_t>((level * 255 + 31) / 63);
    };
    return {eight_bit(red), eight_bit(green), eight_bit(blue)};
}

// The register, and so the PNG palette entry, each of a planar picture's 16
// colours goes to.
constexpr std::array<std::uint8_t, 16> REGISTER_OF_COLOUR = {
    0x0F, 0x00, 0x09, 0x06, 0x0A, 0x05, 0x0B, 0x04, 0x07, 0x08, 0x01, 0x0E, 0x02, 0x0D, 0x03, 0x0C};

// A palette block holds 256 reds, then 256 greens, then 256 blues. The remainder keeps each level
// within the 6 bits of the DAC: with seed 9, byte 13 is (65 + 9) % 64 = 10. The result depends on
// the seed alone, so a test can build the block again to know the colours it should find.
Bytes palette_block(std::uint8_t seed) {
    Bytes block(768);
    for (std::size_t i = 0; i < 768; ++i) {
        block[i] = static_cast<std::uint8_t>((i * 5 + seed) % 64);
    }
    return block;
}

// The 48 bytes are 16 colours of red, green and blue. Because 11 is odd, no two of these 48 levels
// are equal, so a mixed-up colour or component gives a different value. The table is the same for
// every mode, and a test can rebuild it for its expectations.
fixture::PlanarRecordFields with_colour_table(std::uint16_t mode) {
    fixture::PlanarRecordFields fields;
    fields.mode = mode;
    fields.colour_table_present = 1;
    for (std::size_t i = 0; i < 48; ++i) {
        fields.colour_table[i] = static_cast<std::uint8_t>((i * 11) % 64);
    }
    return fields;
}

// The image is first split into the planes the mode stores, then the planes are run-length
// encoded, and the record fields go in front. The image must have the size of the mode: the tests
// pair 1 with 640x200, 3 with 640x350 and 7 with 640x480.
Bytes planar_picture(std::uint16_t mode, const Image& image) {
    return fixture::planar_record(with_colour_table(mode),
                                  fixture::encode_plane_runs(fixture::stored_planes(mode, image)));
}

// The pixels of a 256-colour image go to the encoder as they are, one byte each, with no splitting
// into planes first. The seed sets the palette only.
Bytes picture_320x200(const Image& image, std::uint8_t seed) {
    return fixture::record_320x200x256(palette_block(seed),
                                       fixture::encode_plane_runs(image.pixels));
}

// The program runs in the temporary folder, so plain names such as film.cap and out in the
// arguments are found there, and messages are expected to name files just as they were given.
fixture::ProcessResult reelview(const std::vector<std::string>& arguments,
                                const TempFolder& folder) {
    return fixture::run_program("reelview", arguments, {folder.path()});
}

// One capture mixes three planar modes and a 256-colour picture, so the program has to change the
// picture mode between records and still give back every pixel index unchanged.
TEST(ReelviewProgram, WritesEveryPictureShownAsAnIndexedPng) {
    const Image image_200 = fixture::sample_image(640, 200, 16, 1);
    const Image image_350 = fixture::sample_image(640, 350, 16, 2);
    const Image image_480 = fixture::sample_image(640, 480, 16, 3);
    const Image image_256 = fixture::sample_image(320, 200, 256, 4);
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({
                                 planar_picture(1, image_200),
                                 planar_picture(3, image_350),
                                 planar_picture(7, image_480),
                                 picture_320x200(image_256, 9),
                             }));
    const auto result = reelview({"--hardware", "vga", "--png", "out", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, OPENING);
    EXPECT_EQ(result.err, "");

    // The order here is the order of the records in the capture, since picture k is expected in
    // the file numbered k + 1.
    const Image* images[] = {&image_200, &image_350, &image_480, &image_256};
    const char* names[] = {"01.png", "02.png", "03.png", "04.png"};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / names[k]);
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, images[k]->width);
        EXPECT_EQ(png.height, images[k]->height);
        EXPECT_TRUE(png.pixels == images[k]->pixels);
        // The palette has as many entries as the mode has colours, so only the last picture, of
        // 256 colours, has more than 16.
        EXPECT_EQ(png.palette.size(), k == 3 ? 256U : 16U);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "05.png"));

    // A 640x480 picture takes its colours from its colour table.
    const fixture::PngPicture planar = fixture::read_png(folder.path() / "out" / "03.png");
    // Builds again the very table that went into the third record. It depends on nothing but the
    // mode, so the 7 must match the one used there.
    const fixture::PlanarRecordFields fields = with_colour_table(7);
    for (std::size_t i = 0; i < 16; ++i) {
        // A colour of the table lands at the palette entry of its register, not at its own number.
        // Colour 1 has levels 33, 44 and 55 and goes to register 0, so entry 0 of the PNG must be
        // (134, 178, 223).
        EXPECT_EQ(planar.palette[REGISTER_OF_COLOUR[i]],
                  png_colour(fields.colour_table[3 * i], fields.colour_table[3 * i + 1],
                             fields.colour_table[3 * i + 2]))
            << i;
    }
    // A 256-colour picture shows its palette block, one component after another.
    const fixture::PngPicture chained = fixture::read_png(folder.path() / "out" / "04.png");
    // The seed has to be the 9 given to the fourth picture above.
    const Bytes block = palette_block(9);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(chained.palette[i], png_colour(block[i], block[256 + i], block[512 + i])) << i;
    }
}

// Runs the same 640x480 picture of 256 colours on several kinds of hardware, the default among
// them. Where it is shown, pixels and palette must come through whole; where it is refused, the
// message goes to standard output and the exit status is 1.
TEST(ReelviewProgram, ShowsWidePicturesOnEveryMachineThatCan) {
    const Image image = fixture::sample_image(640, 480, 256, 11);
    const Bytes block = palette_block(5);
    TempFolder folder;
    // A single record is written without capture_file, so a bare record has to serve as a whole
    // capture.
    folder.write("film.cap", fixture::record_640x480x256(block, fixture::encode_strips(image)));
    struct MachineCase {
        std::vector<std::string> hardware;  // none: the default
        bool shown;
    };
    const MachineCase cases[] = {
        {{}, true},
        {{"--hardware", "genoa"}, true},
        {{"--hardware", "hires"}, true},
        {{"--hardware", "vga"}, false},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.hardware.empty() ? "default" : c.hardware.back());
        // A 01.png left by the case before would stop this run, which has no --force, and in the
        // refused case it would be taken for a picture wrongly written.
        std::filesystem::remove_all(folder.path() / "out");
        std::vector<std::string> arguments = c.hardware;
        arguments.insert(arguments.end(), {"--png", "out", "film.cap"});
        const auto result = reelview(arguments, folder);
        EXPECT_EQ(result.exit_code, c.shown ? 0 : 1);
        EXPECT_EQ(result.out, OPENING + (c.shown ? "" : HARDWARE_MESSAGE));
        const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / "01.png");
        if (!c.shown) {
            // In the refused case there should be no file to read, and the reader reports that
            // through a non-empty error instead of ending the test.
            EXPECT_NE(png.error, "");
            continue;
        }
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, 640);
        EXPECT_EQ(png.height, 480);
        EXPECT_TRUE(png.pixels == image.pixels);
        ASSERT_EQ(png.palette.size(), 256U);
        for (std::size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(png.palette[i], png_colour(block[i], block[256 + i], block[512 + i])) << i;
        }
    }
}

// The simulated EGA shows the 640x350 picture and refuses the other two, so its message comes
// twice. One refusal does not end the run, but it does make the exit status 1.
TEST(ReelviewProgram, RefusedPicturesWriteNoFile) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({
                                 planar_picture(7, fixture::sample_image(640, 480, 16, 5)),
                                 planar_picture(3, fixture::sample_image(640, 350, 16, 6)),
                                 picture_320x200(fixture::sample_image(320, 200, 256, 7), 1),
                             }));
    const auto result = reelview({"--hardware", "ega", "--png", "out", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, OPENING + HARDWARE_MESSAGE + HARDWARE_MESSAGE);
    // The picture shown is the second of the capture and still becomes 01.png: files are numbered
    // by the pictures shown, so a refused one leaves no gap.
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").height, 350);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "02.png"));
}

// The file in the way belongs to the second picture, which tells a run that stops there from one
// that checks everything before it writes: 01.png must be there after the failed run.
TEST(ReelviewProgram, AnExistingPngStopsTheRunUnlessForced) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({
                                 picture_320x200(fixture::sample_image(320, 200, 256, 8), 2),
                                 picture_320x200(fixture::sample_image(320, 200, 256, 9), 3),
                             }));
    std::filesystem::create_directory(folder.path() / "out");
    // Three bytes that are no PNG, so that both leaving them alone and replacing them can be seen
    // afterwards.
    folder.write("out/02.png", {1, 2, 3});
    const auto stopped = reelview({"--hardware", "vga", "--png", "out", "film.cap"}, folder);
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_EQ(stopped.err, "reelview: out/02.png: exists (give --force to overwrite it)\n");
    EXPECT_EQ(folder.read("out/02.png"), (Bytes{1, 2, 3}));
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);

    // By now 01.png exists too, from the stopped run, so --force has to replace both files for
    // this run to succeed.
    const auto forced =
        reelview({"--hardware", "vga", "--png", "out", "--force", "film.cap"}, folder);
    EXPECT_EQ(forced.exit_code, 0);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "02.png").width, 320);
}

// A source read off an old disk: marked read-only, its name in Latin-1
// although the locale is UTF-8.
TEST(ReelviewProgram, ShowsAReadOnlySourceWhoseNameIsNotUtf8) {
    TempFolder folder;
    // The byte E9 would open a sequence of several bytes in UTF-8, and the dot after it cannot
    // continue one, so the name is not valid UTF-8. The dot also ends the escape in this literal;
    // a hexadecimal digit there would be read as part of it.
    const std::string name = "caf\xE9.cap";
    folder.write(
        name, fixture::capture_file({picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    // This replaces all the permission bits, leaving the owner's right to read, so an attempt to
    // open the source for writing would fail for an ordinary user.
    std::filesystem::permissions(folder.path() / name, std::filesystem::perms::owner_read);
    fixture::ProcessOptions options{folder.path()};
    // A UTF-8 locale makes the name invalid text for any library call that decodes it, so the
    // program has to pass it on as plain bytes.
    options.environment = {"LANG=C.UTF-8"};
    const auto result =
        fixture::run_program("reelview", {"--hardware", "vga", "--png", "out", name}, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, OPENING);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);
}

// Mistakes on the command line end with status 2 and one message on standard error, before the
// banner is printed. A capture that cannot be found is a failure of the run instead: status 1,
// with the banner and the message on standard output and just the bell on standard error.
TEST(ReelviewProgram, CommandLineMistakesAreExplained) {
    TempFolder folder;
    struct LineCase {
        std::vector<std::string> arguments;
        int exit_code;
        std::string out;
        std::string err;
    };
    // The runs share one folder and are expected to write nothing in it, so the order of the cases
    // does not matter.
    const LineCase cases[] = {
        {{"--bogus", "film.cap"},
         2,
         "",
         "reelview: unknown option '--bogus'\nTry 'reelview --help'.\n"},
        {{"--hardware", "amiga", "film.cap"},
         2,
         "",
         "reelview: unknown hardware 'amiga' (choose vga, ega, ati, genoa, hires, cga)\n"
         "Try 'reelview --help'.\n"},
        {{"--png"}, 2, "", "reelview: option --png needs a value\nTry 'reelview --help'.\n"},
        // Each mistake one line before anything else, naming the option or
        // the file and why.
        {{"--png", "out"}, 2, "", "reelview: no capture file given\nTry 'reelview --help'.\n"},
        {{"--hardware", "vga"}, 2, "", "reelview: no capture file given\nTry 'reelview --help'.\n"},
        {{"--png", "", "film.cap"}, 2, "", "reelview: --png '': an empty name names no folder\n"},
        {{"--png", "out2", "film.cap"},
         2,
         "",
         "reelview: out2: a link to nowhere, which does not exist\n"},
        {{"--h", "film.cap"},
         2,
         "",
         "reelview: option '--h' is ambiguous: --hardware or --help\nTry 'reelview --help'.\n"},
        {{"--png", "out", "missing.cap"},
         1,
         OPENING + "********************* ERROR *********************\r\n"
                   "Cannot find the source file.\r\n\n",
         "\a"},
    };
    // Must be there before the loop: the case with --png out2 expects the message about a link
    // whose target does not exist.
    std::filesystem::create_symlink("nowhere", folder.path() / "out2");
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const auto result = reelview(c.arguments, folder);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // Nothing was written, so no folder was made.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
    const auto help = reelview({"--help"}, folder);
    EXPECT_EQ(help.exit_code, 0);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the help begins with the usage line and leaves the rest of the text free to change.
    EXPECT_EQ(help.out.rfind("Usage: reelview [--hardware NAME] [--png DIR [--force]]", 0), 0U);
}

// A window that cannot be opened must end the run with a reason and a hint at --png, not leave it
// waiting. In the environment lists a bare name takes the variable away, which the first case
// relies on for its message.
TEST(ReelviewProgram, WithoutADisplayItSaysSoAtOnce) {
    struct DisplayCase {
        std::vector<std::string> environment;
        std::string reason;
    };
    const DisplayCase cases[] = {
        // SDL would fall back to its invisible driver and wait for ever.
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"DISPLAY=:7777", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "no display answers at :7777"},
        // A driver asked for by name that cannot start.
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}, ""},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.environment.front());
        TempFolder folder;
        folder.write(
            "film.cap",
            fixture::capture_file({picture_320x200(fixture::sample_image(320, 200, 256, 1), 1)}));
        fixture::ProcessOptions options{folder.path()};
        options.environment = c.environment;
        // The display libraries SDL tries keep allocations until the process
        // ends, which a sanitizer build would report as leaks.
        options.environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        // No --png is given, so the program has to try for a window.
        const auto result = fixture::run_program("reelview", {"film.cap"}, options);
        EXPECT_EQ(result.exit_code, 1);
        // The banner must not have been printed: the failure comes before any normal output.
        EXPECT_EQ(result.out, "");
        // With an empty reason this asks for the fixed beginning of the message up to the bracket,
        // because the words after it are then the driver's own and can differ between machines.
        EXPECT_NE(result.err.find("reelview: cannot open a window (" + c.reason), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("\nWith no display, write the pictures as PNG files: "
                                  "reelview --png DIR film.cap\n"),
                  std::string::npos)
            << result.err;
    }
}

// Pictures of `mode` with 16 colours and no picture data: quick to show,
// and as many as a long capture holds.
Bytes empty_pictures(int count, std::uint16_t mode = 7) {
    // One record is built and then repeated, so the pictures are identical and the length of the
    // capture grows in exact step with the count.
    const Bytes record = fixture::picture_record(0xC184, mode, 128);
    Bytes capture;
    for (int k = 0; k < count; ++k) {
        capture.insert(capture.end(), record.begin(), record.end());
    }
    return capture;
}

// Names of everything in the folder, sorted because a directory is read in no set order. Names
// that start with a dot are included, so a temporary file left behind shows up in the list. The
// folder must exist, or the iterator throws and the test fails.
std::vector<std::string> png_folder_listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Compares the peak memory of two runs that differ only in length, 20 and 320 pictures, so the
// fixed cost of the program drops out of the comparison.
TEST(ReelviewProgram, MemoryStaysFlatOverALongCapture) {
    TempFolder folder;
    folder.write("short.cap", empty_pictures(20, 1));
    folder.write("long.cap", empty_pictures(320, 1));
    fixture::ProcessOptions options{folder.path()};
    options.hang_seconds = 60;  // a sanitizer build takes its time
    // AddressSanitizer would keep freed memory aside and grow with every
    // picture for reasons of its own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set for the sanitizer are kept and this one is added at the end, after a
    // colon. The check for null is needed because a std::string cannot be built from a null
    // pointer.
    options.environment = {"ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                           ":quarantine_size_mb=0"};
    // Each worker thread keeps memory of its own, the same for a short run
    // as for a long one once every thread has had work; a fixed number of
    // them keeps what is measured to what the pictures leave.
    const auto short_run = fixture::run_program(
        "reelview", {"--hardware", "vga", "--jobs", "2", "--png", "short", "short.cap"}, options);
    // The options must stay the same as for the short run, the number of jobs above all, or the
    // difference in peak memory would no longer come from the pictures.
    const auto long_run = fixture::run_program(
        "reelview", {"--hardware", "vga", "--jobs", "2", "--png", "long", "long.cap"}, options);
    EXPECT_EQ(short_run.exit_code, 0);
    EXPECT_EQ(long_run.exit_code, 0);
    // Makes sure that the long run did its work; one that stopped early would use little memory
    // and pass the check below for the wrong reason.
    EXPECT_EQ(png_folder_listing(folder.path() / "long").size(), 320U);
    // Each picture used to leave some 80 kilobytes behind.
    EXPECT_LT(long_run.peak_memory_kb, short_run.peak_memory_kb + 8 * 1024)
        << "20 pictures: " << short_run.peak_memory_kb
        << " KB, 320 pictures: " << long_run.peak_memory_kb << " KB";
}

// Whatever is in the folder after the disk has filled up must be a complete PNG, and the picture
// that did not fit must be named in the message and leave no file.
TEST(ReelviewProgram, AFullDiskLeavesOnlyWholePngs) {
    TempFolder folder;
    // Two of these pictures fit, the third does not.
    const fixture::SmallDisk disk(folder.path() / "disk", 48);
    // A small disk cannot be set up on every machine. The reason is empty when it worked, and
    // otherwise the test is skipped with it.
    if (!disk.skip_reason().empty()) {
        GTEST_SKIP() << disk.skip_reason();
    }
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 1), 1),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 2), 2),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 3), 3),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 4), 4)}));
    const auto result = reelview({"--hardware", "vga", "--png", "disk/out", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 1);
    const std::vector<std::string> written = png_folder_listing(folder.path() / "disk" / "out");
    // At least one picture must have fitted, or the loop below would check nothing, and fewer than
    // four, or the disk was never full. The exact number is left open because it depends on how
    // well the pictures compress.
    ASSERT_FALSE(written.empty());
    ASSERT_LT(written.size(), 4U);
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fixture::read_png(folder.path() / "disk" / "out" / name).error, "");
    }
    char failed[16];
    // The file that failed is the one after the last written: with 01.png and 02.png in the folder
    // the message must name 03.png. This works because pictures are kept in order and no temporary
    // file is in the list.
    std::snprintf(failed, sizeof failed, "%02zu.png", written.size() + 1);
    EXPECT_EQ(result.err,
              "reelview: disk/out/" + std::string(failed) + ": No space left on device\n");
}

// The other names of a file replaced keep what they hold.
TEST(ReelviewProgram, ForceReplacesAHardLinkNotTheFileLinked) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 2), 2)}));
    folder.write("precious.txt", {'k', 'e', 'e', 'p'});
    std::filesystem::create_directory(folder.path() / "out");
    std::filesystem::create_hard_link(folder.path() / "precious.txt",
                                      folder.path() / "out" / "01.png");
    const auto result = reelview({"--png", "out", "--force", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(folder.read("precious.txt"), (Bytes{'k', 'e', 'e', 'p'}));
    // The count was 2 while out/01.png was a second name of this file. It is 1 once that name
    // belongs to a new file, which shows that the PNG was not written into the old one.
    EXPECT_EQ(std::filesystem::hard_link_count(folder.path() / "precious.txt"), 1U);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);
}

// A symbolic link in the place of a PNG must be replaced by a real file. Writing through the link
// would destroy the file it points to, so the contents of precious.txt are checked along with the
// kind of 01.png.
TEST(ReelviewProgram, ForceReplacesALinkNotTheFileItPointsTo) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    folder.write("precious.txt", {'k', 'e', 'e', 'p'});
    std::filesystem::create_directory(folder.path() / "out");
    // The target is given relative to the folder the link lies in, so ../precious.txt is the file
    // in the temporary folder above out.
    std::filesystem::create_symlink("../precious.txt", folder.path() / "out" / "01.png");
    std::filesystem::create_symlink("../nowhere.txt", folder.path() / "out" / "02.png");
    const auto result =
        reelview({"--hardware", "vga", "--png", "out", "--force", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(folder.read("precious.txt"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "out" / "01.png"));
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);
}

// Runs `script` with bash in the folder and gives what it printed.
std::string run_script(const TempFolder& folder, const std::string& script) {
    // The script goes through a file, so its own quotes, dollar signs and line breaks need no
    // second quoting in the command line below.
    folder.write("run.sh", Bytes(script.begin(), script.end()));
    const std::string command =
        "cd '" + folder.path().string() + "' && bash run.sh > script.out 2> script.err";
    // The status is that of the last command in the script. The scripts here end in echo, so the
    // status of reelview itself is read from the text they print.
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    const Bytes out = folder.read("script.out");
    return {out.begin(), out.end()};
}

// Each of these signals must end the program as that signal does by default, yet without a
// half-written PNG or a temporary file in the folder. The shell reports such an end as 128 plus
// the number of the signal: 130 for INT, which is 2.
TEST(ReelviewProgram, StoppedByASignalItLeavesOnlyWholePngs) {
    const std::pair<const char*, int> signals[] = {
        {"INT", SIGINT},   {"TERM", SIGTERM}, {"HUP", SIGHUP},    {"QUIT", SIGQUIT},
        {"ALRM", SIGALRM}, {"USR1", SIGUSR1}, {"USR2", SIGUSR2},  {"PROF", SIGPROF},
        {"XCPU", SIGXCPU}, {"PWR", SIGPWR},   {"RTMIN", SIGRTMIN}};
    for (const auto& [signal_name, signal_number] : signals) {
        SCOPED_TRACE(signal_name);
        TempFolder folder;
        // 3000 pictures keep the program busy long enough to be caught at work, and give the files
        // four digits, which is why the script waits for 0005.png. It looks up to 500 times, 0.02
        // seconds apart, so the signal goes out after some 10 seconds at the latest.
        folder.write("film.cap", empty_pictures(3000));
        // Job control, so that the program in the background takes Ctrl-C.
        const std::string output = run_script(
            folder, "set -m\n" REEL_BIN_DIR
                    "/reelview --png out film.cap >/dev/null &\n"
                    "for i in $(seq 500); do [ -e out/0005.png ] && break; sleep 0.02; done\n"
                    "kill -" +
                        std::string(signal_name) + " $!\nwait $!\necho \"status $?\"\n");
        EXPECT_EQ(output, "status " + std::to_string(128 + signal_number) + "\n");
        const std::vector<std::string> written = png_folder_listing(folder.path() / "out");
        // The signal was sent once the fifth file was there, so five are the least to expect.
        // Having fewer than 3000 shows that the run was really interrupted and had not simply
        // finished.
        EXPECT_GE(written.size(), 5U);
        EXPECT_LT(written.size(), 3000U);
        for (const std::string& name : written) {
            SCOPED_TRACE(name);
            EXPECT_NE(name.front(), '.');  // no temporary file left behind
            EXPECT_EQ(fixture::read_png(folder.path() / "out" / name).error, "");
        }
    }
}

// Past a file-size limit the PNG cannot be written, as on a full disk: the
// message names it, and nothing cut short or temporary stays behind.
TEST(ReelviewProgram, AFileSizeLimitStopsItWithAMessage) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    // The limit of 1 is one block of 1024 bytes in bash, too little for this PNG. Standard error
    // goes to a file of its own, so that it can be compared apart from the status printed by echo.
    const std::string output =
        run_script(folder, "ulimit -f 1\n" REEL_BIN_DIR
                           "/reelview --png out film.cap >/dev/null 2>err.txt\n"
                           "echo \"status $?\"\n");
    // 153 is 128 + 25, the status after SIGXFSZ, which by default ends a process that writes past
    // the limit. The program has to survive the signal, so that the write fails with an error it
    // can report.
    EXPECT_NE(output, "status 153\n") << "ended by SIGXFSZ";
    const Bytes err = folder.read("err.txt");
    EXPECT_EQ(std::string(err.begin(), err.end()), "reelview: out/01.png: File too large\n");
    // The folder itself has been made and is empty. A temporary file would be listed here as well.
    EXPECT_EQ(png_folder_listing(folder.path() / "out"), std::vector<std::string>{});
}

// A name with control characters in it is quoted as the shell would quote
// it, in the messages and in the text chunk of each PNG; the chunks hold
// no control character.
TEST(ReelviewProgram, NamesWithControlCharactersAreQuoted) {
    // Holds the byte 1, then an escape character that begins a terminal colour sequence; printed
    // unquoted it would change the colour of the terminal.
    const std::string capture = "ctl\x01\x1B[31m.cap";
    // Control characters turn into octal inside $'...', so the escape character, hexadecimal 1B,
    // becomes \033. The printable parts around them stand in ordinary single quotes, and the shell
    // joins the pieces into one word again.
    const std::string quoted = "'ctl'$'\\001\\033''[31m.cap'";
    TempFolder folder;
    folder.write(capture, fixture::capture_file(
                              {picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    ASSERT_EQ(reelview({"--png", "out", capture}, folder).exit_code, 0);
    const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / "01.png");
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.text("Capture file"), quoted);
    // pngcheck is an extra check by another program. Where it is not installed the lookup fails
    // and this part is passed over without failing the test.
    if (std::system("command -v pngcheck >/dev/null") == 0) {
        const std::string command =
            "pngcheck -t '" + (folder.path() / "out" / "01.png").string() + "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << "pngcheck finds fault with the chunks";
    }
    // A second run finds 01.png there and says so.
    ASSERT_EQ(reelview({"--png", "ctl\x1B", capture}, folder).exit_code, 0);
    const auto again = reelview({"--png", "ctl\x1B", capture}, folder);
    EXPECT_EQ(again.err,
              "reelview: 'ctl'$'\\033''/01.png': exists (give --force to overwrite it)\n");
    // With several captures the pictures go to a folder named after each one. The two names differ
    // in nothing but upper and lower case, which counts as the same folder, and the clash is
    // reported although the second capture was never created.
    const auto both = reelview({"--png", "out", capture, "CTL\x01\x1B[31m.CAP"}, folder);
    EXPECT_EQ(both.err, "reelview: " + quoted +
                            " and 'CTL'$'\\001\\033''[31m.CAP' would both put their pictures in "
                            "'out/ctl'$'\\001\\033''[31m'\n");
}

TEST(ReelviewProgram, EachPngTellsWhereItsPictureComesFrom) {
    // The first two records are kept in variables because the size of the first is the offset at
    // which the second begins.
    const Bytes first = planar_picture(1, fixture::sample_image(640, 200, 16, 1));
    const Bytes second = planar_picture(3, fixture::sample_image(640, 350, 16, 2));
    TempFolder folder;
    folder.write("film.cap",
                 fixture::capture_file(
                     {first, second, picture_320x200(fixture::sample_image(320, 200, 256, 4), 9)}));
    const auto result = reelview({"--hardware", "vga", "--png", "out", "film.cap"}, folder);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The middle picture is the one to look at: its number and its offset both differ from those
    // of the first, so values that are never updated would be noticed.
    const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / "02.png");
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.text("Software"), "reelview " REEL_VERSION);
    EXPECT_EQ(png.text("Capture file"), "film.cap");
    EXPECT_EQ(png.text("Picture"), "2 of 3");
    EXPECT_EQ(png.text("Record offset"), std::to_string(first.size()));
    EXPECT_EQ(png.text("Hardware"), "vga (simulated PC)");
    EXPECT_EQ(png.text("Picture mode"), "640x350 16 colours");
    // Sixteen colours fit in 4 bits for each pixel; the 256-colour picture needs 8.
    EXPECT_EQ(png.bit_depth, 4);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "03.png").bit_depth, 8);
}

// The number in a file name is padded to the digits of the picture count: 99 pictures give 01 to
// 99, and 100 give 001 to 100. Without the padding 10.png would sort before 2.png.
TEST(ReelviewProgram, PngNamesSortInPictureOrderPastNinetyNine) {
    struct CountCase {
        int pictures;
        std::string first;
        std::string last;
    };
    const CountCase cases[] = {{99, "01.png", "99.png"}, {100, "001.png", "100.png"}};
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.pictures);
        TempFolder folder;
        folder.write("film.cap", empty_pictures(c.pictures));
        const auto result = reelview({"--png", "out", "film.cap"}, folder);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        std::vector<std::string> names = png_folder_listing(folder.path() / "out");
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), static_cast<std::size_t>(c.pictures));
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
        for (const std::string& name : names) {
            // With names of equal length, sorting them as text gives the same order as sorting
            // them by number.
            EXPECT_EQ(name.size(), c.last.size()) << name;
        }
    }
}

// By default the PNG keeps the lines of the mode, 350 here. With --square-pixels a picture 640
// wide gets 640 * 3 / 4 = 480 lines, the shape it has on a 4:3 screen.
TEST(ReelviewProgram, SquarePixelsOnlyWhenAsked) {
    const Image image = fixture::sample_image(640, 350, 16, 7);
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({planar_picture(3, image)}));
    ASSERT_EQ(reelview({"--png", "native", "film.cap"}, folder).exit_code, 0);
    ASSERT_EQ(reelview({"--png", "square", "--square-pixels", "film.cap"}, folder).exit_code, 0);
    const fixture::PngPicture native = fixture::read_png(folder.path() / "native" / "01.png");
    const fixture::PngPicture square = fixture::read_png(folder.path() / "square" / "01.png");
    EXPECT_EQ(native.height, 350);
    EXPECT_TRUE(native.pixels == image.pixels);
    EXPECT_EQ(square.width, 640);
    EXPECT_EQ(square.height, 480);
    // An unchanged palette means that the taller picture brings in no mixed colours; its pixels
    // are still indexes into the same 16 entries.
    EXPECT_EQ(square.palette, native.palette);
    EXPECT_EQ(square.pixels_per_unit_x, square.pixels_per_unit_y);
    // The first and the last line stay where they were.
    EXPECT_TRUE(
        std::equal(square.pixels.begin(), square.pixels.begin() + 640, native.pixels.begin()));
    EXPECT_TRUE(
        std::equal(square.pixels.end() - 640, square.pixels.end(), native.pixels.end() - 640));
}

// Writing with several threads must not change the result, neither the bytes of a file nor which
// files there are. Pictures of different sizes and modes take different times, which gives later
// ones the chance to be ready before earlier ones.
TEST(ReelviewProgram, WorkerThreadsWriteTheSameBytesAsOne) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {planar_picture(1, fixture::sample_image(640, 200, 16, 1)),
                                  planar_picture(3, fixture::sample_image(640, 350, 16, 2)),
                                  planar_picture(7, fixture::sample_image(640, 480, 16, 3)),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 4), 5),
                                  planar_picture(3, fixture::sample_image(640, 350, 16, 6)),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 7), 8),
                                  planar_picture(7, fixture::sample_image(640, 480, 16, 9)),
                                  planar_picture(1, fixture::sample_image(640, 200, 16, 10))}));
    // The second round writes to the same two folders as the first, so the --force in the run
    // below is needed for it to succeed.
    for (const char* shape : {"", "--square-pixels"}) {
        SCOPED_TRACE(shape);
        std::vector<std::string> common{"--hardware", "vga", "film.cap"};
        if (*shape != '\0') {
            common.emplace_back(shape);
        }
        // Both runs share their options and differ in the folder and the number of jobs alone, so
        // a difference between the files can come from nothing but the threads.
        const auto run = [&](const std::string& folder_name, const std::string& jobs) {
            std::vector<std::string> arguments = common;
            arguments.insert(arguments.end(), {"--png", folder_name, "--force", "--jobs", jobs});
            return reelview(arguments, folder);
        };
        ASSERT_EQ(run("one", "1").exit_code, 0);
        ASSERT_EQ(run("eight", "8").exit_code, 0);
        const std::vector<std::string> names = png_folder_listing(folder.path() / "one");
        // Makes sure that there are files to compare; an empty list would let the loop below pass
        // without a check.
        ASSERT_EQ(names.size(), 8U);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(folder.read("eight/" + name), folder.read("one/" + name));
        }
        // The loop looks up the names found in one; this count catches extra files in eight, such
        // as a temporary one.
        EXPECT_EQ(png_folder_listing(folder.path() / "eight").size(), 8U);
    }
}

TEST(ReelviewProgram, WithWorkerThreadsTheRunStillStopsAtTheFirstFileItCannotWrite) {
    TempFolder folder;
    folder.write("film.cap", empty_pictures(40));
    std::filesystem::create_directory(folder.path() / "out");
    folder.write("out/05.png", {1, 2, 3});
    const auto result = reelview({"--png", "out", "--jobs", "8", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "reelview: out/05.png: exists (give --force to overwrite it)\n");
    std::vector<std::string> names = png_folder_listing(folder.path() / "out");
    std::sort(names.begin(), names.end());
    // 05.png in this list is the file put there beforehand, and nothing from 06.png on may exist.
    EXPECT_EQ(names, (std::vector<std::string>{"01.png", "02.png", "03.png", "04.png", "05.png"}));
}

// The shell's lookup gives status 0 when it finds the program. The name is placed in the command
// without quotes, so it has to be a plain program name.
bool have_program(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A solid picture of one colour register, shown in that register's colour.
Bytes solid_picture(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The pixels all have the value 7, so the levels go to entry 7 of each component: bytes 7, 263
    // and 519 of the block. The other entries stay black, so a wrong pixel index would show as
    // black. Levels run from 0 to 63.
    Image image{320, 200, Bytes(320 * 200, 7)};
    Bytes block(768, 0);
    block[7] = red;
    block[256 + 7] = green;
    block[512 + 7] = blue;
    return fixture::record_320x200x256(block, fixture::encode_plane_runs(image.pixels));
}

const std::uint32_t RED = 0xFF0000;
// What solid_picture(0, 0x2A, 63) looks like on the screen: level 42 becomes 170, or AA, and level
// 63 becomes FF.
const std::uint32_t BLUE = 0x00AAFF;
const std::uint32_t GREEN = 0x00FF00;

// reelview on a virtual display with film.cap: a picture of many colours,
// then a blue one and a green one.
class ReelviewWindow : public testing::Test {
  protected:
    // A skip or a fatal failure here keeps the body of the test from running, so the tests can use
    // the display without checking it again. The tools are looked for first because the display
    // cannot start without Xvfb.
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd", "evilwm"}) {
            if (!have_program(tool)) {
                GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh installs it)";
            }
        }
        x_display.emplace();
        ASSERT_FALSE(x_display->name().empty()) << "Xvfb did not start";
        work_folder.write("film.cap", fixture::capture_file({picture_320x200(first_image, 3),
                                                             solid_picture(0, 0x2A, 63),
                                                             solid_picture(0, 63, 0)}));
    }

    // Starting again replaces the program object of an earlier run, so tests call this in a loop
    // after the earlier viewer has ended. Both output streams go to files in the work folder, to
    // be read once the program has exited. The hardware is fixed to vga; tests of other hardware
    // start the program themselves.
    void start_viewer(const std::string& capture = "film.cap") {
        viewer_program.emplace("reelview", std::vector<std::string>{"--hardware", "vga", capture},
                               work_folder.path(), x_display->name(),
                               work_folder.path() / "viewer-output",
                               work_folder.path() / "viewer-errors");
    }

    // Sends one key to the viewer's window.
    bool press(const std::string& key) {
        // Searching with --sync waits for the window to appear, so the key can be sent straight
        // after start_viewer. The focus must have arrived before the key is sent, or the key would
        // go nowhere. The result says whether xdotool succeeded, not whether the viewer has
        // reacted.
        return x_display->xdotool("search --sync --class reelview windowfocus --sync key " + key);
    }

    // Waits until the window's title starts with `start`.
    bool title_becomes(const std::string& start) {
        // `start` is used as a regular expression tied to the beginning of the title. Callers end
        // it in $ to demand the whole title, or in a blank after 1/3 so that the count cannot run
        // on into further digits.
        return x_display->xdotool("search --sync --name '^" + start + "'");
    }

    // Takes a new screenshot every 50 milliseconds, up to 100 times, so a slow machine has at
    // least 5 seconds to draw. It succeeds at the first match, so it cannot show that a colour
    // stays: a test of that has to pause before it calls this.
    testing::AssertionResult pixel_becomes(int x, int y, std::uint32_t colour) {
        std::uint32_t seen = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::optional<fixture::Screenshot> shot = x_display->screenshot();
            // The value for a missing screenshot has bits above the 24 of a colour, so it cannot
            // equal an expected one, and in the failure message it is easy to recognise.
            seen = shot ? shot->at(x, y) : 0xDEADBEEF;
            if (seen == colour) {
                return testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return testing::AssertionFailure()
               << "(" << x << ", " << y << ") shows " << std::hex << seen;
    }

    // The middle of the screen lies inside the window's picture area.
    testing::AssertionResult centre_becomes(std::uint32_t colour) {
        // The middle of the 1024x768 screen that the fixture starts with; a display of another
        // size needs pixel_becomes with its own coordinates.
        return pixel_becomes(512, 384, colour);
    }

    // Compares the whole screen, so a changed border, status text or picture position counts as a
    // difference, not just the picture itself.
    testing::AssertionResult screen_becomes(const fixture::Screenshot& expected) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::optional<fixture::Screenshot> shot = x_display->screenshot();
            if (shot && shot->pixels == expected.pixels) {
                return testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return testing::AssertionFailure() << "the screen is not what it was";
    }

    // The first picture once it is on the screen.
    std::optional<fixture::Screenshot> first_picture_shown() { return first_picture_shown_of(3); }
    // The title can change before the picture is drawn, so after the title this waits until the
    // middle is no longer black. That needs a first picture whose middle is not black. After 100
    // tries the last screenshot is returned as it is, and the result is empty if the title never
    // came or that last attempt gave no screenshot.
    std::optional<fixture::Screenshot> first_picture_shown_of(int pictures) {
        if (!title_becomes("film.cap - 1/" + std::to_string(pictures) + " ")) {
            return std::nullopt;
        }
        std::optional<fixture::Screenshot> shot;
        for (int attempt = 0; attempt < 100; ++attempt) {
            shot = x_display->screenshot();
            if (shot && shot->at(512, 384) != 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return shot;
    }

    // Members are destroyed from the last to the first, so the viewer goes before the folder it
    // works in and the display it draws on. Keep the program declared after both of them.
    const Image first_image = fixture::sample_image(320, 200, 256, 21);
    std::optional<fixture::VirtualDisplay> x_display;
    TempFolder work_folder;
    std::optional<fixture::BackgroundProgram> viewer_program;
};

// Both expectations end in $, so nothing may follow the name of the hardware.
TEST_F(ReelviewWindow, TheTitleNamesFilePictureModeAndHardware) {
    start_viewer();
    EXPECT_TRUE(title_becomes("film.cap - 1/3 - 320x200 256 colours - vga$"));
    ASSERT_TRUE(press("space"));
    EXPECT_TRUE(title_becomes("film.cap - 2/3 - 320x200 256 colours - vga$"));
}

TEST_F(ReelviewWindow, NextKeysGoOnAndEveryOtherKeyToo) {
    // Going on from the last picture stays on it; only q ends the run.
    for (const char* keys : {"Right Next", "space Return", "x KP_Enter"}) {
        SCOPED_TRACE(keys);
        start_viewer();
        // Each entry holds two key names with one blank between them, split here at that blank.
        // The first goes from picture 1 to 2 and is used again on the last picture, the second
        // goes from 2 to 3.
        const std::string both(keys);
        const std::string first = both.substr(0, both.find(' '));
        const std::string second = both.substr(both.find(' ') + 1);
        ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
        ASSERT_TRUE(press(first));
        EXPECT_TRUE(centre_becomes(BLUE));
        ASSERT_TRUE(press(second));
        EXPECT_TRUE(centre_becomes(GREEN));
        // Waiting for 0 seconds asks whether the program has ended; an empty result means that it
        // is still running.
        EXPECT_FALSE(viewer_program->wait(0).has_value());
        ASSERT_TRUE(press(first));
        // Title and colour are already those of the last picture, so the checks below would pass
        // at once. The pause gives a wrong reaction to the key the time to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(viewer_program->wait(0).has_value());
        EXPECT_TRUE(title_becomes("film.cap - 3/3 "));
        EXPECT_TRUE(centre_becomes(GREEN));
        // The result of this press is not checked, because the window may be gone before xdotool
        // has finished with it. The exit status is what counts.
        press("q");
        EXPECT_EQ(viewer_program->wait(10), std::optional<int>(0));
    }
}

// Going back has to bring the picture back exactly, so the whole screen is compared with a
// screenshot taken when it was first shown.
TEST_F(ReelviewWindow, BackKeysShowThePictureExactlyAsItWas) {
    start_viewer();
    const std::optional<fixture::Screenshot> first = first_picture_shown();
    ASSERT_TRUE(first.has_value());
    // Each round begins and ends at the first picture, which is what lets the keys be tried one
    // after another in the same run.
    for (const char* back : {"Left", "BackSpace", "Prior", "Home"}) {
        SCOPED_TRACE(back);
        ASSERT_TRUE(press("space"));
        ASSERT_TRUE(press("space"));
        EXPECT_TRUE(centre_becomes(GREEN));
        // Home goes from the third picture to the first in one press. The other keys go back one
        // picture at a time and need a stop at the blue one.
        if (std::string(back) != "Home") {
            ASSERT_TRUE(press(back));
            EXPECT_TRUE(centre_becomes(BLUE));
        }
        ASSERT_TRUE(press(back));
        EXPECT_TRUE(title_becomes("film.cap - 1/3 "));
        EXPECT_TRUE(screen_becomes(*first));
    }
    // Going on from a picture shown again steps through the ones seen before.
    ASSERT_TRUE(press("End"));
    EXPECT_TRUE(centre_becomes(GREEN));
    EXPECT_TRUE(title_becomes("film.cap - 3/3 "));
    EXPECT_FALSE(viewer_program->wait(0).has_value());
}

// End is pressed before the second picture has been shown. Going back one must then give the
// second, so the pictures passed on the way are still there to be stepped through.
TEST_F(ReelviewWindow, EndGoesToTheLastPictureOnTheWay) {
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
    ASSERT_TRUE(press("End"));
    EXPECT_TRUE(title_becomes("film.cap - 3/3 "));
    EXPECT_TRUE(centre_becomes(GREEN));
    ASSERT_TRUE(press("Left"));
    EXPECT_TRUE(centre_becomes(BLUE));
}

TEST_F(ReelviewWindow, EndStaysOnTheLastPictureShownWhenTheHardwareRefusesTheLast) {
    // The simulated VGA has no 640x480 256-colour mode.
    work_folder.write("film.cap",
                      fixture::capture_file(
                          {picture_320x200(first_image, 3),
                           fixture::record_640x480x256(
                               palette_block(5),
                               fixture::encode_strips(fixture::sample_image(640, 480, 256, 4)))}));
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/2 "));
    // Kept to compare the middle of the window later: the refused picture must leave the first one
    // in place. This capture has two pictures, so the title to wait for is 1/2 and not 1/3.
    const std::optional<fixture::Screenshot> first = first_picture_shown_of(2);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(press("End"));
    // The title is expected not to change, so time has to pass before looking at it means
    // anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(viewer_program->wait(0).has_value());
    EXPECT_TRUE(title_becomes("film.cap - 1/2 "));
    // The refusal is said over the bottom of the picture, which is white
    // text on black there.
    EXPECT_TRUE(pixel_becomes(512, 384, first->at(512, 384)));
    press("q");
    // The hardware refused a picture.
    EXPECT_EQ(viewer_program->wait(10), std::optional<int>(1));
}

// The colours of the columns of a picture whose lines are all the same,
// each column a colour of its own, none black (the window's background).
struct ColumnPicture {
    Bytes record;
    std::vector<std::uint32_t> colours;  // 0xRRGGBB of each column
};

// The width must be 320 or 640, and it decides the height and the kind of record. Blue is at its
// full level in every entry, so no column is black. Red holds i % 64 and green i / 4, which
// together differ for each of the 256 entries: entry 37 has levels 37, 9 and 63 and shows as
// 9624FF.
ColumnPicture column_picture(int width) {
    Bytes block(768);
    for (std::size_t i = 0; i < 256; ++i) {
        block[i] = static_cast<std::uint8_t>(i % 64);
        block[256 + i] = static_cast<std::uint8_t>(i / 4);
        block[512 + i] = 63;
    }
    const int height = width == 640 ? 480 : 200;
    Image columns{width, height, Bytes(static_cast<std::size_t>(width) * height)};
    ColumnPicture picture;
    for (int x = 0; x < width; ++x) {
        // Steps of 37 give neighbouring columns clearly different entries. As 37 is odd, 256
        // columns pass before an entry comes back: columns 0 and 256 both use entry 0. In a
        // picture of 320 columns such a pair lies far apart, which columns_shown can deal with
        // because it looks forward only.
        const auto index = static_cast<std::uint8_t>(x * 37 % 256);
        const Colour colour = png_colour(block[index], block[256 + index], block[512 + index]);
        // Packed in the same way as the pixels of a screenshot, so that the two can be compared
        // directly.
        picture.colours.push_back((colour[0] << 16U) | (colour[1] << 8U) | colour[2]);
    }
    for (std::size_t i = 0; i < columns.pixels.size(); ++i) {
        // The remainder by the width gives the column of pixel i. The formula must stay the same
        // as the one for the colours above, or the picture and the expected colours would no
        // longer belong together.
        columns.pixels[i] = static_cast<std::uint8_t>(i % width * 37 % 256);
    }
    picture.record =
        width == 640
            ? fixture::record_640x480x256(block, fixture::encode_strips(columns))
            : fixture::record_320x200x256(block, fixture::encode_plane_runs(columns.pixels));
    return picture;
}

// Line `y` of `shot` shows the picture's columns in `width` screen columns
// from `left`, black on either side. Shown larger, each column is a whole
// block of the picture's colour, n or n + 1 screen columns wide where the
// scale lies between n and n + 1, and none is missing; shown smaller, each
// screen column is the mean of the picture columns it covers.
testing::AssertionResult columns_shown(const fixture::Screenshot& shot, int y, int left, int width,
                                       const std::vector<std::uint32_t>& colours) {
    // Black next to either edge shows that the picture ends there. An edge at the border of the
    // screen has no neighbour, and the check is left out. This works because the pictures used
    // have no black column.
    if ((left > 0 && shot.at(left - 1, y) != 0) ||
        (left + width < shot.width && shot.at(left + width, y) != 0)) {
        return testing::AssertionFailure()
               << "the picture is not " << width << " wide from " << left;
    }
    const auto count = static_cast<std::int64_t>(colours.size());
    if (width >= count) {
        std::vector<int> widths(colours.size());
        std::size_t column = 0;
        for (int x = 0; x < width; ++x) {
            // The search through the picture columns moves forward and never back. A column that
            // was skipped keeps the width 0, and a colour that is out of order or mixed runs off
            // the end and fails below.
            while (column < colours.size() && shot.at(left + x, y) != colours[column]) {
                ++column;
            }
            if (column == colours.size()) {
                return testing::AssertionFailure()
                       << "screen column " << x << " shows " << std::hex << shot.at(left + x, y);
            }
            ++widths[column];
        }
        // For 320 columns in 1000 this is 3, so widths of 3 and 4 pass. As the picture is at least
        // as wide as its column count, `narrow` is 1 or more and a missing column fails. Where the
        // scale is whole, as with 640, the widths have to add up to the total, so they must all be
        // exactly 2.
        const int narrow = width / static_cast<int>(count);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            if (widths[c] != narrow && widths[c] != narrow + 1) {
                return testing::AssertionFailure()
                       << "picture column " << c << " is " << widths[c] << " wide";
            }
        }
        return testing::AssertionSuccess();
    }
    for (std::int64_t x = 0; x < width; ++x) {
        // Screen column x covers [x * count, (x + 1) * count) in units of a
        // width-th of a picture column.
        std::array<std::int64_t, 3> sum{};
        // Whole-number units avoid rounding. With 640 columns in 500, screen column 1 covers 640
        // to 1280, and picture column c covers 500c to 500c + 500. The loop then starts at 640 /
        // 500 = 1 and ends after column 2, which begins at 1000.
        for (std::int64_t c = x * count / width; c * width < (x + 1) * count; ++c) {
            // The length of the overlap of the two ranges. In the example column 1 gives 1000 -
            // 640 = 360 and column 2 gives 1280 - 1000 = 280, together 640. The shares of a screen
            // column add up to `count`, which is why the sum is divided by it below.
            const std::int64_t share =
                std::min((x + 1) * count, (c + 1) * width) - std::max(x * count, c * width);
            // Parts 0, 1 and 2 are red, green and blue, taken from bits 16, 8 and 0.
            for (int part = 0; part < 3; ++part) {
                sum[part] += share * ((colours[c] >> (16 - 8 * part)) & 0xFFU);
            }
        }
        const std::uint32_t seen = shot.at(left + static_cast<int>(x), y);
        for (int part = 0; part < 3; ++part) {
            const auto mean = static_cast<double>(sum[part]) / static_cast<double>(count);
            const auto value = static_cast<double>((seen >> (16 - 8 * part)) & 0xFFU);
            // A difference of 1 is allowed because the screen holds whole numbers and the mean
            // need not be one.
            if (std::abs(mean - value) > 1) {
                return testing::AssertionFailure() << "screen column " << x << " shows " << std::hex
                                                   << seen << ", not the mean of its columns";
            }
        }
    }
    return testing::AssertionSuccess();
}

// A screenshot once line `y` shows the picture from `left`.
std::optional<fixture::Screenshot> picture_from(const fixture::VirtualDisplay& display, int left,
                                                int y) {
    // Holds the latest screenshot, which is returned even if the picture never appeared as asked,
    // so callers still have to check the pixels they care about.
    std::optional<fixture::Screenshot> shot;
    for (int attempt = 0; attempt < 100; ++attempt) {
        shot = display.screenshot();
        // The pixel at `left` must show the picture and the one before it the black beside it. At
        // the edge of the screen there is no pixel before, and testing for 0 first keeps the read
        // from going to -1.
        if (shot && shot->at(left, y) != 0 && (left == 0 || shot->at(left - 1, y) == 0)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return shot;
}

// columns_shown on the screen once the window has drawn what it was asked.
testing::AssertionResult columns_become(const fixture::VirtualDisplay& display, int y, int left,
                                        int width, const std::vector<std::uint32_t>& colours) {
    // Replaced by the outcome of each later attempt, so a failure reports what was wrong on the
    // last screenshot. This text remains only if none could be taken.
    testing::AssertionResult result = testing::AssertionFailure() << "no screenshot";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::optional<fixture::Screenshot> shot = display.screenshot();
        if (shot) {
            result = columns_shown(*shot, y, left, width, colours);
            if (result) {
                return result;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return result;
}

// Resizes the window to several shapes and checks that the picture takes the largest 4:3 area in
// it, centred, with no column lost or blended.
TEST_F(ReelviewWindow, ThePictureFillsTheWindowAndEveryColumnStaysWhole) {
    const ColumnPicture small = column_picture(320);
    work_folder.write("film.cap", fixture::capture_file({small.record}));
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/1 "));
    struct WindowArea {
        int x;
        int y;
        int width;
        int height;
    };
    struct SizeCase {
        int width;
        int height;
        WindowArea area;  // of the picture in the window
    };
    const SizeCase cases[] = {
        // The first window, in the middle of the 1024x768 screen.
        {640, 480, {0, 0, 640, 480}},
        // 3.125 times as wide: blocks of 3 and 4.
        {1000, 750, {0, 0, 1000, 750}},
        // 1.5625 times: blocks of 1 and 2.
        {500, 400, {0, 12, 500, 375}},
        // Wider than 4:3: the picture in the middle.
        {1000, 600, {100, 0, 800, 600}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // With the window in the corner of the screen, positions in the window are also positions
        // on the screen, and the widest case, 1000, still fits on the 1024 columns.
        ASSERT_TRUE(x_display->xdotool("search --class reelview windowmove --sync 0 0"));
        ASSERT_TRUE(x_display->xdotool("search --class reelview windowsize --sync " +
                                       std::to_string(c.width) + " " + std::to_string(c.height)));
        // The middle line of the picture, well away from its upper and lower edges; the first and
        // last lines are checked on their own below.
        const int y = c.area.y + c.area.height / 2;
        EXPECT_TRUE(columns_become(*x_display, y, c.area.x, c.area.width, small.colours));
        const std::optional<fixture::Screenshot> shot = x_display->screenshot();
        ASSERT_TRUE(shot.has_value());
        // The picture's first and last lines are the area's.
        EXPECT_NE(shot->at(c.area.x, c.area.y), 0U);
        EXPECT_NE(shot->at(c.area.x, c.area.y + c.area.height - 1), 0U);
        if (c.area.y > 0) {
            EXPECT_EQ(shot->at(c.area.x, c.area.y - 1), 0U);
            EXPECT_EQ(shot->at(c.area.x, c.area.y + c.area.height), 0U);
        }
    }
}

TEST_F(ReelviewWindow, ASmallerWindowShowsEveryColumnByItsShare) {
    // 640 columns in 500: each screen column the mean of those it covers.
    const ColumnPicture wide = column_picture(640);
    work_folder.write("film.cap", fixture::capture_file({wide.record}));
    // Started directly because start_viewer asks for vga, which has no such mode. The ati hardware
    // shows it.
    viewer_program.emplace("reelview", std::vector<std::string>{"--hardware", "ati", "film.cap"},
                           work_folder.path(), x_display->name());
    ASSERT_TRUE(title_becomes("film.cap - 1/1 - 640x480 256 colours"));
    ASSERT_TRUE(x_display->xdotool("search --class reelview windowmove --sync 0 0"));
    ASSERT_TRUE(x_display->xdotool("search --class reelview windowsize --sync 500 400"));
    EXPECT_TRUE(columns_become(*x_display, 200, 0, 500, wide.colours));
}

TEST_F(ReelviewWindow, FullScreenFillsTheScreenAtTheFourToThreeShape) {
    // Replaces the display that SetUp started with a wider one, so that a 4:3 picture leaves black
    // at the sides. It has to be done before the viewer is started on it.
    x_display.emplace(1366, 768);
    ASSERT_FALSE(x_display->name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(x_display->start_window_manager());
    const ColumnPicture small = column_picture(320);
    work_folder.write("film.cap", fixture::capture_file({small.record}));
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/1 "));
    ASSERT_TRUE(press("f"));
    // The status line shows under the picture, which keeps its shape above it.
    std::optional<fixture::Screenshot> shot;
    // The window of 640 columns begins at (1366 - 640) / 2 = 363, so column 200 is lit only once
    // the picture fills the screen. The picture over the status line is a little narrower than
    // 1024, and column 200 leaves room for that.
    for (int attempt = 0; attempt < 100 && !(shot && shot->at(200, 384) != 0); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shot = x_display->screenshot();
    }
    ASSERT_TRUE(shot.has_value());
    int band = 0;
    // Counts the black lines up from the bottom of the screen, in its middle column. A band of at
    // least one line shows that the picture stops above the bottom to make room for the status
    // line.
    while (band < 100 && shot->at(683, 767 - band) == 0) {
        ++band;
    }
    EXPECT_GT(band, 0);
    // Without it, 1024x768 in the middle: blocks of 3 and 4.
    ASSERT_TRUE(press("i"));
    // The full picture is 768 * 4 / 3 = 1024 wide and begins at (1366 - 1024) / 2 = 171. Checking
    // the bottom, middle and top lines shows that it now takes the whole height as well.
    EXPECT_TRUE(columns_become(*x_display, 767, 171, 1024, small.colours));
    EXPECT_TRUE(columns_become(*x_display, 384, 171, 1024, small.colours));
    EXPECT_TRUE(columns_become(*x_display, 0, 171, 1024, small.colours));
}

TEST_F(ReelviewWindow, ZoomKeysScaleThePictureAroundTheMiddle) {
    const ColumnPicture small = column_picture(320);
    work_folder.write("film.cap", fixture::capture_file({small.record}));
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/1 "));
    // The 640x480 window in the middle of the 1024x768 screen.
    struct ZoomCase {
        const char* key;
        int width;  // of the picture, in the middle of the window
    };
    // Each width depends on the zoom before it, so the order of the cases matters. From 320, plus
    // gives 480 and then 640, and minus goes back the same way and on to 213, a factor of 1.5
    // below 320. The key w brings the picture to the 640 of the window, and equal does the same
    // from 320.
    const ZoomCase cases[] = {
        {"1", 320},     {"plus", 480}, {"plus", 640}, {"minus", 480}, {"minus", 320},
        {"minus", 213}, {"w", 640},    {"1", 320},    {"equal", 640},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.width));
        ASSERT_TRUE(press(c.key));
        // The window begins at column (1024 - 640) / 2 = 192 of the screen, and the picture is
        // centred in it: a width of 480 begins at 192 + 80 = 272. For 213 the odd column left over
        // goes to the right.
        const int left = 192 + (640 - c.width) / 2;
        EXPECT_TRUE(columns_become(*x_display, 384, left, c.width, small.colours));
    }
    // Zoomed in beyond the window, the middle of the picture stays in the
    // middle of the window.
    ASSERT_TRUE(press("plus"));
    const std::optional<fixture::Screenshot> shot = picture_from(*x_display, 192, 384);
    ASSERT_TRUE(shot.has_value());
    // Column 512 of the screen is the middle of the window, and column 160 is the middle of the
    // 320 of the picture. Column 191 lies just outside the window and stays black, so the enlarged
    // picture is cut off at the edge.
    EXPECT_EQ(shot->at(192 + 320, 384), small.colours[160]);
    EXPECT_EQ(shot->at(191, 384), 0U);
}

TEST_F(ReelviewWindow, MouseButtonsGoOnAndBack) {
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
    struct ButtonCase {
        const char* button;  // xdotool's number
        const char* title;
    };
    // Left click and wheel down go on, right click and wheel up back.
    const ButtonCase cases[] = {{"1", "film.cap - 2/3 "},
                                {"3", "film.cap - 1/3 "},
                                {"5", "film.cap - 2/3 "},
                                {"4", "film.cap - 1/3 "}};
    int x = 100;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        // Each click somewhere else, so that the pointer moves in between.
        x += 10;
        // %1 stands for the window that the search found, so the position counts from the corner
        // of that window. The short sleep lets the viewer see the pointer arrive before the button
        // is pressed.
        ASSERT_TRUE(x_display->xdotool(
            "search --sync --class reelview windowfocus --sync mousemove --window %1 " +
            std::to_string(x) + " 100 sleep 0.1 click " + std::string(c.button)));
        EXPECT_TRUE(title_becomes(c.title));
    }
}

TEST_F(ReelviewWindow, ADoubleClickTogglesFullScreen) {
    // The full-screen tests start a window manager first, since going to full screen is asked of
    // it.
    ASSERT_TRUE(x_display->start_window_manager());
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
    const int outside_x = 40;
    // Column 40 lies to the left of the window, which begins at 192. It has to be black first, or
    // the check at the end would prove nothing.
    EXPECT_TRUE(pixel_becomes(outside_x, 384, 0));
    ASSERT_TRUE(
        x_display->xdotool("search --sync --class reelview windowfocus --sync mousemove --sync "
                           "--window %1 100 100 click "
                           "--repeat 2 --delay 50 1"));
    // Blue is the second picture: the first click still goes on by one, and the second click turns
    // to full screen instead of going on again.
    EXPECT_TRUE(pixel_becomes(outside_x, 384, BLUE));
}

TEST_F(ReelviewWindow, APictureTheHardwareRefusesIsSaidInTheWindow) {
    // The simulated CGA shows no 256-colour picture: the window stays open
    // with the refusal in it, and says it on the terminal too.
    viewer_program.emplace("reelview", std::vector<std::string>{"--hardware", "cga", "film.cap"},
                           work_folder.path(), x_display->name(),
                           work_folder.path() / "viewer-output",
                           work_folder.path() / "viewer-errors");
    // No picture was shown, so the title has to be the name of the program alone.
    ASSERT_TRUE(title_becomes("reelview$"));
    // White text at the bottom of the black window.
    bool text = false;
    for (int attempt = 0; attempt < 100 && !text; ++attempt) {
        const std::optional<fixture::Screenshot> shot = x_display->screenshot();
        for (int x = 192; shot && x < 192 + 640 && !text; ++x) {
            for (int y = 144 + 400; y < 144 + 480 && !text; ++y) {
                text = shot->at(x, y) == 0xFFFFFF;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(text);
    EXPECT_FALSE(viewer_program->wait(0).has_value());
    press("q");
    // The exit status still says that the pictures were refused.
    EXPECT_EQ(viewer_program->wait(10), std::optional<int>(1));
    // Read after the program has ended, so that what it printed is completely in the file.
    const Bytes output = work_folder.read("viewer-output");
    const std::string said(output.begin(), output.end());
    EXPECT_NE(said.find("Cannot display this picture with your\r\ngraphics hardware."),
              std::string::npos)
        << said;
}

TEST_F(ReelviewWindow, TheGridShowsEveryPictureAndOpensTheOneChosen) {
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
    ASSERT_TRUE(press("t"));
    EXPECT_TRUE(title_becomes("reelview - 3 pictures$"));
    // Cells of 96x72 with gaps of 8, in the window at (192, 144): the
    // second picture is blue, the third green, the first of many colours.
    const auto middle_of = [](int cell) {
        // A cell and its gap take 96 + 8 = 104 columns, and 48 and 36 are half the size of a cell.
        // The middle of cell 1 is at (352, 188) on the screen and that of cell 2 at (456, 188).
        return std::pair{192 + 8 + cell * 104 + 48, 144 + 8 + 36};
    };
    // Neither picture has been opened in this run, so the grid has to draw them without waiting
    // for the user to reach them.
    EXPECT_TRUE(pixel_becomes(middle_of(1).first, middle_of(1).second, BLUE));
    EXPECT_TRUE(pixel_becomes(middle_of(2).first, middle_of(2).second, GREEN));
    // The arrows choose, Enter opens: a picture seen before.
    ASSERT_TRUE(press("Right"));
    ASSERT_TRUE(press("Return"));
    EXPECT_TRUE(title_becomes("film.cap - 2/3 "));
    EXPECT_TRUE(centre_becomes(BLUE));
    // A click opens one the run has not come to yet.
    ASSERT_TRUE(press("t"));
    ASSERT_TRUE(title_becomes("reelview - 3 pictures$"));
    // xdotool wants a position inside the window here, so the corner of the window at (192, 144)
    // is taken off again: cell 2 is clicked at (264, 44).
    ASSERT_TRUE(x_display->xdotool(
        "search --sync --class reelview windowfocus --sync mousemove --window %1 " +
        std::to_string(middle_of(2).first - 192) + " " + std::to_string(middle_of(2).second - 144) +
        " click 1"));
    EXPECT_TRUE(title_becomes("film.cap - 3/3 "));
    EXPECT_TRUE(centre_becomes(GREEN));
    // And t goes back to the picture without choosing.
    ASSERT_TRUE(press("t"));
    ASSERT_TRUE(title_becomes("reelview - 3 pictures$"));
    ASSERT_TRUE(press("t"));
    EXPECT_TRUE(title_becomes("film.cap - 3/3 "));
    press("q");
    EXPECT_EQ(viewer_program->wait(10), std::optional<int>(0));
}

TEST_F(ReelviewWindow, TheWindowHasTheProjectsIcon) {
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
    // The window is found by its title. The pixels of the icon carry their opacity in the top
    // byte, which screenshots compared elsewhere in these tests do not use.
    const std::optional<fixture::Screenshot> icon = x_display->window_icon("film.cap");
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 64);
    EXPECT_EQ(icon->height, 64);
    // The sky of the picture in the film's frame: opaque #0000aa.
    EXPECT_EQ(icon->at(20, 20), 0xFF0000AAU);
    // Outside the film: clear.
    EXPECT_EQ(icon->at(1, 1) >> 24U, 0U);
}

// Both keys must end the program with status 0 while pictures are still left to show. Each key
// needs a viewer of its own, started after the last one has gone.
TEST_F(ReelviewWindow, QuitKeysEndTheRunAtOnce) {
    for (const char* key : {"q", "Escape"}) {
        SCOPED_TRACE(key);
        start_viewer();
        ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
        // The window may be gone before xdotool is done with it; the
        // program's exit tells.
        press(key);
        EXPECT_EQ(viewer_program->wait(10), std::optional<int>(0));
    }
}

TEST_F(ReelviewWindow, FullScreenGoesOnAndOff) {
    ASSERT_TRUE(x_display->start_window_manager());
    start_viewer();
    // The second picture is one solid colour, so a single pixel anywhere in its area tells whether
    // it is shown there.
    ASSERT_TRUE(press("space"));
    EXPECT_TRUE(centre_becomes(BLUE));
    // The window is 640x480 in the middle of the 1024x768 screen; full
    // screen shows the picture three times as wide: 960x720.
    const int outside_x = 40;
    EXPECT_TRUE(pixel_becomes(outside_x, 384, 0));
    // Each key is pressed twice and leaves the window as it was, so the second key starts from the
    // same state as the first.
    for (const char* key : {"f", "F11"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(press(key));
        EXPECT_TRUE(pixel_becomes(outside_x, 384, BLUE));
        ASSERT_TRUE(press(key));
        EXPECT_TRUE(pixel_becomes(outside_x, 384, 0));
    }
}

// Saving must never overwrite: the same picture saved again gets -2 and then -3 after its number.
// The third save comes after leaving the picture and returning, so the picture shown again must be
// saved as it was the first time.
TEST_F(ReelviewWindow, SaveWritesTheShownPictureNextToTheCapture) {
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
    ASSERT_TRUE(press("s"));
    ASSERT_TRUE(press("s"));
    ASSERT_TRUE(press("space"));
    ASSERT_TRUE(press("Left"));
    ASSERT_TRUE(press("s"));
    press("q");
    EXPECT_EQ(viewer_program->wait(10), std::optional<int>(0));
    const std::string said =
        OPENING + "Saved film-01.png\nSaved film-01-2.png\nSaved film-01-3.png\n";
    // The whole output is compared, so the names have to come in the order of saving and nothing
    // else may be printed.
    EXPECT_EQ(work_folder.read("viewer-output"), Bytes(said.begin(), said.end()));
    for (const char* name : {"film-01.png", "film-01-2.png", "film-01-3.png"}) {
        SCOPED_TRACE(name);
        const fixture::PngPicture png = fixture::read_png(work_folder.path() / name);
        ASSERT_EQ(png.error, "");
        // The files hold the pixels of the capture, not the enlarged ones seen in the window.
        EXPECT_TRUE(png.pixels == first_image.pixels);
    }
}

TEST_F(ReelviewWindow, APictureThatCannotBeSavedIsNamedWithTheReason) {
    // A disk of two pages: one for the capture, one taken by a filler.
    const fixture::SmallDisk disk(work_folder.path() / "disk", 8);
    if (!disk.skip_reason().empty()) {
        GTEST_SKIP() << disk.skip_reason();
    }
    // The picture is of one colour and packs small enough for the capture to fit in one page of
    // 4096 bytes. The filler takes the other, so no room is left for a PNG.
    ASSERT_TRUE(fixture::write_file(work_folder.path() / "disk" / "film.cap",
                                    fixture::capture_file({solid_picture(63, 0, 0)})));
    ASSERT_TRUE(fixture::write_file(work_folder.path() / "disk" / "filler", Bytes(4096)));
    start_viewer("disk/film.cap");
    // The capture was given as disk/film.cap; the title leaves out the folder, while the message
    // below names it.
    ASSERT_TRUE(title_becomes("film.cap - 1/1 "));
    ASSERT_TRUE(press("s"));
    press("q");
    // A save that fails is reported but does not count as a failure of the run, so the status
    // stays 0. Standard output has the banner and no line about a saved file.
    EXPECT_EQ(viewer_program->wait(10), std::optional<int>(0));
    const std::string said = "reelview: disk/film-01.png: No space left on device\n";
    EXPECT_EQ(work_folder.read("viewer-errors"), Bytes(said.begin(), said.end()));
    EXPECT_EQ(work_folder.read("viewer-output"), Bytes(OPENING.begin(), OPENING.end()));
    EXPECT_FALSE(std::filesystem::exists(work_folder.path() / "disk" / "film-01.png"));
}

TEST_F(ReelviewWindow, ClosingTheWindowEndsTheRun) {
    start_viewer();
    ASSERT_TRUE(title_becomes("film.cap - 1/3 "));
    // Closing the window from outside counts as an ordinary way to end, with the same status as
    // the quit keys.
    ASSERT_TRUE(x_display->close_window("film.cap"));
    EXPECT_EQ(viewer_program->wait(10), std::optional<int>(0));
}

}  // namespace

namespace {

// Uses its own display rather than the fixture, so Xvfb and xdotool are enough to run it. The
// second capture is a bare record with another extension, which has to be taken like the first.
TEST(ReelviewWindowTitle, FollowsEachCaptureOfARunOverSeveral) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!have_program(tool)) {
            GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh installs it)";
        }
    }
    fixture::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempFolder folder;
    folder.write("first.cap",
                 fixture::capture_file({solid_picture(63, 0, 0), solid_picture(0, 63, 0)}));
    folder.write("second.pic", solid_picture(0, 0, 63));
    // The option comes after the captures and is joined to its value with an equals sign, so this
    // form of the command line is tried as well. The viewer is declared last and therefore
    // destroyed before the folder and the display it uses.
    fixture::BackgroundProgram viewer("reelview", {"first.cap", "second.pic", "--hardware=vga"},
                                      folder.path(), display.name());
    // Finds the window by its full title and then sends the key, so each call first waits until
    // the expected picture has been reached.
    const auto press_space_in = [&](const std::string& title) {
        return display.xdotool("search --sync --name '^" + title +
                               "$' windowfocus --sync key space");
    };
    EXPECT_TRUE(press_space_in("first.cap - 1/2 - 320x200 256 colours - vga"));
    EXPECT_TRUE(press_space_in("first.cap - 2/2 - 320x200 256 colours - vga"));
    ASSERT_TRUE(display.xdotool("search --sync --name '^second.pic - 1/1 - '"));
    // Going back from the first picture of a capture opens the last of the
    // one before; Home and End go across the whole list.
    ASSERT_TRUE(display.xdotool("search --name '^second.pic' windowfocus --sync key Left"));
    EXPECT_TRUE(display.xdotool("search --sync --name '^first.cap - 2/2 - '"));
    ASSERT_TRUE(display.xdotool("search --name '^first.cap' windowfocus --sync key Home"));
    EXPECT_TRUE(display.xdotool("search --sync --name '^first.cap - 1/2 - '"));
    ASSERT_TRUE(display.xdotool("search --name '^first.cap' windowfocus --sync key End"));
    EXPECT_TRUE(display.xdotool("search --sync --name '^second.pic - 1/1 - '"));
    // Going on from the last picture of all stays on it.
    ASSERT_TRUE(display.xdotool("search --name '^second.pic' windowfocus --sync key space"));
    // The title is already the one expected and the program should stay open, so a wrong exit
    // needs this time to happen before the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(viewer.wait(0).has_value());
    ASSERT_TRUE(display.close_window("second.pic"));
    EXPECT_EQ(viewer.wait(10), std::optional<int>(0));
}

// End is pressed while the first picture of the first capture is on view, so the program has to
// work through the rest of that capture and all of the next one before it can stop at 2/2.
TEST(ReelviewWindowTitle, EndGoesAcrossCapturesNotYetShown) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!have_program(tool)) {
            GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh installs it)";
        }
    }
    fixture::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempFolder folder;
    folder.write("first.cap",
                 fixture::capture_file({solid_picture(63, 0, 0), solid_picture(0, 63, 0)}));
    folder.write("second.cap",
                 fixture::capture_file({solid_picture(0, 0, 63), solid_picture(63, 63, 0)}));
    fixture::BackgroundProgram viewer("reelview", {"--hardware=vga", "first.cap", "second.cap"},
                                      folder.path(), display.name());
    ASSERT_TRUE(display.xdotool("search --sync --name '^first.cap - 1/2 - '"));
    ASSERT_TRUE(display.xdotool("search --name '^first.cap' windowfocus --sync key End"));
    EXPECT_TRUE(display.xdotool("search --sync --name '^second.cap - 2/2 - '"));
    // Going back by Home has to cross into the earlier capture again, and the title must follow
    // with its name and its own count.
    ASSERT_TRUE(display.xdotool("search --name '^second.cap' windowfocus --sync key Home"));
    EXPECT_TRUE(display.xdotool("search --sync --name '^first.cap - 1/2 - '"));
    ASSERT_TRUE(display.close_window("first.cap"));
    EXPECT_EQ(viewer.wait(10), std::optional<int>(0));
}

}  // namespace
