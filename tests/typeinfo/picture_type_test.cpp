/*
 * Runs the utility's type report on a simulated DOS machine and compares its console output,
 * character for character, with the expected sentence. A table of small files, built by the
 * fixtures or altered by the helpers here, covers the recognised formats and near misses of them;
 * two further tests cover a failing directory read and the limit on directory entries. Each run
 * gets a fresh machine, so no file or beep carries over.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/utility_run.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"

namespace {

using fixture::Bytes;
using fixture::HalvexEntry;
using fixture::PcxFields;
using fixture::SimMachine;
using platform::sim::DosCall;

const std::string UNSUPPORTED = "This file is not in supported format.\r\n\n";

// The caller gives the mode text with its own ending, because the formats differ: "16 color mode."
// for some, "16 colors mode" without a full stop for PCX, BMP and TIFF.
std::string line(const std::string& format, const std::string& mode) {
    return "Picture is in " + format + " format: " + mode + "\r\n";
}

// The colours follow from bits times planes: 1 bit in 4 planes is 4 bits, or 16 colours. The other
// fields keep the defaults of PcxFields.
PcxFields pcx(std::uint8_t bits, std::uint8_t planes) {
    PcxFields fields;
    fields.bits_per_pixel = bits;
    fields.planes = planes;
    return fields;
}

// Sets the three places where a PCX header can state a size. The cases below expect the screen
// size to be tried first, then the window, then the device resolution; x_max and y_max are last
// positions, so 639 by 479 means 640x480.
PcxFields pcx_sized(PcxFields fields, std::uint16_t screen_width, std::uint16_t screen_height,
                    std::uint16_t x_max, std::uint16_t y_max, std::uint16_t device_width,
                    std::uint16_t device_height) {
    fields.screen_width = screen_width;
    fields.screen_height = screen_height;
    fields.x_max = x_max;
    fields.y_max = y_max;
    fields.device_width = device_width;
    fields.device_height = device_height;
    return fields;
}

Bytes with_word(Bytes bytes, std::size_t offset, std::uint16_t value) {
    fixture::put_word(bytes, offset, value);
    return bytes;
}

// `count` must not exceed the size of `bytes`, since the end of the range is not checked.
Bytes first_bytes(const Bytes& bytes, std::size_t count) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

struct TypeCase {
    const char* what;
    Bytes file;
    std::string report;
};

TEST(PictureType, ReportsEachFormatWithItsResolutionAndColours) {
    // A PCX or BMP size that matches no known mode comes out as 640x480, as for the BMP of 800x600
    // and the one with height -200. For Halvex the first entry with tag 0x0200 inside the count
    // decides, so 0x0411 wins over the 0x0013 behind it.
    const TypeCase cases[] = {
        {"capture mode 1", fixture::picture_record(0xC184, 1, 128),
         line("Vistaloom Live!", "640x200 16 color mode.")},
        {"capture mode 7", fixture::picture_record(0xC184, 7, 128),
         line("Vistaloom Live!", "640x480 16 color mode.")},
        {"capture mode 8", fixture::picture_record(0xC184, 8, 128),
         line("Vistaloom Live!", "320x200 4 color mode.")},
        {"capture mode 2", fixture::picture_record(0xC184, 2, 128), UNSUPPORTED},
        {"capture 0xC185 mode ignored", fixture::picture_record(0xC185, 99, 128),
         line("Vistaloom Live!", "320x200 256 color mode.")},
        {"PCX window 0..639 by 0..479",
         fixture::pcx_header(pcx_sized(pcx(1, 4), 0, 0, 639, 479, 0, 0)),
         line("PCX", "640x480 16 colors mode")},
        {"PCX window 0..319 by 0..199",
         fixture::pcx_header(pcx_sized(pcx(8, 1), 0, 0, 319, 199, 0, 0)),
         line("PCX", "320x200 256 colors mode")},
        {"PCX screen size first",
         fixture::pcx_header(pcx_sized(pcx(1, 1), 640, 200, 319, 199, 0, 0)),
         line("PCX", "640x200 2 colors mode")},
        {"PCX device resolution last",
         fixture::pcx_header(pcx_sized(pcx(2, 1), 800, 600, 799, 599, 640, 350)),
         line("PCX", "640x350 4 colors mode")},
        {"PCX nothing matches, 24 bits",
         fixture::pcx_header(pcx_sized(pcx(8, 3), 1, 2, 3, 4, 5, 6)),
         line("PCX", "640x480 RGB colors mode")},
        {"PCX 3 bits", fixture::pcx_header(pcx(3, 1)), line("PCX", "640x480 8 colors mode")},
        {"PCX 7 bits", fixture::pcx_header(pcx(7, 1)), line("PCX", "640x480 128 colors mode")},
        // The product keeps its low 16 bits: 256 x 256 is 0.
        {"PCX 0 planes", fixture::pcx_header(pcx(8, 0)), line("PCX", "640x480 RGB colors mode")},
        {"BMP info header", fixture::bmp_header(640, 480, 4),
         line("Nimbix BMP", "640x480 16 colors mode")},
        {"BMP core header", fixture::bmp_header(640, 350, 4, true),
         line("Nimbix BMP", "640x350 16 colors mode")},
        {"BMP 320x200 8 bits", fixture::bmp_header(320, 200, 8),
         line("Nimbix BMP", "320x200 256 colors mode")},
        {"BMP stored top to bottom", fixture::bmp_header(320, -200, 8),
         line("Nimbix BMP", "640x480 256 colors mode")},
        {"BMP 5 and 6 bits", fixture::bmp_header(640, 200, 5),
         line("Nimbix BMP", "640x200 32 colors mode")},
        {"BMP 6 bits", fixture::bmp_header(640, 200, 6),
         line("Nimbix BMP", "640x200 64 colors mode")},
        {"BMP 24 bits", fixture::bmp_header(800, 600, 24),
         line("Nimbix BMP", "640x480 RGB colors mode")},
        {"TIFF little-endian", fixture::tiff_header(false),
         line("TIFF", "640x480 256 colors mode")},
        {"TIFF big-endian", fixture::tiff_header(true), line("TIFF", "640x480 256 colors mode")},
        {"PC Vistaloom mode 4", fixture::pc_vistaloom_header(4),
         line("PC Vistaloom", "320x200 4 color mode.")},
        {"PC Vistaloom mode 6", fixture::pc_vistaloom_header(6),
         line("PC Vistaloom", "640x200 2 color mode.")},
        {"PC Vistaloom mode 5", fixture::pc_vistaloom_header(5), UNSUPPORTED},
        {"Halvex 0x0013", fixture::halvex_file({{0x0200, 0x0013}}, 1),
         line("Halvex", "320x200 256 color mode.")},
        {"Halvex 0x0012 behind other entries",
         fixture::halvex_file({{0x0100, 0x0013}, {0x0300, 0x0013}, {0x0200, 0x0012}}, 3),
         line("Halvex", "640x480 16 color mode.")},
        {"Halvex first of two picture entries",
         fixture::halvex_file({{0x0200, 0x0411}, {0x0200, 0x0013}}, 2),
         line("Halvex", "640x480 256 color mode.")},
        {"Halvex entry beyond the count", fixture::halvex_file({{0x0100, 0}, {0x0200, 0x0013}}, 1),
         UNSUPPORTED},
        {"Halvex count 0", fixture::halvex_file({{0x0200, 0x0013}}, 0), UNSUPPORTED},
        {"Halvex unknown video mode", fixture::halvex_file({{0x0200, 0x0010}}, 1), UNSUPPORTED},
        {"Halvex wrong tag at 0x0A",
         with_word(fixture::halvex_file({{0x0200, 0x0013}}, 1), 0x0A, 0x0100), UNSUPPORTED},
        // The directory lies past the end of the file: nothing read, no match.
        {"Halvex header alone", first_bytes(fixture::halvex_file({{0x0200, 0x0013}}, 1), 128),
         UNSUPPORTED},
        {"nothing known", Bytes(200, 0x55), UNSUPPORTED},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        // Stored in capitals but asked for in lower case, with the leading space of a DOS command
        // tail.
        machine.files.add_file("PICTURE", c.file);
        machine.run(core::UtilityMode::TYPE_REPORT, " picture");
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT), c.report);
        // An unsupported file is an ordinary answer, without the beep that a read error gives.
        EXPECT_EQ(machine.console.beeps(), 0);
    }
}

TEST(PictureType, HalvexDirectoryReadErrorIsFatal) {
    SimMachine machine;
    machine.files.add_file("PICTURE", fixture::halvex_file({{0x0200, 0x0013}}, 1));
    // A read that fails differs from one that finds no data: the header-alone case above ends in
    // the unsupported message, this one in the error text and a beep.
    machine.files.fail_call(DosCall::READ, 2, 5);
    machine.run(core::UtilityMode::TYPE_REPORT, " picture");
    EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT),
              "********************* ERROR *********************\r\n"
              "Cannot read from source file.\r\n\n");
    EXPECT_EQ(machine.console.beeps(), 1);
}

// A directory full of other entries: never more than 20 are examined,
// whatever the count says.
TEST(PictureType, HalvexSearchStopsAtTheTwentyEntriesRead) {
    // The one picture entry is number 21, at index 20, and the count of 0xFFFF would allow it. A
    // search that went that far would report 320x200 with 256 colours.
    std::vector<HalvexEntry> entries(21, HalvexEntry{0x0100, 0});
    entries[20] = {0x0200, 0x0013};
    SimMachine machine;
    machine.files.add_file("PICTURE", fixture::halvex_file(entries, 0xFFFF));
    machine.run(core::UtilityMode::TYPE_REPORT, " picture");
    EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT), UNSUPPORTED);
}

}  // namespace
