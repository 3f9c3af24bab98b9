#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "display/display_driver.hpp"
#include "display/palette.hpp"
#include "fixtures/picture_encoder.hpp"
#include "tests/display/display_fixture.hpp"
#include "tests/support/png_reader.hpp"

namespace {

using fixture::Bytes;
using fixture::DisplayMachine;
using platform::sim::PcProfile;
using platform::sim::Rgb6;
using platform::sim::ScreenImage;

const std::string HARDWARE_MESSAGE =
    "Cannot display this picture with your\r\ngraphics hardware.\r\n\n";
const std::string FORMAT_MESSAGE = "Cannot display this picture format\r\n\n";

// A 6-bit DAC level as a display of today shows it: round(v * 255 / 63).
std::uint8_t eight_bit(std::uint8_t level) {
    return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

// The colours of golden file `name`: a PNG whose palette is the colour each
// pixel value must show, drawn as swatches in the order of the values.
std::vector<std::array<std::uint8_t, 3>> golden_colours(const std::string& name) {
    const fixture::PngPicture golden =
        fixture::read_png(std::filesystem::path(REEL_TEST_SOURCE_DIR) / "display/golden" / name);
    EXPECT_EQ(golden.error, "") << name;
    return golden.palette;
}

struct KindCase {
    const char* what;
    std::uint16_t mode;  // 0 for 320x200 with 256 colours
    std::uint8_t colour_table_present;
    const char* golden;  // the colours the screen must show
};

// The palette registers and colour table of the pictures below: every
// entry different, with intensity and secondary bits and bits above them.
fixture::PlanarRecordFields fields_of(const KindCase& c) {
    fixture::PlanarRecordFields fields;
    fields.mode = c.mode;
    fields.colour_table_present = c.colour_table_present;
    for (std::size_t i = 0; i < 16; ++i) {
        fields.palette_registers[i] = static_cast<std::uint8_t>((i * 0x13 + 5) & 0x7F);
        fields.colour_table[3 * i] = static_cast<std::uint8_t>(63 - 3 * i);
        fields.colour_table[3 * i + 1] = static_cast<std::uint8_t>(2 * i);
        fields.colour_table[3 * i + 2] = static_cast<std::uint8_t>(20 + i);
    }
    return fields;
}

Bytes palette_block() {
    Bytes block(768);
    for (std::size_t i = 0; i < 256; ++i) {
        block[i] = static_cast<std::uint8_t>(i % 64);
        block[256 + i] = static_cast<std::uint8_t>((i * 7) % 64);
        block[512 + i] = static_cast<std::uint8_t>(63 - i % 64);
    }
    return block;
}

Bytes record_of(const KindCase& c, const fixture::Image& image) {
    if (c.mode == 0) {
        return fixture::record_320x200x256(palette_block(),
                                           fixture::encode_plane_runs(image.pixels));
    }
    return fixture::planar_record(
        fields_of(c), fixture::encode_plane_runs(fixture::stored_planes(c.mode, image)));
}

TEST(DisplayPath, EveryKindReachesTheScreenPixelAndColourExact) {
    const KindCase cases[] = {
        // Through the CGA colours of a 200-line mode, 6 is brown.
        {"640x200", 1, 0, "640x200.png"},
        // The 64 colours; a colour table counts only for 640x480.
        {"640x350", 3, 1, "640x350.png"},
        // The 16 colours with intensity, 6 dark yellow.
        {"640x480", 7, 0, "640x480.png"},
        {"640x480 with another colour table mark", 7, 2, "640x480_other_table_mark.png"},
        {"640x480 with its colour table", 7, 1, "640x480_colour_table.png"},
        {"320x200 with 256 colours", 0, 0, "320x200x256.png"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fixture::Image image =
            c.mode == 0 ? fixture::sample_image(320, 200, 256, 21)
                        : fixture::sample_image(640, fixture::lines_of_mode(c.mode), 16, 22);
        DisplayMachine display;
        display.run(record_of(c, image));
        EXPECT_EQ(display.output(), "");
        ASSERT_EQ(display.keeper.screens.size(), 1U);
        const ScreenImage& screen = display.keeper.screens[0];
        EXPECT_EQ(screen.width, image.width);
        EXPECT_EQ(screen.height, image.height);
        EXPECT_TRUE(screen.pixels == image.pixels);
        std::vector<std::array<std::uint8_t, 3>> shown;
        for (const Rgb6& colour : screen.colours) {
            shown.push_back(
                {eight_bit(colour.red), eight_bit(colour.green), eight_bit(colour.blue)});
        }
        EXPECT_EQ(shown, golden_colours(c.golden));

        // Back in text mode after the key.
        EXPECT_EQ(display.vga().mode(), 0x03);
    }
}

TEST(DisplayPath, OverscanTakesColourOneOnlyFor640x200) {
    for (const int kind : {1, 3, 7}) {
        const auto mode = static_cast<std::uint16_t>(kind);
        SCOPED_TRACE(mode);
        fixture::PlanarRecordFields fields;
        fields.mode = mode;
        fields.palette_registers[1] = 0x0C;
        fixture::RecordAtHand at_hand(fixture::planar_record(fields, {}));
        at_hand.run.display.display_kind = mode;
        at_hand.run.display.header_palette = true;
        at_hand.machine.pc.set_video_mode(mode == 1 ? 0x0E : mode == 3 ? 0x10 : 0x12);
        program_16_colour_palette(at_hand.run);
        EXPECT_EQ(at_hand.vga().attribute(0x11), mode == 1 ? 0x3C : 0x00);
    }
}

// Three pictures in a row: each in its own mode from text mode, a key
// each, text mode after each. No keys are scripted, so every wait gets
// Escape, which goes on like any other key.
TEST(DisplayPath, ShowsPicturesOneAfterAnother) {
    const fixture::Image a = fixture::sample_image(640, 350, 16, 1);
    const fixture::Image b = fixture::sample_image(320, 200, 256, 2);
    const fixture::Image c = fixture::sample_image(640, 350, 16, 3);
    DisplayMachine display;
    display.run(fixture::capture_file(
        {record_of({"", 3, 0}, a), record_of({"", 0, 0}, b), record_of({"", 3, 0}, c)}));
    EXPECT_EQ(display.output(), "");
    ASSERT_EQ(display.keeper.screens.size(), 3U);
    EXPECT_TRUE(display.keeper.screens[0].pixels == a.pixels);
    EXPECT_TRUE(display.keeper.screens[1].pixels == b.pixels);
    EXPECT_TRUE(display.keeper.screens[2].pixels == c.pixels);
    EXPECT_EQ(
        display.machine.pc.log().only({"set_video_mode"}),
        (std::vector<std::string>{"set_video_mode 10", "set_video_mode 03", "set_video_mode 13",
                                  "set_video_mode 03", "set_video_mode 10", "set_video_mode 03"}));
    EXPECT_EQ(display.machine.console.keys_read(), 3);
    EXPECT_EQ(display.machine.console.beeps(), 0);
}

TEST(DisplayPath, HardwareWithoutTheModeGetsTheMessage) {
    struct Case {
        const char* what;
        PcProfile profile;
        std::uint16_t mode;
        bool shown;
    };
    const Case cases[] = {
        {"640x200 on an EGA", PcProfile::EGA, 1, true},
        {"640x350 on an EGA", PcProfile::EGA, 3, true},
        {"640x480 on an EGA", PcProfile::EGA, 7, false},
        {"320x200x256 on an EGA", PcProfile::EGA, 0, false},
        {"640x200 on a CGA", PcProfile::CGA, 1, false},
        {"640x350 on a CGA", PcProfile::CGA, 3, false},
        {"640x480 on a CGA", PcProfile::CGA, 7, false},
        {"320x200x256 on a CGA", PcProfile::CGA, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fixture::Image image =
            c.mode == 0 ? fixture::sample_image(320, 200, 256, 5)
                        : fixture::sample_image(640, fixture::lines_of_mode(c.mode), 16, 5);
        const Bytes record = record_of({"", c.mode, 0}, image);
        DisplayMachine display(c.profile);
        // Two records: the message does not end the run.
        display.run(fixture::capture_file({record, record}));
        EXPECT_EQ(display.output(), c.shown ? "" : HARDWARE_MESSAGE + HARDWARE_MESSAGE);
        EXPECT_EQ(display.machine.console.keys_read(), c.shown ? 2 : 0);
        EXPECT_EQ(display.machine.console.beeps(), 0);
        EXPECT_EQ(display.machine.pc.log().count("set_video_mode"), c.shown ? 4U : 0U);
    }
}

TEST(DisplayPath, RefusesRecordsItCannotShow) {
    const Bytes shown = record_of({"", 7, 0}, fixture::sample_image(640, 480, 16, 8));
    struct Case {
        const char* what;
        Bytes file;
        std::string output;
        int beeps;
        int pictures;
    };
    const Case cases[] = {
        {"first record 320x200 with 4 colours", fixture::picture_record(0xC184, 8, 3000),
         FORMAT_MESSAGE, 1, 0},
        {"first record of an unknown mode", fixture::picture_record(0xC184, 2, 3000),
         FORMAT_MESSAGE, 1, 0},
        {"first record of no known kind", fixture::picture_record(0x4B4F, 7, 3000), FORMAT_MESSAGE,
         1, 0},
        {"a later record of no known kind",
         fixture::capture_file({shown, fixture::picture_record(0x1234, 0, 3000), shown}), "", 0, 1},
        {"a later 320x200 with 4 colours",
         fixture::capture_file({shown, fixture::picture_record(0xC184, 8, 3000), shown}), "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayMachine display;
        display.run(c.file);
        EXPECT_EQ(display.output(), c.output);
        EXPECT_EQ(display.machine.console.beeps(), c.beeps);
        EXPECT_EQ(display.keeper.screens.size(), static_cast<std::size_t>(c.pictures));
        EXPECT_EQ(display.machine.files.open_handles(), 0U);
        if (c.pictures == 0) {
            // Nothing was shown and the hardware was not even looked at.
            EXPECT_TRUE(display.machine.pc.log().entries().empty());
        }
    }
}

// A plain VGA has neither a banked adapter nor the adapter interface for
// 640x480 pictures with 256 colours: the message for each, the test of the
// hardware only once.
TEST(DisplayPath, Wide256PicturesGetTheHardwareMessage) {
    DisplayMachine display;
    display.run(fixture::capture_file(
        {fixture::picture_record(0xC186, 0, 5000), fixture::picture_record(0xC186, 0, 5000)}));
    EXPECT_EQ(display.output(), HARDWARE_MESSAGE + HARDWARE_MESSAGE);
    EXPECT_EQ(display.machine.console.keys_read(), 0);
    EXPECT_EQ(display.machine.pc.log().count("interrupt_vector"), 1U);
}

// The second picture ends early: what it did not reach shows the first.
TEST(DisplayPath, TruncatedPictureShowsWhatWasDecoded) {
    const fixture::Image a = fixture::sample_image(320, 200, 256, 11);
    fixture::Image b = a;
    for (std::uint8_t& p : b.pixels) {
        p = static_cast<std::uint8_t>(p ^ 0x55);
    }
    const Bytes full_b = record_of({"", 0, 0}, b);
    const std::size_t cut = 1856 + (full_b.size() - 1856) / 3;
    const Bytes short_b(full_b.begin(), full_b.begin() + static_cast<std::ptrdiff_t>(cut));
    DisplayMachine display;
    display.run(fixture::capture_file({record_of({"", 0, 0}, a), short_b}));
    EXPECT_EQ(display.output(), "");
    ASSERT_EQ(display.keeper.screens.size(), 2U);
    const Bytes& shown = display.keeper.screens[1].pixels;
    std::size_t from_b = 0;
    while (from_b < shown.size() && shown[from_b] == b.pixels[from_b]) {
        ++from_b;
    }
    EXPECT_GT(from_b, 0U);
    EXPECT_LT(from_b, shown.size());
    // Past the end of what was decoded the first picture remains; the run
    // cut inside a packet may leave a few bytes of it in between.
    EXPECT_TRUE(std::equal(shown.begin() + static_cast<std::ptrdiff_t>(from_b) + 128, shown.end(),
                           a.pixels.begin() + static_cast<std::ptrdiff_t>(from_b) + 128));
}

TEST(DisplayPath, ReadErrorEndsTheRunOnATextScreen) {
    DisplayMachine display;
    // Read 1 is the header, read 2 the reserved block, read 3 the first refill.
    display.machine.files.fail_call(platform::sim::DosCall::READ, 3, 5);
    display.run(record_of({"", 7, 0}, fixture::sample_image(640, 480, 16, 4)));
    EXPECT_EQ(display.output(),
              "********************* ERROR *********************\r\n"
              "Cannot read from source file.\r\n\n");
    EXPECT_EQ(display.machine.console.beeps(), 1);
    EXPECT_EQ(display.vga().mode(), 0x03);
    const std::vector<std::string> modes = display.machine.pc.log().only({"set_video_mode"});
    EXPECT_EQ(modes, (std::vector<std::string>{"set_video_mode 12", "set_video_mode 03"}));
}

// A key wait that ends the run (a window closed) leaves by the run's own
// way out: the source is closed, the screen is back in text mode, the
// pictures after it are never read, and the caller is told why.
TEST(DisplayPath, EndOfRunAtAKeyWaitClosesTheSourceOnATextScreen) {
    class EndingKeyboard final : public platform::Keyboard {
      public:
        std::uint16_t read_key() override { throw platform::EndOfRun{"window closed"}; }
    } ending;
    fixture::SimMachine machine;
    const fixture::Image a = fixture::sample_image(640, 350, 16, 1);
    machine.files.add_file(
        "FILM.CAP", fixture::capture_file({record_of({"", 3, 0}, a), record_of({"", 3, 0}, a)}));
    std::optional<platform::EndOfRun> ended;
    {
        DisplayRun run(fixture::TEST_DISPLAY, {machine.files, machine.console, ending}, machine.pc,
                       " film.cap");
        ended = run_utility(run);
    }
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->reason, "window closed");
    EXPECT_EQ(machine.files.open_handles(), 0U);
    EXPECT_EQ(machine.output_after_opening(UtilityMode::DISPLAY), "");
    EXPECT_EQ(machine.pc.log().only({"set_video_mode"}),
              (std::vector<std::string>{"set_video_mode 10", "set_video_mode 03"}));
    EXPECT_EQ(dynamic_cast<platform::sim::Vga&>(*machine.pc.adapter()).mode(), 0x03);
}

}  // namespace
