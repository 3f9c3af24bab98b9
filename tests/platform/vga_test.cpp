#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/sim/pc/vga.hpp"

namespace {

using platform::sim::Rgb6;
using platform::sim::ScreenImage;
using platform::sim::Vga;

// The 16 colours of a PC screen in text, CGA and EGA modes.
const std::array<Rgb6, 16> STANDARD_COLOURS = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0x2A},
    {0x00, 0x2A, 0x00},
    {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00},
    {0x2A, 0x00, 0x2A},
    {0x2A, 0x15, 0x00},
    {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15},
    {0x15, 0x15, 0x3F},
    {0x15, 0x3F, 0x15},
    {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15},
    {0x3F, 0x15, 0x3F},
    {0x3F, 0x3F, 0x15},
    {0x3F, 0x3F, 0x3F},
}};

void out(Vga& vga, std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    vga.port_out(port, index);
    vga.port_out(static_cast<std::uint16_t>(port + 1), value);
}

// One pixel of a 16-colour screen, by its four plane bits.
std::uint8_t pixel(const ScreenImage& image, int x, int y) {
    return image.pixels.at(static_cast<std::size_t>(y) * image.width + x);
}

TEST(Vga, ModeSetsLoadTheBiosDefaults) {
    struct Case {
        std::uint8_t mode;
        int width;
        int height;
        std::uint8_t palette_6;     // palette register 6
        std::uint8_t palette_8;     // palette register 8
        std::uint8_t dac_register;  // one DAC register and what it holds
        Rgb6 dac_value;
    };
    const Case cases[] = {
        {0x0E, 640, 200, 0x06, 0x10, 0x30, {0x15, 0x15, 0x15}},
        {0x10, 640, 350, 0x14, 0x38, 0x2E, {0x3F, 0x2A, 0x15}},
        {0x12, 640, 480, 0x14, 0x38, 0x07, {0x2A, 0x2A, 0x2A}},
        {0x13, 320, 200, 0x06, 0x08, 0x28, {0x3F, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Vga vga;
        vga.write_window(5, 0xAA);  // cleared by the mode set
        ASSERT_TRUE(vga.set_mode(c.mode));
        EXPECT_EQ(vga.mode(), c.mode);
        EXPECT_EQ(vga.attribute(6), c.palette_6);
        EXPECT_EQ(vga.attribute(8), c.palette_8);
        EXPECT_EQ(vga.dac().colour(c.dac_register), c.dac_value);
        const ScreenImage image = vga.screen();
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * c.height));
        // Every 16-colour mode shows the standard colours; mode 0x13 shows
        // them in its first 16 registers.
        for (std::size_t i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(image.colours.at(i), STANDARD_COLOURS[i]);
        }
    }
}

TEST(Vga, The256ColourDefaultsHoldGreysAndHueRings) {
    Vga vga;
    vga.set_mode(0x13);
    struct Entry {
        std::uint8_t index;
        Rgb6 rgb;
    };
    const Entry entries[] = {
        {16, {0x00, 0x00, 0x00}},  {23, {0x18, 0x18, 0x18}},  {31, {0x3F, 0x3F, 0x3F}},
        {32, {0x00, 0x00, 0x3F}},  {36, {0x3F, 0x00, 0x3F}},  {44, {0x3F, 0x3F, 0x00}},
        {48, {0x00, 0x3F, 0x00}},  {52, {0x00, 0x3F, 0x3F}},  {55, {0x00, 0x10, 0x3F}},
        {56, {0x1F, 0x1F, 0x3F}},  {80, {0x2D, 0x2D, 0x3F}},  {104, {0x00, 0x00, 0x1C}},
        {152, {0x14, 0x14, 0x1C}}, {176, {0x00, 0x00, 0x10}}, {247, {0x0B, 0x0C, 0x10}},
        {248, {0x00, 0x00, 0x00}}, {255, {0x00, 0x00, 0x00}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(static_cast<int>(e.index));
        EXPECT_EQ(vga.dac().colour(e.index), e.rgb);
    }
}

TEST(Vga, AnUnknownModeChangesNothing) {
    Vga vga;
    vga.set_mode(0x12);
    vga.write_window(0, 0xFF);
    EXPECT_FALSE(vga.set_mode(0x62));
    EXPECT_EQ(vga.mode(), 0x12);
    EXPECT_EQ(pixel(vga.screen(), 0, 0), 0x0F);
}

TEST(Vga, TextModeLeavesTheGraphicsWindowUnmapped) {
    Vga vga;
    ASSERT_TRUE(vga.set_mode(0x03));
    vga.write_window(0, 0x55);
    EXPECT_EQ(vga.read_window(0), 0xFF);
    EXPECT_EQ(vga.planes().plane(0)[0], 0x20);
    EXPECT_EQ(vga.screen().width, 0);
}

// A mode set clears what was drawn before it, whether the planes were
// written byte by byte or by span, and whatever mode was set in between:
// each case draws in one mode, sets the next ones and looks at every plane
// where it drew and far from it.
TEST(Vga, EachModeSetClearsWhatWasDrawnBefore) {
    struct Case {
        std::uint8_t drawn_in;
        bool by_span;
        std::array<std::uint8_t, 4> planes;  // what each plane holds after
        std::vector<std::uint8_t> then;
    };
    const Case cases[] = {
        {0x12, false, {0x00, 0x00, 0x00, 0x00}, {0x12}},
        {0x12, true, {0x00, 0x00, 0x00, 0x00}, {0x12}},
        {0x12, false, {0x20, 0x07, 0x00, 0x00}, {0x03}},
        {0x10, true, {0x00, 0x00, 0x00, 0x00}, {0x03, 0x10}},
        {0x13, false, {0x20, 0x07, 0x00, 0x00}, {0x03, 0x03}},
        {0x0E, true, {0x00, 0x00, 0x00, 0x00}, {0x62, 0x13}},  // 0x62 is refused
    };
    const std::vector<std::uint8_t> line(40, 0xA5);
    constexpr std::array<std::uint16_t, 6> OFFSETS{0, 100, 139, 300, 0x8000, 0xFFFF};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "drawn in mode " << int{c.drawn_in} << (c.by_span ? " by span" : ""));
        Vga vga;
        ASSERT_TRUE(vga.set_mode(c.drawn_in));
        if (c.by_span) {
            vga.write_window(100, line);
        } else {
            for (const std::uint16_t offset : OFFSETS) {
                vga.write_window(offset, 0x5A);
            }
        }
        for (const std::uint8_t mode : c.then) {
            vga.set_mode(mode);
        }
        for (std::size_t p = 0; p < 4; ++p) {
            for (const std::uint16_t offset : OFFSETS) {
                EXPECT_EQ(vga.planes().plane(p)[offset], c.planes[p])
                    << "plane " << p << " offset " << offset;
            }
        }
    }
}

// Each case sets registers, puts 0x0F into every plane at offset 0 as the
// old content, loads the latches with a read, writes one byte and looks at
// the four planes.
TEST(Vga, WritesFollowTheWriteModeFunctionAndMasks) {
    struct Reg {
        std::uint16_t port;
        std::uint8_t index;
        std::uint8_t value;
    };
    struct Case {
        const char* what;
        std::vector<Reg> registers;
        std::uint8_t data;
        std::array<std::uint8_t, 4> planes;
    };
    const Case cases[] = {
        {"mode 0 to planes 0 and 2", {{0x3C4, 0x02, 0x05}}, 0xA5, {0xA5, 0x0F, 0xA5, 0x0F}},
        {"mode 0 under a bit mask", {{0x3CE, 0x08, 0xF0}}, 0xA5, {0xAF, 0xAF, 0xAF, 0xAF}},
        {"mode 0 with set/reset on planes 0 and 1",
         {{0x3CE, 0x00, 0x01}, {0x3CE, 0x01, 0x03}},
         0xA5,
         {0xFF, 0x00, 0xA5, 0xA5}},
        {"mode 0 rotated by 4", {{0x3CE, 0x03, 0x04}}, 0xA1, {0x1A, 0x1A, 0x1A, 0x1A}},
        {"mode 0 with XOR", {{0x3CE, 0x03, 0x18}}, 0xFF, {0xF0, 0xF0, 0xF0, 0xF0}},
        {"mode 0 with AND", {{0x3CE, 0x03, 0x08}}, 0x3C, {0x0C, 0x0C, 0x0C, 0x0C}},
        {"mode 0 with OR", {{0x3CE, 0x03, 0x10}}, 0x30, {0x3F, 0x3F, 0x3F, 0x3F}},
        {"mode 1 copies the latches", {{0x3CE, 0x05, 0x01}}, 0x00, {0x0F, 0x0F, 0x0F, 0x0F}},
        {"mode 2 spreads the colour bits",
         {{0x3CE, 0x05, 0x02}, {0x3CE, 0x08, 0xC0}},
         0x05,
         {0xCF, 0x0F, 0xCF, 0x0F}},
        {"mode 3 masks set/reset with the data",
         {{0x3CE, 0x05, 0x03}, {0x3CE, 0x00, 0x0A}, {0x3CE, 0x08, 0x3F}},
         0xFF,
         {0x00, 0x3F, 0x00, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vga vga;
        vga.set_mode(0x12);
        vga.write_window(0, 0x0F);
        for (const Reg& r : c.registers) {
            out(vga, r.port, r.index, r.value);
        }
        vga.read_window(0);
        vga.write_window(0, c.data);
        for (std::size_t p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(vga.planes().plane(p)[0], c.planes[p]);
        }
    }
}

TEST(Vga, ReadsGiveTheSelectedPlaneOrTheColourCompare) {
    Vga vga;
    vga.set_mode(0x12);
    const std::array<std::uint8_t, 4> content = {0xF0, 0xCC, 0xAA, 0x0F};
    for (std::uint8_t p = 0; p < 4; ++p) {
        out(vga, 0x3C4, 0x02, static_cast<std::uint8_t>(1U << p));
        vga.write_window(7, content[p]);
    }
    for (std::uint8_t p = 0; p < 4; ++p) {
        out(vga, 0x3CE, 0x04, p);
        EXPECT_EQ(vga.read_window(7), content[p]);
    }
    // Colour 0x3 (planes 0 and 1 set, 2 and 3 clear) is where 0xF0 and
    // 0xCC have a 1 and 0xAA and 0x0F a 0: bit 6 only.
    out(vga, 0x3CE, 0x05, 0x08);
    out(vga, 0x3CE, 0x02, 0x03);
    EXPECT_EQ(vga.read_window(7), 0x40);
    // Planes left out of the compare do not count.
    out(vga, 0x3CE, 0x07, 0x03);
    EXPECT_EQ(vga.read_window(7), 0xC0);
}

TEST(Vga, SpanWritesMatchSingleWrites) {
    std::vector<std::uint8_t> line(83);
    for (std::size_t i = 0; i < line.size(); ++i) {
        line[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    struct Case {
        std::uint8_t mode;
        std::uint16_t offset;
        std::uint8_t map_mask;
        std::uint8_t bit_mask;
    };
    const Case cases[] = {
        {0x12, 160, 0x0F, 0xFF}, {0x12, 160, 0x04, 0xFF}, {0x12, 160, 0x00, 0xFF},
        {0x12, 161, 0x0F, 0x3C}, {0x12, 160, 0x04, 0x3C}, {0x13, 160, 0x0F, 0xFF},
        {0x13, 161, 0x0F, 0xFF}, {0x13, 162, 0x05, 0xFF}, {0x13, 163, 0x0F, 0x3C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int{c.mode} << " offset " << c.offset << " map mask "
                     << int{c.map_mask} << " bit mask " << int{c.bit_mask});
        Vga by_span;
        Vga by_byte;
        for (Vga* vga : {&by_span, &by_byte}) {
            // What a picture before left below the span is cleared by the
            // mode set.
            vga->set_mode(c.mode);
            vga->write_window(60, 0x5A);
            vga->set_mode(c.mode);
            out(*vga, 0x3C4, 0x02, c.map_mask);
            out(*vga, 0x3CE, 0x08, c.bit_mask);
        }
        by_span.write_window(c.offset, line);
        for (std::size_t i = 0; i < line.size(); ++i) {
            by_byte.write_window(static_cast<std::uint16_t>(c.offset + i), line[i]);
        }
        for (std::size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(by_span.planes().plane(p), by_byte.planes().plane(p));
        }
    }
}

TEST(Vga, SpanWritesKeepWhatEarlierWritesLeft) {
    // Display memory is cleared lazily: a span that starts among bytes
    // written before and ends beyond them keeps the one and clears the
    // other, in 256-colour addressing too, where each plane keeps three of
    // every four bytes. A text mode clears planes 0 and 1 to blanks in grey,
    // which 256-colour addressing set up by hand then writes among.
    std::vector<std::uint8_t> line(1000);
    for (std::size_t i = 0; i < line.size(); ++i) {
        line[i] = static_cast<std::uint8_t>(i * 53 + 7);
    }
    struct Case {
        std::uint8_t mode;
        bool chained;
        std::uint8_t cleared;  // what plane 0 is cleared to
    };
    for (const Case& c :
         {Case{0x12, true, 0x00}, Case{0x12, false, 0x00}, Case{0x03, true, 0x20}}) {
        for (const std::uint16_t earlier : {std::uint16_t{0x0203}, std::uint16_t{0x0F00}}) {
            SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " chained " << c.chained
                                            << " earlier " << earlier);
            Vga by_span;
            Vga by_byte;
            for (Vga* vga : {&by_span, &by_byte}) {
                vga->set_mode(c.mode);
                vga->write_window(0x8000, 0x3C);
                vga->set_mode(c.mode);
                out(*vga, 0x3CE, 0x06, 0x05);  // display memory at 0xA000, 64 KB
                for (std::uint16_t k = 0; k < 8; ++k) {
                    vga->write_window(static_cast<std::uint16_t>(earlier + k), 0xA5);
                }
                if (c.chained) {
                    out(*vga, 0x3C4, 0x02, 0x0F);
                    out(*vga, 0x3C4, 0x04, 0x0E);
                }
            }
            by_span.write_window(0x0101, line);
            for (std::size_t i = 0; i < line.size(); ++i) {
                by_byte.write_window(static_cast<std::uint16_t>(0x0101 + i), line[i]);
            }
            for (std::size_t p = 0; p < 4; ++p) {
                EXPECT_EQ(by_span.planes().plane(p), by_byte.planes().plane(p));
            }
            // A byte plane 1 holds in 256-colour addressing, among the earlier ones.
            const auto kept_at = static_cast<std::size_t>((earlier + 3) & ~3);
            const bool spanned = kept_at >= 0x0101 && kept_at < 0x0101 + line.size();
            EXPECT_EQ(by_span.planes().plane(1)[kept_at],
                      c.chained || !spanned ? 0xA5 : line[kept_at - 0x0101]);
            EXPECT_EQ(by_span.planes().plane(0)[0x8000], c.cleared);
        }
    }
}

TEST(Vga, SpanWritesStopAtTheWindowEnd) {
    Vga vga;
    vga.set_mode(0x12);
    const std::vector<std::uint8_t> bytes(8, 0x81);
    vga.write_window(0xFFFC, bytes);
    EXPECT_EQ(vga.planes().plane(3)[0xFFFF], 0x81);
    EXPECT_EQ(vga.planes().plane(3)[0], 0x00);
}

TEST(Vga, PlanarScreenShowsAttributeValuesThroughThePalette) {
    Vga vga;
    vga.set_mode(0x12);
    // Bit 7 of byte 0 in planes 1 and 3: the leftmost pixel has value 0xA;
    // bit 0 of byte 81 in plane 0: pixel (647 - 640, 1) has value 1.
    out(vga, 0x3C4, 0x02, 0x0A);
    vga.write_window(0, 0x80);
    out(vga, 0x3C4, 0x02, 0x01);
    vga.write_window(81, 0x01);
    std::array<std::uint8_t, 17> registers{};
    registers[0x0A] = 0x3C;
    registers[1] = 0x07;
    registers[16] = 0x21;
    vga.set_palette_registers(registers);
    const ScreenImage image = vga.screen();
    EXPECT_EQ(pixel(image, 0, 0), 0x0A);
    EXPECT_EQ(pixel(image, 1, 0), 0x00);
    EXPECT_EQ(pixel(image, 15, 1), 0x01);
    EXPECT_EQ(image.colours[0x0A], (Rgb6{0x3F, 0x15, 0x15}));
    EXPECT_EQ(image.colours[1], (Rgb6{0x2A, 0x2A, 0x2A}));
    EXPECT_EQ(image.colours[0], (Rgb6{0x00, 0x00, 0x00}));
    EXPECT_EQ(vga.attribute(0x11), 0x21);
    // A plane left out by the colour plane enable register drops its bit.
    vga.port_in(0x3DA);
    vga.port_out(0x3C0, 0x32);
    vga.port_out(0x3C0, 0x07);
    EXPECT_EQ(pixel(vga.screen(), 0, 0), 0x02);
}

TEST(Vga, AttributePortsFollowTheFlipFlop) {
    Vga vga;
    vga.set_mode(0x10);
    vga.port_out(0x3C0, 0x05);  // leaves the flip-flop at data
    vga.port_in(0x3DA);         // back to the index
    vga.port_out(0x3C0, 0x03);
    vga.port_out(0x3C0, 0x2B);
    vga.port_out(0x3C0, 0x31);
    vga.port_out(0x3C0, 0x09);
    EXPECT_EQ(vga.attribute(3), 0x2B);
    EXPECT_EQ(vga.attribute(0x11), 0x09);
    EXPECT_EQ(vga.attribute(5), 0x05);
    EXPECT_EQ(vga.screen().colours[3], (Rgb6{0x15, 0x2A, 0x3F}));
}

TEST(Vga, DacKeepsSixBitsByBlockAndByPort) {
    Vga vga;
    vga.set_mode(0x13);
    const std::vector<std::uint8_t> rgb = {0x3F, 0x40, 0xFF, 0x01, 0x02, 0x03};
    vga.set_colour_registers(254, 2, rgb);
    EXPECT_EQ(vga.dac().colour(254), (Rgb6{0x3F, 0x00, 0x3F}));
    EXPECT_EQ(vga.dac().colour(255), (Rgb6{0x01, 0x02, 0x03}));
    // A block that runs past register 255 ends there.
    vga.set_colour_registers(255, 2, rgb);
    EXPECT_EQ(vga.dac().colour(0), (Rgb6{0x00, 0x00, 0x00}));
    vga.port_out(0x3C8, 17);
    for (const int v : {0x11, 0x22, 0x7F, 0x04}) {
        vga.port_out(0x3C9, static_cast<std::uint8_t>(v));
    }
    EXPECT_EQ(vga.dac().colour(17), (Rgb6{0x11, 0x22, 0x3F}));
    EXPECT_EQ(vga.port_in(0x3C8), 18);
    vga.port_out(0x3C7, 17);
    EXPECT_EQ(vga.port_in(0x3C9), 0x11);
    EXPECT_EQ(vga.port_in(0x3C9), 0x22);
    EXPECT_EQ(vga.port_in(0x3C9), 0x3F);
    // The unfinished write cycle of register 18 left its default grey.
    EXPECT_EQ(vga.port_in(0x3C9), 0x08);
}

TEST(Vga, Mode13IsOneBytePerPixel) {
    Vga vga;
    vga.set_mode(0x13);
    std::vector<std::uint8_t> picture(64000);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 8));
    }
    vga.write_window(0, picture);
    const ScreenImage image = vga.screen();
    EXPECT_EQ(image.pixels, picture);
    ASSERT_EQ(image.colours.size(), 256U);
    EXPECT_EQ(image.colours[40], (Rgb6{0x3F, 0x00, 0x00}));
    EXPECT_EQ(vga.read_window(12345), picture[12345]);
    vga.write_window(3, 0x99);
    EXPECT_EQ(vga.screen().pixels[3], 0x99);
    EXPECT_EQ(vga.planes().plane(3)[3], 0x99);
}

}  // namespace
