/*
 * Checks a simulated VGA that reaches a picture larger than its 64 KiB window by switching banks,
 * for two chipsets with different bank registers. The first test goes through the whole simulated
 * PC; the other two drive the adapter directly. A bank has to be selected before the window is
 * used, since the same address reaches a different pixel in each bank.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/sim/pc/banked_vga.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace {

using platform::sim::BankedChipset;
using platform::sim::BankedVga;
using platform::sim::PcProfile;
using platform::sim::Rgb6;
using platform::sim::ScreenImage;

struct Chipset {
    const char* name;
    BankedChipset chipset;
    PcProfile profile;
    std::uint8_t mode;
};

// The second test repeats both mode numbers to ask for the other chipset's mode, so they have to
// change together.
const Chipset CHIPSETS[] = {
    {"ati", BankedChipset::ATI, PcProfile::ATI, 0x62},
    {"genoa", BankedChipset::GENOA, PcProfile::GENOA, 0x5C},
};

// Selects `bank` for reads and writes the way each chipset's register wants.
void select(platform::Pc& pc, BankedChipset chipset, std::uint8_t bank) {
    if (chipset == BankedChipset::ATI) {
        // The bank sits above bit 0 and serves reads and writes alike: bank 4 goes out as 8.
        pc.port_out(0x1CE, 0xB2);
        pc.port_out(0x1CF, static_cast<std::uint8_t>(bank << 1));
    } else {
        // The low byte picks sequencer register 6 and the high byte is its value, holding the bank
        // once for writing and once for reading: bank 4 gives 0x24, so the word is 0x2406.
        pc.port_out_word(0x3C4, static_cast<std::uint16_t>(0x06 | ((bank | (bank << 3)) << 8)));
    }
}

std::uint8_t pixel(const ScreenImage& image, int x, int y) {
    return image.pixels.at(static_cast<std::size_t>(y) * image.width + x);
}

TEST(BankedVga, ExtendedModeShowsTheBanksAsOneByteALine) {
    for (const Chipset& c : CHIPSETS) {
        SCOPED_TRACE(c.name);
        platform::sim::SimPc pc(platform::sim::describe(c.profile),
                                std::make_unique<BankedVga>(c.chipset));
        pc.set_video_mode(c.mode);
        ASSERT_EQ(pc.query_video_mode().mode, c.mode);
        // Line 102 crosses from bank 0 into bank 1 at column 256.
        const std::vector<std::uint8_t> head(256, 0x11);
        const std::vector<std::uint8_t> tail(384, 0x22);
        select(pc, c.chipset, 0);
        // 102 * 640 = 65280, which leaves 65536 - 65280 = 256 bytes in bank 0. The other 384
        // pixels of the line begin at offset 0 of bank 1.
        pc.copy_to_display(static_cast<std::uint16_t>(102 * 640), head);
        select(pc, c.chipset, 1);
        pc.copy_to_display(0, tail);
        // The last byte of the picture, in bank 4.
        select(pc, c.chipset, 4);
        // 640 * 480 - 1 = 307199 is the last pixel; less four banks of 65536 it is offset 45055 in
        // the window.
        pc.write_memory({0xA000, static_cast<std::uint16_t>(307199 - 4 * 65536)}, 0x33);

        const ScreenImage screen = pc.screen();
        ASSERT_EQ(screen.width, 640);
        ASSERT_EQ(screen.height, 480);
        EXPECT_EQ(pixel(screen, 255, 102), 0x11);
        EXPECT_EQ(pixel(screen, 256, 102), 0x22);
        EXPECT_EQ(pixel(screen, 639, 102), 0x22);
        EXPECT_EQ(pixel(screen, 0, 103), 0x00);
        EXPECT_EQ(pixel(screen, 639, 479), 0x33);
        EXPECT_EQ(pc.read_memory({0xA000, static_cast<std::uint16_t>(307199 - 4 * 65536)}), 0x33);
        // The mode set loads the 256-colour default DAC, which the BIOS
        // colour calls then change.
        EXPECT_EQ(screen.colours.at(0x28), (Rgb6{0x3F, 0x00, 0x00}));
        pc.set_colour_registers(0x28, 1, std::array<std::uint8_t, 3>{1, 2, 3});
        EXPECT_EQ(pc.screen().colours.at(0x28), (Rgb6{1, 2, 3}));
    }
}

TEST(BankedVga, StandardModesStayTheVgaAndTheOtherChipsetsModeIsRefused) {
    for (const Chipset& c : CHIPSETS) {
        SCOPED_TRACE(c.name);
        BankedVga adapter(c.chipset);
        ASSERT_TRUE(adapter.set_mode(c.mode));
        ASSERT_TRUE(adapter.set_mode(0x12));
        EXPECT_FALSE(adapter.extended_mode());
        const ScreenImage screen = adapter.screen();
        EXPECT_EQ(screen.height, 480);
        EXPECT_EQ(screen.colours.size(), 16U);
        const std::uint8_t other = c.chipset == BankedChipset::ATI ? 0x5C : 0x62;
        EXPECT_FALSE(adapter.set_mode(other));
        // The refused call leaves the mode set before it in place.
        EXPECT_EQ(adapter.vga().mode(), 0x12);
    }
}

TEST(BankedVga, BankRegistersReadBackAndKeepTheirOtherBits) {
    BankedVga ati(BankedChipset::ATI, 0xFF);
    ati.port_out(0x1CE, 0xB2);
    EXPECT_EQ(ati.port_in(0x1CF), 0xFF);
    // 0xE7 is 11100111 in binary; past bit 0 come the bits 0011, bank 3. The bits around them must
    // read back unchanged further down.
    ati.port_out(0x1CF, 0xE7);
    EXPECT_EQ(ati.write_bank(), 3);
    EXPECT_EQ(ati.read_bank(), 3);
    // Another extended register does not touch the bank.
    ati.port_out(0x1CE, 0xB0);
    ati.port_out(0x1CF, 0x08);
    ati.port_out(0x1CE, 0xB2);
    EXPECT_EQ(ati.port_in(0x1CF), 0xE7);

    // Genoa reads and writes through separate banks; the other sequencer
    // registers are the VGA's.
    BankedVga genoa(BankedChipset::GENOA);
    ASSERT_TRUE(genoa.set_mode(0x5C));
    genoa.port_out(0x3C4, 0x06);
    // Bits 0 to 2 of 0x5A hold 010, the write bank, and bits 3 to 5 hold 011, the read bank.
    genoa.port_out(0x3C5, 0x5A);  // write bank 2, read bank 3
    EXPECT_EQ(genoa.port_in(0x3C5), 0x5A);
    EXPECT_EQ(genoa.write_bank(), 2);
    EXPECT_EQ(genoa.read_bank(), 3);
    // The byte lands in bank 2 while reads come from bank 3, so it stays out of sight until both
    // banks are the same.
    genoa.write_window(0x10, 0x44);
    EXPECT_NE(genoa.read_window(0x10), 0x44);
    genoa.port_out(0x3C5, 0x52);  // read bank 2 as well
    EXPECT_EQ(genoa.read_window(0x10), 0x44);
    genoa.port_out(0x3C4, 0x02);
    genoa.port_out(0x3C5, 0x05);
    EXPECT_EQ(genoa.vga().planes().sequencer(0x02), 0x05);
}

}  // namespace
