/*
 * Runs display capability detection on simulated PCs and checks the resulting capability byte, the
 * route taken to it and what is left in the scratch buffer. Constructing a Detection does the
 * whole run, so each test only describes a machine, builds one and reads the results. The route is
 * judged from the simulated PC's call log: either a functionality table answers alone, or a
 * hardware probe answers or adds its bits. Both routes leave their raw data at the start of the
 * same scratch buffer, which is why the offsets read there mean different things in different
 * tests.
 */
#include "display/display_caps.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "display/display_run.hpp"
#include "fixtures/sim_run.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "videoprobe/video_environment.hpp"

namespace {

using fixture::SimMachine;
using platform::sim::describe;
using platform::sim::PcHardware;
using platform::sim::PcProfile;

// Fill value for the scratch buffer: a byte that still holds it after detection counts as not
// written.
constexpr std::uint8_t UNTOUCHED = 0xAB;

// Detection on one machine, from a ScratchBuffer full of UNTOUCHED.
struct Detection {
    // Both the buffer and the capability byte must be filled before detect_display_caps runs,
    // since it overwrites them.
    explicit Detection(const PcHardware& hardware)
        : machine(hardware), run(fixture::TEST_DISPLAY, machine.platform(), machine.pc, "") {
        run.state.scratch_buffer.fill(UNTOUCHED);
        // Starts with all bits set. No case expects more than 0x1F, so a detection that left the
        // byte alone or only added bits to it would fail.
        caps.display_caps = 0xFF;
        detect_display_caps(run, caps);
    }

    // Joins two bytes with the low one first: 0x00 followed by 0xB8 gives 0xB800. The offset must
    // leave room for a second byte in the buffer.
    [[nodiscard]] std::uint16_t scratch_word(std::size_t offset) const {
        const core::ScratchBuffer& scratch = run.state.scratch_buffer;
        return static_cast<std::uint16_t>(scratch[offset] | (scratch[offset + 1] << 8));
    }
    // The video mode query stands for the probe route: its presence in the log is taken as proof
    // that the probe ran.
    [[nodiscard]] bool probed() const { return machine.pc.log().count("query_video_mode") != 0; }

    // Must stay declared before run: members are built in declaration order, and run is
    // constructed from this machine's platform and PC.
    SimMachine machine;
    display::DisplayRun run;
    display::DisplayCaps caps;
};

TEST(DisplayCaps, EveryProfileShowsItsModes) {
    const struct {
        PcProfile profile;
        std::uint8_t caps;
        bool probed;
    } cases[] = {
        {PcProfile::VGA, 0x1F, false},   {PcProfile::EGA, 0x07, true},
        {PcProfile::ATI, 0x1F, false},   {PcProfile::GENOA, 0x1F, false},
        {PcProfile::HIRES, 0x1F, false}, {PcProfile::CGA, 0x01, true},
        {PcProfile::MONO, 0x00, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::sim::profile_name(c.profile)));
        const Detection detection(describe(c.profile));
        EXPECT_EQ(detection.caps.display_caps, c.caps);
        EXPECT_EQ(detection.probed(), c.probed);
    }
}

// In the three table bytes, bit n of byte k stands for mode 8k + n: 0x08 in the third byte is mode
// 16 + 3, or 13 hex. Mode 0E earns no capability, as "every other mode" includes its bit and still
// expects 0. With model FA the two sources are combined: the table's 0x10 and the EGA probe's 0x07
// make 0x17.
TEST(DisplayCaps, FunctionalityTableAloneUnlessTheModelIsFA) {
    const struct {
        const char* name;
        std::array<std::uint8_t, 3> modes;
        std::uint8_t model;
        bool adapter_bios;
        std::uint8_t caps;
    } cases[] = {
        {"modes 4, 5, 0D, 0E, 10, 12, 13", {0x30, 0x60, 0x0D}, 0xFC, true, 0x1F},
        {"mode 13 without 12", {0x00, 0x00, 0x08}, 0xFC, true, core::CAPS_MODE_13},
        {"mode 4 alone", {0x10, 0x00, 0x00}, 0xFC, true, core::CAPS_MODE_04_05},
        {"mode 5 alone", {0x20, 0x00, 0x00}, 0xFC, true, core::CAPS_MODE_04_05},
        {"mode 0D alone", {0x00, 0x20, 0x00}, 0xFC, true, core::CAPS_MODE_0D},
        {"mode 10 alone", {0x00, 0x00, 0x01}, 0xFC, true, core::CAPS_MODE_10},
        {"mode 12 alone", {0x00, 0x00, 0x04}, 0xFC, true, core::CAPS_MODE_12},
        {"every other mode", {0xCF, 0xDF, 0xF2}, 0xFC, true, 0x00},
        {"model FA adds the probe's bits", {0x00, 0x00, 0x08}, 0xFA, true, 0x17},
        {"model FA without adapter BIOS (MCGA)", {0x7F, 0x00, 0x0A}, 0xFA, false, 0x11},
        {"model FA, empty table, no adapter BIOS", {0x00, 0x00, 0x00}, 0xFA, false, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unchanged, both profiles go through the probe, as the first test shows. Giving them a
        // table is what lets a model other than FA do without it.
        PcHardware hardware = describe(c.adapter_bios ? PcProfile::EGA : PcProfile::CGA);
        hardware.functionality_modes = c.modes;
        hardware.model_byte = c.model;
        const Detection detection(hardware);
        EXPECT_EQ(detection.caps.display_caps, c.caps);
        EXPECT_EQ(detection.probed(), c.model == 0xFA);
    }
}

TEST(DisplayCaps, WithoutTheProbeTheScratchBufferKeepsTheAnswer) {
    const Detection detection(describe(PcProfile::VGA));
    const core::ScratchBuffer& scratch = detection.run.state.scratch_buffer;
    // The table's address lies in the buffer offset first, segment second, while FarAddress takes
    // the segment first, hence the words at 2 and 0 in that order.
    const platform::FarAddress table{detection.scratch_word(2), detection.scratch_word(0)};
    EXPECT_EQ(table, platform::sim::STATIC_FUNCTIONALITY_TABLE);
    EXPECT_EQ(scratch[4], 0x03);  // the current mode
    // Byte 64 is just past the 64-byte state block that the BIOS fills, so the call must not spill
    // over.
    EXPECT_EQ(scratch[64], UNTOUCHED);
    // The log is compared in order: the state call, the three mode bytes of the table, then the
    // model byte at ffff:000e, which decides whether a probe must follow.
    EXPECT_EQ(detection.machine.pc.log().only({"functionality_state", "read_memory"}),
              (std::vector<std::string>{"functionality_state", "read_memory f000:c000",
                                        "read_memory f000:c001", "read_memory f000:c002",
                                        "read_memory ffff:000e"}));
}

// Two adapter calls are expected only for 256 KB with a colour display. A 128 KB, monochrome or
// missing adapter settles the answer after one. Switch bits 0x19 give the same result as 9, so bit
// 4 has no effect.
TEST(DisplayCaps, ProbeRouteReadsTheAdapterAndTheControllers) {
    using Change = void (*)(PcHardware&);
    const struct {
        const char* name;
        Change change;
        std::uint8_t caps;
        std::size_t adapter_calls;
    } cases[] = {
        {"256 KB, switch setting 9", [](PcHardware&) {}, 0x07, 2},
        {"256 KB, switch setting 3", [](PcHardware& pc) { pc.adapter_bios->switch_settings = 3; },
         0x07, 2},
        {"256 KB, switch setting 6", [](PcHardware& pc) { pc.adapter_bios->switch_settings = 6; },
         0x03, 2},
        {"256 KB, switch bits 0x19",
         [](PcHardware& pc) { pc.adapter_bios->switch_settings = 0x19; }, 0x07, 2},
        {"128 KB, switch setting 9", [](PcHardware& pc) { pc.adapter_bios->memory_code = 1; }, 0x03,
         1},
        {"inactive adapter in mode 3", [](PcHardware& pc) { pc.video_control = 0x68; }, 0x07, 2},
        {"monochrome adapter in mode 7",
         [](PcHardware& pc) {
             // The display type, the controllers and the current mode are changed together so that
             // the machine agrees with itself as a monochrome one.
             pc.adapter_bios->display_type = 1;
             pc.colour_crtc = false;
             pc.mono_crtc = true;
             pc.video_mode = 7;
         },
         0x00, 1},
        {"monochrome adapter, colour display identifier",
         [](PcHardware& pc) {
             pc.adapter_bios->display_type = 1;
             pc.colour_crtc = false;
             pc.video_mode = 7;
             pc.display_type_identifier = platform::sim::DISPLAY_ID_COLOUR;
         },
         0x01, 1},
        {"monochrome adapter beside a colour controller",
         [](PcHardware& pc) {
             // Unlike the two cases before, colour_crtc keeps the profile's value, so a colour
             // controller can still be found and gives 0x01 instead of 0.
             pc.adapter_bios->display_type = 1;
             pc.video_mode = 7;
             pc.equipment_byte = 0x21;
         },
         0x01, 1},
        {"no adapter BIOS, mode 3, nothing at C600",
         [](PcHardware& pc) {
             pc.adapter_bios.reset();
             pc.font_service = false;
         },
         0x01, 1},
        {"no adapter BIOS, mode 7",
         [](PcHardware& pc) {
             pc.adapter_bios.reset();
             pc.video_mode = 7;
         },
         0x00, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Described afresh for each case so that changes do not add up. The changes that write
        // through adapter_bios rely on this profile having one.
        PcHardware hardware = describe(PcProfile::EGA);
        c.change(hardware);
        const Detection detection(hardware);
        EXPECT_EQ(detection.caps.display_caps, c.caps);
        EXPECT_EQ(detection.machine.pc.log().count("adapter_information"), c.adapter_calls);
    }
}

TEST(DisplayCaps, ProbeRecordLiesAtTheStartOfTheScratchBuffer) {
    const Detection detection(describe(PcProfile::CGA));
    // Compared as a whole word, so any further flag would fail the test as well.
    EXPECT_EQ(detection.scratch_word(env_field::ENV_FLAGS),
              ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS);
    EXPECT_EQ(detection.scratch_word(env_field::DISPLAY_FLAGS), DISP_COLOUR_MODE);
    EXPECT_EQ(detection.scratch_word(env_field::VIDEO_SEGMENT), 0xB800);
    // The first byte after the record: the probe must write no further than its own length.
    EXPECT_EQ(detection.run.state.scratch_buffer[VIDEO_ENVIRONMENT_BYTES], UNTOUCHED);
}

}  // namespace
