/*
 * Drives the adapter driver of the simulated HIRES machine as a program on it would, through
 * memory and far calls, and then checks the driver's state from outside. Program asks once for the
 * entry table; its helpers lay out a parameter block of little-endian words, and call() finds the
 * function's routine in the table and passes the block's address. Answers come back in that same
 * block, while pixels, palette and the call record are read through driver(). Order matters: depth
 * and drawing take effect only between a successful open and a close.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sim/pc/hires_interface.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace {

using platform::FarAddress;
using platform::sim::HiresInterface;
using platform::sim::PcHardware;
using platform::sim::PcProfile;
using platform::sim::SimPc;

using Block = std::vector<std::uint8_t>;

// A block of length `length` with `fields` after the length word.
Block block(std::uint16_t length, std::initializer_list<std::uint16_t> words = {}) {
    // Sized for the length word, the longer of the declared length and the words given, and two
    // spare bytes: block(3) is 7 bytes, block(8) with four words is 12.
    Block b(2 + std::max<std::size_t>(length, 2 * words.size()) + 2, 0);
    b[0] = static_cast<std::uint8_t>(length);
    b[1] = static_cast<std::uint8_t>(length >> 8);
    std::size_t at = 2;
    for (const std::uint16_t word : words) {
        b[at++] = static_cast<std::uint8_t>(word);
        b[at++] = static_cast<std::uint8_t>(word >> 8);
    }
    return b;
}

// The program's side: the entry table from the query, the routine of a
// function read from the table, a far call with the block's address.
struct Program {
    explicit Program(const PcHardware& hardware) : pc(hardware) {
        // Stays empty when the query goes unanswered; call() needs it to hold an address.
        table = pc.adapter_entry_query();
    }

    // Table entries are four bytes, offset word before segment word, so function 8 is found 32
    // bytes into the table. The routine may write its answer into the parameters, which the caller
    // then reads.
    void call(std::uint8_t function, std::span<std::uint8_t> parameters) {
        const FarAddress slot{table->segment,
                              static_cast<std::uint16_t>(table->offset + 4 * function)};
        const FarAddress entry{
            static_cast<std::uint16_t>(
                pc.read_memory({slot.segment, static_cast<std::uint16_t>(slot.offset + 2)}) |
                (pc.read_memory({slot.segment, static_cast<std::uint16_t>(slot.offset + 3)}) << 8)),
            static_cast<std::uint16_t>(
                pc.read_memory(slot) |
                (pc.read_memory({slot.segment, static_cast<std::uint16_t>(slot.offset + 1)})
                 << 8))};
        pc.far_call(entry, pc.far_address_of(parameters));
    }
    // Works on its own copy of the block, so this form suits calls whose answer isn't needed.
    void call(std::uint8_t function, Block parameters) { call(function, std::span(parameters)); }

    [[nodiscard]] HiresInterface& driver() const {
        return dynamic_cast<HiresInterface&>(*pc.resident_interface());
    }
    // Opens the adapter; gives the status byte.
    std::uint8_t open(std::uint8_t flags) {
        Block b = block(3);
        b[2] = flags;
        b[3] = 1;
        // Neither status the tests expect, so a driver that leaves the byte untouched can't pass
        // for one that answered.
        b[4] = 0xEE;
        call(AI_OPEN, std::span(b));
        return b[4];
    }
    // The block starts as zeros, so 0 is the result both when the driver answers 0 and when it
    // leaves byte 9 alone.
    std::uint8_t depth() {
        Block b(20, 0);
        b[0] = 18;
        call(AI_QUERY_DEPTH, std::span(b));
        return b[9];
    }
    // Puts the far address of the data, offset first, between the two groups of words. The length
    // is stated by the caller and must fit in one byte: three words before the address make 10,
    // one word after it makes 6.
    void far_block(std::uint8_t function, std::initializer_list<std::uint16_t> before,
                   std::span<std::uint8_t> data, std::initializer_list<std::uint16_t> after,
                   std::uint16_t length) {
        const FarAddress address = pc.far_address_of(data);
        std::vector<std::uint16_t> words(before);
        words.push_back(address.offset);
        words.push_back(address.segment);
        words.insert(words.end(), after);
        Block b(2 + 2 * words.size(), 0);
        b[0] = static_cast<std::uint8_t>(length);
        for (std::size_t i = 0; i < words.size(); ++i) {
            b[2 + 2 * i] = static_cast<std::uint8_t>(words[i]);
            b[3 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
        }
        call(function, std::span(b));
    }

    SimPc pc;
    std::optional<FarAddress> table;
};

TEST(HiresInterface, LoadedBehindInterrupt7FOnlyOnTheHiresMachine) {
    for (const PcProfile profile : platform::sim::ALL_PROFILES) {
        SCOPED_TRACE(std::string(platform::sim::profile_name(profile)));
        SimPc pc(platform::sim::describe(profile));
        const bool hires = profile == PcProfile::HIRES;
        EXPECT_EQ(pc.interrupt_vector(0x7F) != FarAddress{}, hires);
        EXPECT_EQ(pc.adapter_entry_query().has_value(), hires);
    }
    PcHardware silent = platform::sim::describe(PcProfile::HIRES);
    // The interrupt vector remains while the query fails, so a vector alone doesn't prove that
    // there is an entry table.
    silent.adapter_interface->answers_entry_query = false;
    SimPc pc(silent);
    EXPECT_NE(pc.interrupt_vector(0x7F), FarAddress{});
    EXPECT_EQ(pc.adapter_entry_query(), std::nullopt);
}

TEST(HiresInterface, OpenStatusAndDepthComeFromTheHardware) {
    struct Case {
        std::uint8_t open_status;
        std::uint8_t depth;
        std::uint8_t depth_answered;
    };
    // In the last case the open is refused, so the depth reads 0 although the hardware has 8.
    const Case cases[] = {{0, 8, 8}, {0, 4, 4}, {1, 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.open_status} * 100 + c.depth);
        PcHardware hardware = platform::sim::describe(PcProfile::HIRES);
        hardware.adapter_interface->open_status = c.open_status;
        hardware.adapter_interface->depth = c.depth;
        Program program(hardware);
        ASSERT_TRUE(program.table);
        EXPECT_EQ(program.depth(), 0);  // not open yet
        EXPECT_EQ(program.open(0xC0), c.open_status);
        EXPECT_EQ(program.driver().is_open(), c.open_status == 0);
        EXPECT_EQ(program.depth(), c.depth_answered);
        program.call(AI_CLOSE, block(1));
        EXPECT_FALSE(program.driver().is_open());
        EXPECT_EQ(program.driver().open_flags(), (std::vector<std::uint8_t>{0xC0}));
        // Calls are recorded by function number in the order made, including those to a driver
        // that isn't open: depth 29, open 8, depth 29, close 34.
        EXPECT_EQ(program.driver().calls(), (std::vector<std::uint8_t>{29, 8, 29, 34}));
    }
}

TEST(HiresInterface, DrawsPaletteBlocksAndRectanglesWhileOpen) {
    Program program(platform::sim::describe(PcProfile::HIRES));
    program.open(0);
    std::array<std::uint16_t, 2> state_area{};
    const FarAddress state = program.pc.far_address_of(
        {reinterpret_cast<std::uint8_t*>(state_area.data()), sizeof state_area});
    program.call(AI_INIT, block(2, {state.segment}));
    EXPECT_EQ(program.driver().state_area_segment(), state.segment);

    // Two entries, each red, blue, green and a filler.
    std::array<std::uint8_t, 8> entries = {252, 8, 4, 0xAA, 16, 20, 24, 0xAA};
    program.far_block(AI_LOAD_PALETTE, {0, 6, 2}, entries, {}, 10);
    // Blue precedes green in the loaded bytes, so 252, 8, 4 must come back as red 252, green 4,
    // blue 8.
    EXPECT_EQ(program.driver().palette(6), (platform::sim::Rgb8{252, 4, 8}));
    EXPECT_EQ(program.driver().palette(7), (platform::sim::Rgb8{16, 24, 20}));

    // A block of 3 x 2 at (638, 479): only the pixels inside the frame land;
    // the data come in two pieces.
    program.call(AI_BEGIN_BLOCK_WRITE, block(10, {8, 3, 2, 638, 479}));
    std::array<std::uint8_t, 4> first = {1, 2, 3, 4};
    std::array<std::uint8_t, 2> second = {5, 6};
    program.far_block(AI_BLOCK_DATA, {}, first, {4}, 6);
    program.far_block(AI_BLOCK_DATA, {}, second, {2}, 6);
    EXPECT_EQ(program.driver().pixel(638, 479), 1);
    EXPECT_EQ(program.driver().pixel(639, 479), 2);

    // A strip at (0, 10).
    std::vector<std::uint8_t> strip(6400);
    for (std::size_t i = 0; i < strip.size(); ++i) {
        strip[i] = static_cast<std::uint8_t>(i * 7);
    }
    program.call(AI_BEGIN_BLOCK_WRITE, block(10, {8, 640, 10, 0, 10}));
    program.far_block(AI_BLOCK_DATA, {}, strip, {6400}, 6);
    const platform::sim::ScreenImage shown = program.pc.screen();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    EXPECT_EQ(shown.pixels[640 * 10 + 1], 7);
    EXPECT_EQ(shown.pixels[640 * 19 + 639], static_cast<std::uint8_t>(6399 * 7));
    // The screen gives six bits a colour, so the palette's 252, 4, 8 are divided by four.
    EXPECT_EQ(shown.colours[6], (platform::sim::Rgb6{63, 1, 2}));

    // Colour 0 over the whole picture, then closed: the screen is the VGA's.
    program.call(AI_SET_COLOUR, block(4, {0, 0}));
    program.call(AI_FILL_RECTANGLE, block(8, {0, 0, 640, 480}));
    // These two pixels held 7 and 2 before, so zeros here show that the fill reached them.
    EXPECT_EQ(program.driver().pixel(1, 10), 0);
    EXPECT_EQ(program.driver().pixel(639, 479), 0);
    program.call(AI_CLOSE, block(1));
    EXPECT_EQ(program.pc.screen().width, 0);  // no VGA fitted here: nothing shown

    // Closed, the drawing calls change nothing.
    program.call(AI_SET_COLOUR, block(4, {9, 0}));
    program.call(AI_FILL_RECTANGLE, block(8, {0, 0, 640, 480}));
    // The driver's pixels can still be read after the close; a fill that took effect would have
    // left 9 here.
    EXPECT_EQ(program.driver().pixel(5, 5), 0);
}

// A long fuzzing session keeps one machine and restarts its driver for
// every input: nothing of the last input may show through.
TEST(HiresInterface, RestartIsTheDriverAsJustLoaded) {
    Program program(platform::sim::describe(PcProfile::HIRES));
    program.open(0x40);
    std::array<std::uint8_t, 4> entry = {252, 8, 4, 0};
    program.far_block(AI_LOAD_PALETTE, {0, 6, 1}, entry, {}, 10);
    program.call(AI_SET_COLOUR, block(4, {9, 0}));
    program.call(AI_FILL_RECTANGLE, block(8, {0, 0, 640, 480}));
    // Makes sure there is a drawn pixel for the restart to clear, as the palette entry, open flags
    // and calls above are there to be cleared too.
    ASSERT_EQ(program.driver().pixel(320, 240), 9);

    program.driver().restart({true, 1, 4});
    const HiresInterface& driver = program.driver();
    EXPECT_FALSE(driver.is_open());
    EXPECT_TRUE(driver.calls().empty());
    EXPECT_TRUE(driver.open_flags().empty());
    EXPECT_EQ(driver.pixel(320, 240), 0);
    EXPECT_EQ(driver.palette(6), platform::sim::Rgb8{});
    // Goes through the entry table read before the restart, so those addresses must still lead to
    // the driver.
    EXPECT_EQ(program.open(0), 1);  // the new answers

    program.driver().restart({false, 0, 8});
    // Queries afresh, because program.table still holds the address from the earlier query.
    EXPECT_EQ(program.pc.adapter_entry_query(), std::nullopt);
}

}  // namespace
