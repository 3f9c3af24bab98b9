#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/pc/screen_reading.hpp"
#include "platform/sim/pc/vga.hpp"

namespace {

using platform::sim::ScreenImage;
using platform::sim::ScreenReading;
using platform::sim::Vga;

constexpr std::uint16_t SEQUENCER = 0x3C4;
constexpr std::uint16_t ATTRIBUTE = 0x3C0;
constexpr std::uint16_t INPUT_STATUS = 0x3DA;
constexpr std::uint16_t DAC_WRITE_INDEX = 0x3C8;
constexpr std::uint16_t DAC_DATA = 0x3C9;

// Byte `offset` of `plane` as draw() leaves it.
std::uint8_t drawn(std::uint8_t seed, std::size_t plane, std::size_t offset) {
    return static_cast<std::uint8_t>(offset * (plane + 3) + seed * (offset / 80 + plane));
}

// Each plane a pattern of its own, written through the map mask, so that
// every pixel value occurs and planes cannot stand in for one another.
void draw(Vga& vga, std::uint8_t seed) {
    std::vector<std::uint8_t> line(0x10000);
    for (std::uint8_t plane = 0; plane < 4; ++plane) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            line[i] = drawn(seed, plane, i);
        }
        vga.port_out(SEQUENCER, 0x02);
        vga.port_out(SEQUENCER + 1, static_cast<std::uint8_t>(1U << plane));
        vga.write_window(0, line);
    }
    vga.port_out(SEQUENCER + 1, 0x0F);
}

void set_attribute(Vga& vga, std::uint8_t index, std::uint8_t value) {
    (void)vga.port_in(INPUT_STATUS);  // the flip-flop to the index
    vga.port_out(ATTRIBUTE, index);
    vga.port_out(ATTRIBUTE, value);
    vga.port_out(ATTRIBUTE, 0x20);  // the screen on again
}

void set_dac(Vga& vga, std::uint8_t index, std::uint8_t level) {
    vga.port_out(DAC_WRITE_INDEX, index);
    for (int i = 0; i < 3; ++i) {
        vga.port_out(DAC_DATA, level);
    }
}

void expect_same(const ScreenImage& image, const ScreenImage& expected) {
    EXPECT_EQ(image.width, expected.width);
    EXPECT_EQ(image.height, expected.height);
    EXPECT_EQ(image.pixels, expected.pixels);
    EXPECT_EQ(image.colours, expected.colours);
}

TEST(ScreenReading, GivesTheScreenAsItStoodWhenTakenWhateverIsDrawnLater) {
    struct Case {
        std::uint8_t mode;
        std::uint8_t plane_enable;
    };
    const Case cases[] = {
        {0x0E, 0x0F}, {0x10, 0x0F}, {0x12, 0x0F}, {0x12, 0x05}, {0x10, 0x0A}, {0x13, 0x0F},
    };
    // A spare that a larger picture was read into before.
    ScreenImage spare;
    {
        Vga vga;
        vga.set_mode(0x12);
        draw(vga, 9);
        const ScreenReading larger = vga.screen_reading();
        ASSERT_EQ(larger.image_in(spare).height, 480);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", planes " +
                     std::to_string(c.plane_enable));
        Vga vga;
        ASSERT_TRUE(vga.set_mode(c.mode));
        draw(vga, 1);
        set_attribute(vga, 0x12, c.plane_enable);
        set_attribute(vga, 0x03, 0x3C);
        set_dac(vga, 0x3C, 0x11);
        ScreenImage expected = vga.screen();
        if (c.mode != 0x13) {
            // In 16-colour addressing pixel x of line y has bit p from bit
            // 7 - x % 8 of plane p's byte y * 80 + x / 8, where plane p is
            // enabled.
            for (std::size_t at = 0; at < expected.pixels.size(); ++at) {
                std::uint8_t value = 0;
                for (std::size_t p = 0; p < 4; ++p) {
                    const int bit = (drawn(1, p, at / 8) >> (7 - at % 8)) & 1;
                    value |= static_cast<std::uint8_t>((bit & (c.plane_enable >> p)) << p);
                }
                expected.pixels[at] = value;
            }
        }
        ScreenReading reading = vga.screen_reading();

        draw(vga, 2);
        set_attribute(vga, 0x12, 0x0F);
        set_attribute(vga, 0x03, 0x01);
        set_dac(vga, 0x3C, 0x22);
        set_dac(vga, 0x01, 0x33);

        EXPECT_EQ(reading.width(), expected.width);
        EXPECT_EQ(reading.height(), expected.height);
        EXPECT_EQ(reading.colour_count(), expected.colours.size());
        expect_same(reading.image_in(spare), expected);
        expect_same(reading.image_in(spare), expected);  // read again into the same buffers
        EXPECT_EQ(reading.planar(), c.mode != 0x13);
        if (reading.planar()) {
            // Two pixels a byte, the left one in the high half.
            std::vector<std::uint8_t> line(static_cast<std::size_t>(expected.width) / 2);
            std::vector<std::uint8_t> packed;
            for (int y = 0; y < expected.height; ++y) {
                reading.packed_line(y, line.data());
                packed.insert(packed.end(), line.begin(), line.end());
            }
            std::vector<std::uint8_t> expected_packed;
            for (std::size_t at = 0; at < expected.pixels.size(); at += 2) {
                expected_packed.push_back(
                    static_cast<std::uint8_t>(expected.pixels[at] << 4 | expected.pixels[at + 1]));
            }
            EXPECT_EQ(packed, expected_packed);
        }
        expect_same(std::move(reading).image(), expected);
    }
}

}  // namespace
