/*
 * Tests the console side of a run: how messages are printed and errors reported, how the beep is
 * set up, and how keys are read and classified. Each test but the last drives a run on a simulated
 * machine and looks at what its console recorded.
 */
#include <gtest/gtest.h>

#include "core/messages.hpp"
#include "core/utility_run.hpp"
#include "fixtures/sim_run.hpp"

namespace {

using fixture::SimMachine;

TEST(Messages, ErrorReportIsBannerThenMessageThenBeep) {
    SimMachine machine;
    typeinfo::TypeReportRun run(fixture::TEST_TYPE_REPORT, machine.platform(), "");
    report_error(run, core::MSG_TARGET_DRIVE_FULL);
    EXPECT_EQ(machine.console.transcript(),
              "********************* ERROR *********************\r\n"
              "Target drive is full.\r\n\n<beep>");
}

TEST(Messages, PrintStopsAtTheTerminatorAndKeepsLineBreaks) {
    SimMachine machine;
    split::SplitRun run(fixture::TEST_SPLIT, machine.platform(), "");
    print_message(run, core::MSG_CONTINUE_PROMPT);
    // The Z behind the terminator must not appear, and printing adds no line break of its own.
    const char name[] = {'A', ':', 'X', static_cast<char>(core::MESSAGE_END), 'Z'};
    print_message(run, core::MessageText::in_place(name));
    EXPECT_EQ(machine.console.output(),
              "\r\nwhere 01 represents picture position in the CAP file.\r\nContinue? (y/n) A:X");
}

TEST(Messages, BeepLoadsTheTimerForThreeHundredHertz) {
    SimMachine machine;
    split::SplitRun run(fixture::TEST_SPLIT, machine.platform(), "");
    beep(run);
    EXPECT_EQ(machine.console.beeps(), 1);
    // The PC timer counts at about 1,193,182 Hz, and divided by 4000 that gives about 298 Hz.
    EXPECT_EQ(machine.console.beep_divisor(), 4000);
    EXPECT_EQ(machine.console.beep_wait_loops(), 49152);
}

TEST(Messages, KeyReadGivesTheCharacterCode) {
    SimMachine machine;
    // The explicit length keeps the zero in the key script; a plain literal would end before it.
    machine.console.add_keys(std::string("y\0", 2));
    split::SplitRun run(fixture::TEST_SPLIT, machine.platform(), "");
    EXPECT_EQ(read_key(run), 'y');
    EXPECT_EQ(read_key(run), 0);
    EXPECT_EQ(read_key(run), core::KEY_ESCAPE);  // the script has run out
    EXPECT_EQ(machine.console.output(), "");     // no echo
}

// Escape counts as no, while Enter is OTHER, so neither answer is a default.
TEST(Messages, YesNoKeysCountOnlyTheCharacterCode) {
    const struct {
        std::uint8_t key;
        core::KeyAnswer answer;
    } cases[] = {
        {'y', core::KeyAnswer::YES},    {'Y', core::KeyAnswer::YES},
        {'n', core::KeyAnswer::NO},     {'N', core::KeyAnswer::NO},
        {0x1B, core::KeyAnswer::NO},    {'x', core::KeyAnswer::OTHER},
        {0x00, core::KeyAnswer::OTHER}, {'\r', core::KeyAnswer::OTHER},
        {'j', core::KeyAnswer::OTHER},
    };
    for (const auto& c : cases) {
        // Without the int the key would be printed as a character, not as its code.
        EXPECT_EQ(core::classify_yes_no_key(c.key), c.answer) << int{c.key};
    }
}

}  // namespace
