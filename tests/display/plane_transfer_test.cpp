/*
 * Checks the two steps between decoded planes and the EGA/VGA screen: turning a plane from column
 * order into inverted lines in place, then copying the four planes out line by line through the
 * map mask. The tests put bytes straight into the PlaneBuffer, so no picture data are decoded
 * here. The checks read either the buffer, the log of simulated hardware calls or the simulated
 * registers and planes. Before planes are written, the video mode is set and the planar registers
 * are reset, in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/plane_transfer.hpp"
#include "tests/display/display_fixture.hpp"

namespace {

using fixture::RecordAtHand;

// Sets by hand the display state that the transfer functions read. Slots lie in plain ascending
// order, so at 480 lines they start at 0, 38,400, 76,800 and 115,200; the last two need more than
// 16 bits.
struct Transfer {
    explicit Transfer(std::uint16_t kind) : at_hand(fixture::picture_header(0xC184, kind, 128)) {
        display::DisplayState& display = at_hand.run.display;
        display.display_kind = kind;
        display.header_palette = true;
        // Any kind other than 1 or 3 gets 480 lines, which is how kinds 4 and 7 share a geometry.
        const std::uint16_t lines = kind == 1 ? 200 : kind == 3 ? 350 : 480;
        display.geometry.lines = lines;
        display.geometry.plane_bytes = static_cast<std::uint16_t>(lines * 80);
        for (std::size_t slot = 0; slot < 4; ++slot) {
            display.geometry.plane_slots[slot] =
                static_cast<std::uint32_t>(slot * display.geometry.plane_bytes);
        }
    }
    display::PlaneBuffer& buffer() { return at_hand.run.display.plane_buffer; }

    RecordAtHand at_hand;
};

// A byte at column * 200 + line moves to line * 80 + column with its bits flipped: 0x0F at 1
// becomes 0xF0 at 80, and 0x81 at 200 becomes 0x7E at 1.
TEST(PlaneTransfer, TurnsColumnsIntoLinesAndInvertsTheBits) {
    Transfer transfer(1);
    display::PlaneBuffer& buffer = transfer.buffer();
    buffer.fill(0x00);
    buffer[1] = 0x0F;    // column 0, line 1
    buffer[200] = 0x81;  // column 1, line 0
    buffer[79 * 200 + 199] = 0xFE;
    buffer[16000] = 0x12;  // the next plane is left alone
    transpose_plane(transfer.at_hand.run, 0);
    EXPECT_EQ(buffer[80], 0xF0);
    EXPECT_EQ(buffer[1], 0x7E);
    EXPECT_EQ(buffer[199 * 80 + 79], 0x01);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + 16000, 0xFF), 16000 - 3);
    EXPECT_EQ(buffer[16000], 0x12);
}

TEST(PlaneTransfer, EveryByteOfAPlaneLandsOnItsLineInverted) {
    // 350 lines are not a whole number of eights: the last six go apart.
    for (const std::uint16_t kind : {std::uint16_t{1}, std::uint16_t{3}, std::uint16_t{4}}) {
        SCOPED_TRACE(kind);
        Transfer transfer(kind);
        const std::size_t lines = transfer.at_hand.run.display.geometry.lines;
        display::PlaneBuffer& buffer = transfer.buffer();
        std::vector<std::uint8_t> columns(lines * 80);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // The shift term makes bytes 256 apart differ by 58, so a byte taken from a multiple
            // of 256 away cannot pass unnoticed.
            columns[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7) * 29 + 5);
        }
        // The third plane is used, so an offset that is ignored shows up as wrong bytes.
        std::copy(columns.begin(), columns.end(), buffer.begin() + 2 * lines * 80);
        transpose_plane(transfer.at_hand.run, static_cast<std::uint32_t>(2 * lines * 80));
        std::size_t wrong = 0;
        for (std::size_t line = 0; line < lines; ++line) {
            for (std::size_t column = 0; column < 80; ++column) {
                const auto expected = static_cast<std::uint8_t>(~columns[column * lines + line]);
                wrong += buffer[2 * lines * 80 + line * 80 + column] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0U);
    }
}

TEST(PlaneTransfer, WritesEachLineThroughTheMapMaskOfItsSlot) {
    Transfer transfer(7);
    // Slots 0 to 3 hold 0x11, 0x22, 0x33, 0x44 in every byte.
    for (std::size_t slot = 0; slot < 4; ++slot) {
        std::fill_n(transfer.buffer().begin() + static_cast<std::ptrdiff_t>(slot * 38400), 38400,
                    static_cast<std::uint8_t>(0x11 * (slot + 1)));
    }
    platform::sim::SimPc& pc = transfer.at_hand.machine.pc;
    pc.set_video_mode(0x12);
    // Each line's entries write only the data port 3C5, so the sequencer index must already stand
    // at 2. The log is cleared afterwards to keep the setup calls out of the counts.
    reset_planar_registers(transfer.at_hand.run);
    pc.log().clear();
    write_planes_to_screen(transfer.at_hand.run);
    const std::vector<std::string>& calls = pc.log().entries();
    ASSERT_EQ(calls.size(), 480U * 8 + 8);
    const std::vector<std::string> line_1 = {
        "port_out 3c5 01", "copy_to_display 0050 80", "port_out 3c5 04", "copy_to_display 0050 80",
        "port_out 3c5 02", "copy_to_display 0050 80", "port_out 3c5 08", "copy_to_display 0050 80"};
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 8, calls.begin() + 16), line_1);
    EXPECT_EQ(calls[480 * 8], "port_out 3c4 02");
    // Bit planes 0 to 3 got slots 0, 2, 1 and 3.
    const platform::sim::VgaPlanes& planes = transfer.at_hand.vga().planes();
    EXPECT_EQ(planes.plane(0)[38399], 0x11);
    EXPECT_EQ(planes.plane(1)[38399], 0x33);
    EXPECT_EQ(planes.plane(2)[38399], 0x22);
    EXPECT_EQ(planes.plane(3)[38399], 0x44);
    EXPECT_EQ(planes.plane(3)[38400], 0x00);
}

TEST(PlaneTransfer, RegistersAreResetOnlyForModeWordRecords) {
    Transfer transfer(3);
    platform::sim::SimPc& pc = transfer.at_hand.machine.pc;
    transfer.at_hand.run.display.header_palette = false;
    reset_planar_registers(transfer.at_hand.run);
    EXPECT_TRUE(pc.log().entries().empty());
    transfer.at_hand.run.display.header_palette = true;
    pc.set_video_mode(0x10);
    // Write mode 2 and a bit mask of 0x0F would both distort plain byte copies, so the reset has
    // to undo them.
    pc.port_out(0x3CE, 0x05);
    pc.port_out(0x3CF, 0x02);
    pc.port_out(0x3CE, 0x08);
    pc.port_out(0x3CF, 0x0F);
    reset_planar_registers(transfer.at_hand.run);
    const platform::sim::VgaPlanes& planes = transfer.at_hand.vga().planes();
    EXPECT_EQ(planes.sequencer(0x02), 0x01);
    EXPECT_EQ(planes.graphics(0x05), 0x00);
    EXPECT_EQ(planes.graphics(0x08), 0xFF);
    EXPECT_EQ(planes.graphics(0x04), 0x00);
}

}  // namespace
