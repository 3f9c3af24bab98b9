/*
 * Checks on a simulated PC how a banked VGA adapter is recognised from its ROM and how its bank is
 * switched. Detection runs on a hardware description, sometimes with patched ROM bytes, and fills
 * a BankedAdapterInfo; one test compares that result, another the order of the reads and BIOS
 * calls behind it. The bank test fills the same structure by hand, so it does not depend on
 * detection, and compares the port traffic as well as the bank the simulated adapter ends up in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/banked_adapter.hpp"
#include "platform/sim/pc/banked_vga.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace {

using platform::sim::PcHardware;
using platform::sim::PcProfile;
using platform::sim::SimPc;

// Offsets count from C000:0000, so {0x41, '2'} changes the byte that detection reads at C000:0041.
PcHardware with_rom_bytes(PcProfile profile,
                          std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    PcHardware hardware = platform::sim::describe(profile);
    for (const auto& [offset, value] : bytes) {
        hardware.adapter_rom.at(offset) = value;
    }
    return hardware;
}

TEST(DetectBankedAdapter, TellsTheAdaptersByTheirRom) {
    // The ROM stays that of an ATI and just the BIOS answers go, so this case fails at the mode
    // check, the last step of the ATI test.
    PcHardware no_mode_62 = platform::sim::describe(PcProfile::ATI);
    no_mode_62.extended_mode_answers.clear();
    struct Case {
        const char* what;
        PcHardware hardware;
        display::BankedAdapter expected;
        std::uint8_t mode_number;
        std::uint16_t ext_port;
    };
    // Port 0x01CE is expected even where the ATI test fails, so a filled ext_port does not prove
    // an ATI adapter; banked_adapter decides.
    const Case cases[] = {
        {"ati", platform::sim::describe(PcProfile::ATI), display::BankedAdapter::ATI, 0x62, 0x01CE},
        {"genoa", platform::sim::describe(PcProfile::GENOA), display::BankedAdapter::GENOA, 0x5C,
         0x0000},
        {"vga", platform::sim::describe(PcProfile::VGA), display::BankedAdapter::NONE, 0x62,
         0x0000},
        {"ati signature without 31", with_rom_bytes(PcProfile::ATI, {{0x41, '2'}}),
         display::BankedAdapter::NONE, 0x62, 0x01CE},
        {"one signature byte off", with_rom_bytes(PcProfile::ATI, {{0x38, '3'}}),
         display::BankedAdapter::NONE, 0x62, 0x01CE},
        {"ati rom, bios without mode 62", no_mode_62, display::BankedAdapter::NONE, 0x62, 0x01CE},
        // With 0x20 at C000:0037 the Genoa test looks at C000:0021.
        {"genoa pointer 0x20", with_rom_bytes(PcProfile::VGA, {{0x37, 0x20}, {0x21, 0x77}}),
         display::BankedAdapter::GENOA, 0x5C, 0x0000},
        {"genoa pointer 0x20, mark at 0x20 only",
         with_rom_bytes(PcProfile::VGA, {{0x37, 0x20}, {0x20, 0x77}}), display::BankedAdapter::NONE,
         0x62, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimPc pc(c.hardware);
        display::BankedAdapterInfo info;
        EXPECT_EQ(detect_banked_adapter(pc, info), c.expected != display::BankedAdapter::NONE);
        EXPECT_EQ(info.banked_adapter, c.expected);
        EXPECT_EQ(info.mode_number, c.mode_number);
        EXPECT_EQ(info.ext_port, c.ext_port);
    }
}

// The ATI test stops at its first failing condition, and the Genoa test
// follows it.
TEST(DetectBankedAdapter, TestsInTheirOrderAndStopAtTheFirstFailure) {
    // A full signature match costs these ten reads. A mismatch cuts them short: the VGA case
    // leaves after 0031 and goes straight to the Genoa test.
    const std::vector<std::string> signature_reads = {
        "read_memory c000:0010", "read_memory c000:0011", "read_memory c000:0031",
        "read_memory c000:0032", "read_memory c000:0033", "read_memory c000:0034",
        "read_memory c000:0035", "read_memory c000:0036", "read_memory c000:0037",
        "read_memory c000:0038"};
    const auto then = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> calls = signature_reads;
        calls.insert(calls.end(), more);
        return calls;
    };
    struct Case {
        const char* what;
        PcHardware hardware;
        std::vector<std::string> calls;
    };
    // The Genoa test looks one past the offset held at 0037: '5' is 0x35 and leads to 0036, while
    // a 0 there leads to 0001.
    const Case cases[] = {
        {"ati", platform::sim::describe(PcProfile::ATI),
         then({"read_memory c000:0040", "read_memory c000:0041",
               "extended_mode_check 62 5506 ffff"})},
        // The ROM byte at 0037 is '5' of the signature: the Genoa test
        // looks at 0036.
        {"ati signature without 31", with_rom_bytes(PcProfile::ATI, {{0x41, '2'}}),
         then({"read_memory c000:0040", "read_memory c000:0041", "read_memory c000:0037",
               "read_memory c000:0036"})},
        {"vga",
         platform::sim::describe(PcProfile::VGA),
         {"read_memory c000:0010", "read_memory c000:0011", "read_memory c000:0031",
          "read_memory c000:0037", "read_memory c000:0001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimPc pc(c.hardware);
        display::BankedAdapterInfo info;
        detect_banked_adapter(pc, info);
        EXPECT_EQ(pc.log().entries(), c.calls);
    }
}

TEST(SelectBank, ProgramsEachAdaptersRegister) {
    struct Case {
        const char* what;
        display::BankedAdapter adapter;
        std::uint8_t register_before;
        std::uint8_t bank;
        std::vector<std::string> calls;
    };
    // ATI keeps the bank in bits 1 to 4, so the old value is read and merged: 0xFF & 0xE1 | 3 << 1
    // gives 0xE7, and 0x1E with bank 1 gives 0x02. The word write carries index b2 in its low byte
    // and the value in its high byte. Genoa needs no read: 0x40 plus the bank in bits 0 to 2 and
    // again in bits 3 to 5 gives 0x5B for bank 3 and 0x64 for bank 4.
    const Case cases[] = {
        {"ati reading back ff",
         display::BankedAdapter::ATI,
         0xFF,
         3,
         {"disable_interrupts", "port_out 1ce b2", "port_in 1cf", "port_out_word 1ce e7b2",
          "enable_interrupts"}},
        {"ati keeps bits 0, 5, 6, 7",
         display::BankedAdapter::ATI,
         0x1E,
         1,
         {"disable_interrupts", "port_out 1ce b2", "port_in 1cf", "port_out_word 1ce 02b2",
          "enable_interrupts"}},
        {"genoa", display::BankedAdapter::GENOA, 0x00, 3, {"port_out_word 3c4 5b06"}},
        {"genoa bank 4", display::BankedAdapter::GENOA, 0x00, 4, {"port_out_word 3c4 6406"}},
        {"none", display::BankedAdapter::NONE, 0x00, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool ati = c.adapter == display::BankedAdapter::ATI;
        SimPc pc(platform::sim::describe(ati ? PcProfile::ATI : PcProfile::GENOA),
                 ati ? platform::sim::make_ati_vga_wonder(c.register_before)
                     : platform::sim::make_genoa_super_vga());
        display::BankedAdapterInfo info;
        info.banked_adapter = c.adapter;
        // Set for all adapters, but just the ATI cases use it, as 1ce and the data port 1cf after
        // it.
        info.ext_port = 0x01CE;
        select_bank(pc, info, c.bank);
        EXPECT_EQ(info.current_bank, c.bank);
        EXPECT_EQ(pc.log().entries(), c.calls);
        EXPECT_TRUE(pc.interrupts_enabled());
        // The NONE case runs on the Genoa machine and must send nothing to it, though current_bank
        // still records the request.
        if (c.adapter != display::BankedAdapter::NONE) {
            const auto& adapter = dynamic_cast<const platform::sim::BankedVga&>(*pc.adapter());
            EXPECT_EQ(adapter.write_bank(), c.bank);
            EXPECT_EQ(adapter.read_bank(), c.bank);
        }
    }
}

}  // namespace
