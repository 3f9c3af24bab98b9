#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/picture_data_reader.hpp"
#include "display/strip_decoder.hpp"
#include "fixtures/strip_encoder.hpp"
#include "tests/display/display_fixture.hpp"

namespace {

using fixture::Bytes;
using platform::sim::PcProfile;
using platform::sim::Rgb6;

// A 640x480 image with bands of repeated lines (copies over several lines),
// long runs, short runs, noise, and short stretches that repeat the line
// above, so that its coding needs every code.
fixture::Image wide_image(std::uint32_t seed) {
    fixture::Image image = fixture::sample_image(640, 480, 256, seed);
    for (std::size_t y = 250; y < 480; y += 20) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>((y - 1) * 640 + 500), 100,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(y * 640 + 500));
    }
    return image;
}

// The codes of a StripRunData stream, by kind, and the longest copy.
struct CodeCensus {
    int literal = 0;
    int long_literal = 0;
    int fill = 0;
    int long_fill = 0;
    int copy = 0;
    int long_copy = 0;
    int zero_counts = 0;
    std::size_t longest_copy = 0;
};

CodeCensus census(const Bytes& data) {
    CodeCensus c;
    std::size_t at = 0;
    const auto word = [&](std::size_t i) {
        return static_cast<std::size_t>(data.at(i) | (data.at(i + 1) << 8));
    };
    while (at < data.size()) {
        const std::uint8_t control = data[at];
        std::size_t count = 0;
        if (control < 0x7F) {
            ++c.literal;
            count = control;
            at += 1 + count;
        } else if (control == 0x7F) {
            ++c.long_literal;
            count = word(at + 1);
            at += 3 + count;
        } else if (control <= 0xFC) {
            ++c.fill;
            count = control - 0x80u;
            at += 2;
        } else if (control == 0xFD) {
            ++c.long_copy;
            count = word(at + 1);
            c.longest_copy = std::max(c.longest_copy, count);
            at += 3;
        } else if (control == 0xFE) {
            ++c.copy;
            count = data.at(at + 1);
            at += 2;
        } else {
            ++c.long_fill;
            count = word(at + 1);
            at += 4;
        }
        c.zero_counts += count == 0 ? 1 : 0;
    }
    return c;
}

TEST(StripEncoder, CodingsUseEveryCodeTheyClaim) {
    const fixture::Image image = wide_image(3);
    const CodeCensus plain = census(fixture::encode_strips(image));
    EXPECT_GT(plain.literal, 0);
    EXPECT_GT(plain.long_literal, 0);
    EXPECT_GT(plain.fill, 0);
    EXPECT_GT(plain.long_fill, 0);
    EXPECT_GT(plain.copy, 0);
    EXPECT_GT(plain.long_copy, 0);
    EXPECT_GT(plain.longest_copy, 640U);
    EXPECT_EQ(plain.zero_counts, 0);

    const CodeCensus short_only = census(fixture::encode_strips(image, {.long_forms = false}));
    EXPECT_EQ(short_only.long_literal + short_only.long_fill + short_only.long_copy, 0);

    const CodeCensus zeros = census(fixture::encode_strips(image, {.zero_counts = true}));
    EXPECT_GT(zeros.zero_counts, 4);
}

// Every way to the screen shows the picture exactly, pixels and colours.
TEST(StripPicture, ReachesTheScreenPixelAndColourExact) {
    struct Case {
        const char* what;
        PcProfile profile;
        fixture::StripCoding coding;
        std::vector<std::string> modes;  // the BIOS mode sets
    };
    const std::vector<std::string> text_only = {"set_video_mode 03"};
    const Case cases[] = {
        {"ati", PcProfile::ATI, {}, {"set_video_mode 62", "set_video_mode 03"}},
        {"genoa", PcProfile::GENOA, {}, {"set_video_mode 5c", "set_video_mode 03"}},
        {"hires", PcProfile::HIRES, {}, text_only},
        {"ati, short codes and empty ones",
         PcProfile::ATI,
         {false, true},
         {"set_video_mode 62", "set_video_mode 03"}},
        {"hires, short codes and empty ones", PcProfile::HIRES, {false, true}, text_only},
    };
    const fixture::Image image = wide_image(5);
    const Bytes palette = fixture::sample_palette_block();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::DisplayMachine display(c.profile);
        display.run(fixture::capture_file(
            {fixture::record_640x480x256(palette, fixture::encode_strips(image, c.coding))}));
        EXPECT_EQ(display.output(), "");
        ASSERT_EQ(display.keeper.screens.size(), 1U);
        const platform::sim::ScreenImage& shown = display.keeper.screens[0];
        ASSERT_EQ(shown.width, 640);
        ASSERT_EQ(shown.height, 480);
        EXPECT_TRUE(shown.pixels == image.pixels);
        ASSERT_EQ(shown.colours.size(), 256U);
        for (std::size_t i = 0; i < 256; ++i) {
            ASSERT_EQ(shown.colours[i], (Rgb6{palette[i], palette[256 + i], palette[512 + i]}))
                << "colour " << i;
        }
        // Back in text mode after the key; the planar registers are left
        // alone on this path.
        const platform::sim::CallLog& log = display.machine.pc.log();
        EXPECT_EQ(log.only({"set_video_mode"}), c.modes);
        EXPECT_EQ(display.machine.pc.query_video_mode().mode, 0x03);
        EXPECT_EQ(std::count_if(log.entries().begin(), log.entries().end(),
                                [](const std::string& e) { return e.starts_with("port_out 3ce"); }),
                  0);
    }
}

// A run standing at the strip data of a record whose body is `data`.
struct StripAtHand {
    explicit StripAtHand(const Bytes& data)
        : at_hand(fixture::concat({fixture::picture_header(0xC186, 0, 0), data})) {
        reset_data_reader(at_hand.run);
        work().fill(0xEE);
        // The line above: 0, 1, 2, ... 639 (low bytes).
        for (std::size_t i = 0; i < 640; ++i) {
            work()[i] = static_cast<std::uint8_t>(i);
        }
    }
    display::PlaneBuffer& work() { return at_hand.run.display.plane_buffer; }

    fixture::RecordAtHand at_hand;
};

TEST(StripDecoder, CodesWriteWhatTheySay) {
    struct Case {
        const char* what;
        Bytes data;
        std::uint16_t counts;  // the strip's bytes still needed, as the codes add up
        Bytes expected;        // from work-area position 640 on
    };
    Bytes long_literal = {0x7F, 0x00, 0x01};
    Bytes literal_bytes(256);
    for (std::size_t i = 0; i < 256; ++i) {
        literal_bytes[i] = static_cast<std::uint8_t>(255 - i);
    }
    long_literal.insert(long_literal.end(), literal_bytes.begin(), literal_bytes.end());
    Bytes line_above(640);
    for (std::size_t i = 0; i < 640; ++i) {
        line_above[i] = static_cast<std::uint8_t>(i);
    }
    Bytes twice = line_above;
    twice.insert(twice.end(), line_above.begin(), line_above.end());
    const Case cases[] = {
        {"fill then copy", {0x82, 0x07, 0xFE, 0x02}, 4, {0x07, 0x07, 2, 3}},
        {"long literal", long_literal, 256, literal_bytes},
        {"long fill of a line", {0xFF, 0x80, 0x02, 0x05}, 640, Bytes(640, 0x05)},
        {"copy over two lines", {0xFD, 0x00, 0x05}, 1280, twice},
        {"codes that write nothing",
         {0xFE, 0x00, 0x80, 0x33, 0xFD, 0, 0, 0xFF, 0, 0, 0x44, 0x81, 0x09},
         1,
         {0x09, 0xEE}},
        {"short literal", {0x03, 0xA1, 0xA2, 0xA3}, 3, {0xA1, 0xA2, 0xA3, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StripAtHand strip(c.data);
        display::StripState state;
        state.strip_remaining = c.counts;
        ASSERT_TRUE(decode_strip(strip.at_hand.run, state));
        EXPECT_EQ(state.strip_remaining, 0);
        const auto from = strip.work().begin() + 640;
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), from));
        // The data are used up: another code meets their end.
        state.strip_remaining = 1;
        EXPECT_FALSE(decode_strip(strip.at_hand.run, state));
    }
}

// The code that brings the strip's counts to 6,400 is its last: the codes
// after it, fills or not, stay in the data for the next strip.
TEST(StripDecoder, TheCodeThatCompletesTheStripIsItsLast) {
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"fill after fill", {0x81, 0x06, 0x82, 0x07, 0x83, 0x08}},
        {"copy after fill", {0x81, 0x06, 0x82, 0x07, 0xFE, 0x03}},
        {"fill after copy", {0x81, 0x06, 0xFE, 0x02, 0x83, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StripAtHand strip(c.data);
        display::StripState state;
        state.strip_remaining = 3;
        ASSERT_TRUE(decode_strip(strip.at_hand.run, state));
        EXPECT_EQ(state.strip_remaining, 0);
        EXPECT_EQ(state.write_pos, 643);
        EXPECT_EQ(strip.work()[643], 0xEE);
        std::uint8_t next = 0;
        ASSERT_TRUE(display::next_data_byte(strip.at_hand.run, next));
        EXPECT_EQ(next, c.data[4]);
    }
}

// Counts that pass the strip's 6,400 bytes wrap in 16 bits; the writes wrap
// with them inside the first 64 KB of the PlaneBuffer.
TEST(StripDecoder, CountsThatDoNotAddUpStayInTheWorkArea) {
    // A literal of 65,536 bytes counts 0; a fill of 65,535 leaves 6,401
    // (mod 65,536); a fill of 1 brings the strip to 6,400, a long fill to 0.
    Bytes data = {0x00};
    data.resize(1 + 65536, 0x11);
    data.insert(data.end(), {0xFF, 0xFF, 0xFF, 0x22, 0x81, 0x33, 0xFF, 0x00, 0x19, 0x44});
    StripAtHand strip(data);
    display::StripState state;
    state.strip_remaining = 6400;
    ASSERT_TRUE(decode_strip(strip.at_hand.run, state));
    EXPECT_EQ(state.strip_remaining, 0);
    const display::PlaneBuffer& work = strip.work();
    EXPECT_TRUE(
        std::all_of(work.begin() + 65536, work.end(), [](std::uint8_t b) { return b == 0xEE; }));
    // Position 640 + 65,536 + 65,535 + 1 wraps to 640, where the last fill
    // starts.
    EXPECT_EQ(work[640], 0x44);
    EXPECT_EQ(work[640 + 6399], 0x44);
    EXPECT_EQ(work[639], 0x33);
}

// A fill of a few bytes that reaches the end of the 64 KB window goes on at
// its start, as a long one does.
TEST(StripDecoder, AShortFillWrapsAtTheWindowEnd) {
    for (const bool long_code : {false, true}) {
        SCOPED_TRACE(long_code ? "long fill" : "short fill");
        // A long fill of 0x11 up to 65,534, then four bytes of 0x22.
        Bytes data = {0xFF, 0x7E, 0xFD, 0x11};
        if (long_code) {
            data.insert(data.end(), {0xFF, 0x04, 0x00, 0x22});
        } else {
            data.insert(data.end(), {0x84, 0x22});
        }
        StripAtHand strip(data);
        display::StripState state;
        state.strip_remaining = static_cast<std::uint16_t>(0xFD7E + 4);
        ASSERT_TRUE(decode_strip(strip.at_hand.run, state));
        EXPECT_EQ(state.write_pos, 2);
        const display::PlaneBuffer& work = strip.work();
        EXPECT_EQ(work[65533], 0x11);
        EXPECT_EQ(work[65534], 0x22);
        EXPECT_EQ(work[65535], 0x22);
        EXPECT_EQ(work[0], 0x22);
        EXPECT_EQ(work[1], 0x22);
        EXPECT_EQ(work[2], 2);  // the line above beyond them
        EXPECT_EQ(work[65536], 0xEE);
    }
}

// On a banked adapter every strip selects its bank, and the four lines that
// cross a window end select the next one part way through.
TEST(StripPicture, BankedStripsSplitAtTheWindowEnds) {
    struct Line {
        std::uint16_t y;
        std::uint16_t head;  // bytes in the lower bank
    };
    const Line split_lines[] = {{102, 256}, {204, 512}, {307, 128}, {409, 384}};
    const fixture::Image image = wide_image(7);
    fixture::DisplayMachine display(PcProfile::GENOA);
    display.run(fixture::capture_file({fixture::record_640x480x256(
        fixture::sample_palette_block(), fixture::encode_strips(image))}));
    const std::vector<std::string> writes =
        display.machine.pc.log().only({"port_out_word", "copy_to_display"});
    const auto count = [&](const std::string& entry) {
        return std::count(writes.begin(), writes.end(), entry);
    };
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                            [](const std::string& e) { return e.starts_with("port_out_word"); }),
              48 + 4);
    for (const Line& line : split_lines) {
        SCOPED_TRACE(line.y);
        const std::uint32_t linear = line.y * 640U;
        EXPECT_EQ(count("copy_to_display " + platform::sim::hex(linear % 65536, 4) + " " +
                        std::to_string(line.head)),
                  1);
        EXPECT_EQ(count("copy_to_display 0000 " + std::to_string(640 - line.head)), 1);
    }
    // Strip 10 starts in bank 0 at 64,000, strip 11 in bank 1 at 4,864, the
    // last in bank 4 at 38,656.
    const auto strip_start = [&](std::uint8_t bank, std::uint16_t window) {
        const std::string select =
            "port_out_word 3c4 " + platform::sim::hex(0x06 | ((bank | (bank << 3) | 0x40) << 8), 4);
        const std::string first = "copy_to_display " + platform::sim::hex(window, 4) + " 640";
        for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
            if (writes[i] == select && writes[i + 1] == first) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(strip_start(0, 64000));
    EXPECT_TRUE(strip_start(1, 4864));
    EXPECT_TRUE(strip_start(4, 38656));
    EXPECT_EQ(writes.back(), "copy_to_display " + platform::sim::hex(38656 + 9 * 640, 4) + " 640");
}

}  // namespace
