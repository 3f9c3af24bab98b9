#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/picture_data_reader.hpp"
#include "display/plane_decoder.hpp"
#include "fixtures/picture_encoder.hpp"
#include "tests/display/display_fixture.hpp"

namespace {

using fixture::Bytes;
using fixture::RecordAtHand;
using platform::sim::DosCall;

// A 0xC184 record of `mode` (or a 0xC185 record for mode 0) whose picture
// data are `data`, with the kind set as display_record sets it.
struct Decode {
    explicit Decode(std::uint16_t mode, const Bytes& data, const Bytes& after = {})
        : at_hand(fixture::concat({mode == 0 ? fixture::record_320x200x256(Bytes(768, 1), data)
                                             : fixture::planar_record({.mode = mode}, data),
                                   after})) {
        display::DisplayState& display = at_hand.run.display;
        display.display_kind = mode == 0 ? core::KIND_320X200X256 : mode;
        display.header_palette = mode != 0;
    }
    // Fills the PlaneBuffer with `value`, then decodes.
    void run(std::uint8_t value = 0xEE) {
        buffer().fill(value);
        decode_planar_picture(at_hand.run);
    }
    display::PlaneBuffer& buffer() { return at_hand.run.display.plane_buffer; }
    // The next byte of the source after the decode.
    std::uint8_t next_byte() {
        std::uint8_t byte = 0;
        return next_data_byte(at_hand.run, byte) ? byte : 0;
    }

    RecordAtHand at_hand;
};

TEST(PlaneDecoder, LiteralAndRunPackets) {
    Decode decode(7, {0x03, 0x11, 0x22, 0x33, 0x82, 0x44});
    decode.run();
    const Bytes first(decode.buffer().begin(), decode.buffer().begin() + 6);
    EXPECT_EQ(first, (Bytes{0x11, 0x22, 0x33, 0x44, 0x44, 0xEE}));
}

// Each case puts a packet over the end of plane 0 of a 640x200 picture
// (16,000 bytes) after filling the plane up to `start` with a run.
TEST(PlaneDecoder, PacketsRunOnIntoTheNextPlane) {
    struct Case {
        const char* what;
        Bytes packet;
    };
    const Case cases[] = {
        {"run", {0x84, 0x77}},
        {"literal", {0x04, 0x77, 0x77, 0x77, 0x77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data;
        for (int i = 0; i < 125; ++i) {  // 125 runs of 127 and one of 123: 15,998
            data.insert(data.end(), {0xFF, 0x01});
        }
        data.insert(data.end(), {0xFB, 0x01});
        data.insert(data.end(), c.packet.begin(), c.packet.end());
        Decode decode(1, data);
        decode.run();
        const display::PlaneBuffer& buffer = decode.buffer();
        EXPECT_EQ(buffer[15997], 0x01);
        EXPECT_EQ(buffer[15998], 0x77);
        EXPECT_EQ(buffer[15999], 0x77);
        EXPECT_EQ(buffer[16000], 0x77);
        EXPECT_EQ(buffer[16001], 0x77);
        EXPECT_EQ(buffer[16002], 0xEE);
    }
}

// The picture ends inside a packet: the rest of the packet is dropped and
// the bytes behind it stay in the stream. So do they when the last packet
// ends with the picture.
TEST(PlaneDecoder, StopsAtTheLastByteOfTheLastPlane) {
    struct Case {
        const char* what;
        std::uint16_t mode;
        std::size_t total;
    };
    const Case cases[] = {
        {"640x200", 1, 64000},
        {"640x350", 3, 112000},
        {"640x480", 7, 153600},
        {"320x200", 0, 64000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool literal_end : {false, true}) {
            for (const std::size_t over : {2, 0}) {
                SCOPED_TRACE(literal_end ? "literal" : "run");
                SCOPED_TRACE(over);
                Bytes data;
                std::size_t filled = 0;
                while (c.total - filled > 127) {
                    data.insert(data.end(), {0xFF, 0x05});
                    filled += 127;
                }
                // `over` bytes more than the picture has room for, then a marker.
                const std::size_t rest = c.total - filled + over;
                if (literal_end) {
                    data.push_back(static_cast<std::uint8_t>(rest));
                    data.insert(data.end(), rest, 0x06);
                } else {
                    data.insert(data.end(), {static_cast<std::uint8_t>(0x80 + rest), 0x06});
                }
                data.push_back(0xAB);
                Decode decode(c.mode, data);
                decode.run();
                EXPECT_EQ(decode.buffer()[c.total - 1], 0x06);
                if (c.total < display::PLANE_BUFFER_BYTES) {
                    EXPECT_EQ(decode.buffer()[c.total], 0xEE);
                }
                // The cut literal's last two bytes are the next in the stream.
                EXPECT_EQ(decode.next_byte(), literal_end && over > 0 ? 0x06 : 0xAB);
            }
        }
    }
}

TEST(PlaneDecoder, ACountOfZeroStandsFor65536) {
    Bytes literal_data{0x00};
    for (std::size_t i = 0; i < 0x10000; ++i) {
        literal_data.push_back(static_cast<std::uint8_t>(i % 251));
    }
    literal_data.insert(literal_data.end(), {0x81, 0x99});
    struct Case {
        const char* what;
        std::uint16_t mode;
        Bytes data;
        std::size_t filled;  // bytes the packet covers
    };
    const Case cases[] = {
        {"run on 640x480", 7, {0x80, 0x42, 0x81, 0x99}, 0x10000},
        {"literal on 640x480", 7, literal_data, 0x10000},
        {"run cut by the end of a 320x200 picture", 0, {0x80, 0x42, 0x81, 0x99}, 64000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decode decode(c.mode, c.data);
        decode.run();
        const display::PlaneBuffer& buffer = decode.buffer();
        for (std::size_t i = 0; i < c.filled; ++i) {
            const std::uint8_t wanted = c.data[0] == 0x80 ? 0x42 : c.data[1 + i];
            if (buffer[i] != wanted) {
                ADD_FAILURE() << "byte " << i;
                break;
            }
        }
        // What follows the packet lands behind it, if the picture has room.
        EXPECT_EQ(buffer[c.filled], c.mode == 0 ? 0xEE : 0x99);
    }
}

// A packet placed at every position around the end of the first refill of
// picture data (20,000 bytes), whole and with the file ending there: the
// packet's bytes come from both refills, or, where the file ends, the
// bytes of a literal up to the end land and the rest keeps the fill.
TEST(PlaneDecoder, PacketsAcrossTheEndOfARefill) {
    struct Case {
        bool run;
        std::size_t count;
    };
    const Case cases[] = {{true, 1},  {true, 2},  {true, 7},  {true, 8},  {true, 9},  {true, 127},
                          {false, 1}, {false, 2}, {false, 7}, {false, 8}, {false, 9}, {false, 127}};
    constexpr std::size_t REFILL = display::DATA_REFILL_BYTES;
    for (const Case& c : cases) {
        Bytes packet{static_cast<std::uint8_t>((c.run ? 0x80 : 0x00) + c.count)};
        for (std::size_t i = 0; i < (c.run ? 1 : c.count); ++i) {
            packet.push_back(static_cast<std::uint8_t>(0x30 + i));
        }
        for (std::size_t start = REFILL - packet.size() - 1; start <= REFILL + 1; ++start) {
            for (const bool file_ends : {false, true}) {
                if (file_ends && start > REFILL) {
                    continue;  // the end would cut the packets before it
                }
                SCOPED_TRACE(testing::Message() << (c.run ? "run of " : "literal of ") << c.count
                                                << " at " << start << (file_ends ? ", cut" : ""));
                // Packets of one byte each up to `start`, a literal of two
                // first where `start` is odd.
                Bytes data;
                Bytes planes;
                if (start % 2 != 0) {
                    data = {0x02, 0x01, 0x02};
                    planes = {0x01, 0x02};
                }
                while (data.size() < start) {
                    const auto value = static_cast<std::uint8_t>(data.size() * 7 / 2);
                    data.insert(data.end(), {0x81, value});
                    planes.push_back(value);
                }
                data.insert(data.end(), packet.begin(), packet.end());
                data.insert(data.end(), {0x83, 0x5A});
                const std::size_t kept = file_ends ? std::min(data.size(), REFILL) : data.size();
                const std::size_t cut = data.size() - kept;  // bytes the file lacks
                data.resize(kept);
                for (std::size_t i = 0; i < c.count; ++i) {
                    const std::size_t from = start + (c.run ? 1 : 1 + i);
                    if (from < kept && (!c.run || start + 1 < kept)) {
                        planes.push_back(packet[c.run ? 1 : 1 + i]);
                    }
                }
                if (cut == 0) {
                    planes.insert(planes.end(), 3, 0x5A);
                }
                Decode decode(7, data);
                decode.run();
                const display::PlaneBuffer& buffer = decode.buffer();
                EXPECT_TRUE(std::equal(planes.begin(), planes.end(), buffer.begin()));
                EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(planes.size()),
                                        buffer.begin() + 40000,
                                        [](std::uint8_t b) { return b == 0xEE; }));
            }
        }
    }
}

TEST(PlaneDecoder, GeometryByKind) {
    struct Case {
        std::uint16_t mode;
        std::uint16_t lines;
        std::uint16_t plane_bytes;
        std::array<std::uint32_t, 4> slots;
    };
    const Case cases[] = {
        {1, 200, 16000, {0, 32000, 16000, 48000}},
        {3, 350, 28000, {0, 28000, 56000, 84000}},
        {7, 480, 38400, {0, 38400, 76800, 115200}},
        {0, 0, 64000, {0, 64000, 128000, 192000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Decode decode(c.mode, {});
        decode.run();
        const display::PlaneGeometry& geometry = decode.at_hand.run.display.geometry;
        EXPECT_EQ(geometry.lines, c.lines);
        EXPECT_EQ(geometry.plane_bytes, c.plane_bytes);
        EXPECT_EQ(geometry.plane_slots, c.slots);
    }
}

TEST(PlaneDecoder, ReadsTheBodyInOrderWithoutSeeking) {
    struct Case {
        std::uint16_t mode;
        std::vector<std::uint32_t> reads;  // byte counts asked of DOS
    };
    const Case cases[] = {
        {7, {1920, 20000, 20000}},
        {0, {768, 960, 20000, 20000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Decode decode(c.mode, {0x01});
        const std::size_t before = decode.at_hand.machine.files.calls().size();
        decode.run();
        std::vector<std::uint32_t> reads;
        const auto& calls = decode.at_hand.machine.files.calls();
        for (std::size_t i = before; i < calls.size(); ++i) {
            EXPECT_NE(calls[i].call, DosCall::SEEK);
            if (calls[i].call == DosCall::READ) {
                reads.push_back(calls[i].amount);
            }
        }
        // The last refill finds the end of the file.
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(decode.buffer()[0], 0xEE);
    }
}

TEST(PlaneDecoder, TruncatedDataLeaveTheRestAsItWas) {
    const fixture::Image image = fixture::sample_image(320, 200, 256, 9);
    const Bytes full = fixture::encode_plane_runs(image.pixels);
    const Bytes half(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2));
    Decode decode(0, half);
    decode.run(0x3C);
    const display::PlaneBuffer& buffer = decode.buffer();
    // The decoded part matches the picture, the rest keeps the fill.
    std::size_t decoded = 0;
    while (decoded < 64000 && buffer[decoded] == image.pixels[decoded]) {
        ++decoded;
    }
    EXPECT_GT(decoded, 1000U);
    EXPECT_LT(decoded, 64000U);
    EXPECT_TRUE(std::all_of(buffer.begin() + 60000, buffer.end(),
                            [](std::uint8_t b) { return b == 0x3C; }));
}

// The encoder's packets, in every coding, expand to the stored planes.
TEST(PlaneDecoder, ExpandsWhatTheEncoderCodes) {
    struct Case {
        const char* what;
        std::uint16_t mode;
        fixture::RunCoding coding;
    };
    const Case cases[] = {
        {"640x200", 1, {}},
        {"640x350", 3, {}},
        {"640x480", 7, {}},
        {"640x480 in long literals", 7, {.full_literals = true, .shortest_run = 0x20000}},
        {"640x480 in long runs", 7, {.full_literals = false, .shortest_run = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fixture::Image image =
            fixture::sample_image(640, fixture::lines_of_mode(c.mode), 16, c.mode);
        const Bytes planes = fixture::stored_planes(c.mode, image);
        Decode decode(c.mode, fixture::encode_plane_runs(planes, c.coding));
        decode.run();
        EXPECT_TRUE(std::equal(planes.begin(), planes.end(), decode.buffer().begin()));
    }
}

}  // namespace
