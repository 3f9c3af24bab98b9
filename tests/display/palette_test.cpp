/*
 * Checks how a picture's colours reach the simulated adapter, from the pure mapping of 16 palette
 * values up to the BIOS calls and port writes that load them. The first two tests call
 * palette_register_set alone, for the values and for their order. The others put a run at a
 * record, set the display state by hand, switch the video mode, clear the log and then call one
 * loading routine. They check both the logged calls and the colours the adapter ends up with.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/palette.hpp"
#include "fixtures/picture_encoder.hpp"
#include "tests/display/display_fixture.hpp"

namespace {

using fixture::Bytes;
using fixture::RecordAtHand;

// The register each of the picture's 16 colours goes to: colour 0 to
// register 15, colour 1 to register 0, colour 5 to register 5, ...
constexpr std::array<std::uint8_t, 16> REGISTER_OF_COLOUR = {
    0x0F, 0x00, 0x09, 0x06, 0x0A, 0x05, 0x0B, 0x04, 0x07, 0x08, 0x01, 0x0E, 0x02, 0x0D, 0x03, 0x0C};

// Kind 3 passes values through unchanged, even the bits above the low six of 0xF3. Kinds 1 and 7
// keep bits 0 to 2 and turn bit 3 into 0x38: 0x1A has bit 3 set and becomes 0x38 + 0x02 = 0x3A,
// while 0xF3 has it clear and becomes 0x03.
TEST(Palette, RegisterValuesByKind) {
    struct Case {
        std::uint8_t value;
        std::uint8_t kind_1;
        std::uint8_t kind_3;
        std::uint8_t kind_7;
    };
    const Case cases[] = {
        {0x0C, 0x3C, 0x0C, 0x3C}, {0x1A, 0x3A, 0x1A, 0x3A}, {0x07, 0x07, 0x07, 0x07},
        {0x08, 0x38, 0x08, 0x38}, {0xF3, 0x03, 0xF3, 0x03}, {0x3F, 0x3F, 0x3F, 0x3F},
    };
    for (const Case& c : cases) {
        // Cast because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.value));
        std::array<std::uint8_t, 16> registers{};
        // Colour 5 goes to register 5, so this test is about the value; the next one covers the
        // order.
        registers[5] = c.value;
        EXPECT_EQ(palette_register_set(1, registers)[REGISTER_OF_COLOUR[5]], c.kind_1);
        EXPECT_EQ(palette_register_set(3, registers)[REGISTER_OF_COLOUR[5]], c.kind_3);
        EXPECT_EQ(palette_register_set(7, registers)[REGISTER_OF_COLOUR[5]], c.kind_7);
    }
}

TEST(Palette, ColoursGoToTheRegistersOfTheOrderTable) {
    std::array<std::uint8_t, 16> registers{};
    for (std::uint8_t i = 0; i < 16; ++i) {
        // Every value differs, which tells the colours apart. Kinds 1 and 7 drop the 0x20, so
        // colour 1 arrives as 0x01 there and as 0x21 for kind 3.
        registers[i] = static_cast<std::uint8_t>(0x20 + i);
    }
    for (const std::uint16_t kind : {std::uint16_t{1}, std::uint16_t{3}, std::uint16_t{7}}) {
        SCOPED_TRACE(kind);
        const PaletteRegisterSet set = palette_register_set(kind, registers);
        // Colour 0 to register 15, colour 1 to register 0, and so on.
        const std::uint8_t first = kind == 3 ? 0x20 : 0x00;
        const std::uint8_t second = kind == 3 ? 0x21 : 0x01;
        EXPECT_EQ(set[15], first);
        EXPECT_EQ(set[0], second);
        // Entry 16 follows the 16 palette registers and is the overscan colour; only kind 1 gives
        // it colour 1.
        EXPECT_EQ(set[16], kind == 1 ? second : 0x00);
    }
}

// Which BIOS calls the palette of a 0xC184 record makes, and what follows
// them on the ports.
TEST(Palette, ColourTableOnlyFor640x480WithItsMark) {
    struct Case {
        const char* what;
        std::uint16_t mode;
        std::uint8_t present;
        bool colour_table;
    };
    const Case cases[] = {
        {"640x480, mark 1", 7, 1, true},  {"640x480, mark 0", 7, 0, false},
        {"640x480, mark 2", 7, 2, false}, {"640x200, mark 1", 1, 1, false},
        {"640x350, mark 1", 3, 1, false},
    };
    // Four pairs of writes, index port before data port: the index selects the register that the
    // data goes to, so the order within a pair matters.
    const std::vector<std::string> reset = {"port_out 3c4 02", "port_out 3c5 01", "port_out 3ce 05",
                                            "port_out 3cf 00", "port_out 3ce 08", "port_out 3cf ff",
                                            "port_out 3ce 04", "port_out 3cf 00"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::PlanarRecordFields fields;
        fields.mode = c.mode;
        fields.colour_table_present = c.present;
        for (std::size_t i = 0; i < 48; ++i) {
            // Values 10 to 57 are all different and fit in 6 bits, so the DAC gives them back
            // unchanged.
            fields.colour_table[i] = static_cast<std::uint8_t>(i + 10);
        }
        RecordAtHand at_hand(fixture::planar_record(fields, {}));
        at_hand.run.display.display_kind = c.mode;
        at_hand.run.display.header_palette = true;
        // The same mode for every case, so that differences in the calls come only from the record
        // and its kind. The log is cleared afterwards to leave the mode switch out of the
        // comparison.
        at_hand.machine.pc.set_video_mode(0x12);
        at_hand.machine.pc.log().clear();
        program_16_colour_palette(at_hand.run);
        std::vector<std::string> wanted = {"set_palette_registers"};
        if (c.colour_table) {
            // One call per colour, in the picture's order but aimed at the mapped register, so the
            // targets run 0f, 00, 09 and so on.
            for (const std::uint8_t target : REGISTER_OF_COLOUR) {
                wanted.push_back("set_colour_registers " + platform::sim::hex(target, 2) + " 001");
            }
        }
        wanted.insert(wanted.end(), reset.begin(), reset.end());
        EXPECT_EQ(at_hand.machine.pc.log().entries(), wanted);
        const platform::sim::Vga& vga = at_hand.vga();
        if (c.colour_table) {
            for (std::uint8_t r = 0; r < 16; ++r) {
                // Each palette register must point at the DAC register of its own number, or
                // pixels would not pick up the colours just loaded.
                EXPECT_EQ(vga.attribute(r), r);
            }
            // Colour 2 (bytes 16, 17, 18 of the table) lands in register 9.
            EXPECT_EQ(vga.dac().colour(9), (platform::sim::Rgb6{16, 17, 18}));
        }
        // This holds for 640x200 too, although its overscan follows colour 1, because no palette
        // registers are set in this test.
        EXPECT_EQ(vga.attribute(0x11), 0x00);
    }
}

// The block holds 256 reds, then 256 greens, then 256 blues, so each register gathers its colour
// from three places 256 bytes apart. Two registers a call make 128 calls, starting at even numbers
// from 00 to fe.
TEST(Palette, LoadsTheColourRegistersTwoAtATime) {
    Bytes block(768);
    for (std::size_t i = 0; i < 768; ++i) {
        block[i] = static_cast<std::uint8_t>(i % 64);
    }
    block[255] = 63;
    block[256 + 254] = 0x47;  // above 6 bits: the DAC keeps the low ones
    RecordAtHand at_hand(fixture::record_320x200x256(block, {}));
    // Filled directly, since the loading routine is called here without the step that would bring
    // the palette in from the file.
    at_hand.run.display.palette_buffer = [&] {
        PaletteBuffer buffer{};
        std::copy(block.begin(), block.end(), buffer.begin());
        return buffer;
    }();
    at_hand.machine.pc.set_video_mode(0x13);
    at_hand.machine.pc.log().clear();
    load_dac_palette(at_hand.run);
    const std::vector<std::string>& calls = at_hand.machine.pc.log().entries();
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(calls.size(), 128U);
    EXPECT_EQ(calls.front(), "set_colour_registers 00 002");
    EXPECT_EQ(calls[1], "set_colour_registers 02 002");
    EXPECT_EQ(calls.back(), "set_colour_registers fe 002");
    const platform::sim::VgaDac& dac = at_hand.vga().dac();
    // Leaves the last pair to the checks below: register 254 has the green 0x47, which the DAC
    // returns as 0x07, so comparing it with the block would fail.
    for (std::size_t i = 0; i < 254; ++i) {
        const platform::sim::Rgb6 wanted{block[i], block[256 + i], block[512 + i]};
        if (dac.colour(static_cast<std::uint8_t>(i)) != wanted) {
            ADD_FAILURE() << "register " << i;
        }
    }
    EXPECT_EQ(dac.colour(254), (platform::sim::Rgb6{block[254], 0x07, block[512 + 254]}));
    EXPECT_EQ(dac.colour(255), (platform::sim::Rgb6{63, block[256 + 255], block[512 + 255]}));
}

}  // namespace
