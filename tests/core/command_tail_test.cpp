/*
 * Tests how the command tail is split into source and target names, and what a run does when the
 * tail is not enough. The first test calls the parser directly on a table of tails; the second
 * runs the whole program on a simulated machine and compares its console transcript.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/command_tail.hpp"
#include "core/utility_run.hpp"
#include "fixtures/sim_run.hpp"

namespace {

using fixture::SimMachine;

struct TailCase {
    std::string tail;
    std::string source;
    std::string target;
    core::UtilityMode mode;
    bool parsed;
};

// A name must follow a blank, so `film.cap` at the very start is not taken. A tab does not
// separate names, further words are ignored, and only the split mode here insists on a second
// name.
TEST(CommandTail, TakesTheNamesByTheBlankRules) {
    // 89 characters is the longest name kept. With 90 the field stays empty, yet the parse still
    // succeeds.
    const std::string name_89(89, 'a');
    const std::string name_90(90, 'a');
    const TailCase cases[] = {
        {"", "", "", core::UtilityMode::TYPE_REPORT, false},
        {"film.cap", "", "", core::UtilityMode::TYPE_REPORT, false},
        {"    ", "", "", core::UtilityMode::TYPE_REPORT, false},
        {" film.cap", "film.cap", "", core::UtilityMode::TYPE_REPORT, true},
        {"   film.cap   more", "film.cap", "", core::UtilityMode::TYPE_REPORT, true},
        {" film.cap other", "film.cap", "", core::UtilityMode::DISPLAY, true},
        {" a\tb", "a\tb", "", core::UtilityMode::TYPE_REPORT, true},
        {" film.cap", "", "", core::UtilityMode::SPLIT, false},
        {" film.cap   ", "", "", core::UtilityMode::SPLIT, false},
        {" film.cap  pics\\holiday third", "film.cap", "pics\\holiday", core::UtilityMode::SPLIT,
         true},
        {" " + name_89, name_89, "", core::UtilityMode::TYPE_REPORT, true},
        // Too long for its field: never shortened, so it can name no file.
        {" " + name_90, "", "", core::UtilityMode::TYPE_REPORT, true},
        {" film.cap " + name_90, "film.cap", "", core::UtilityMode::SPLIT, true},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE("tail \"" + c.tail + "\"");
        SimMachine machine;
        const std::unique_ptr<core::UtilityRun> run =
            fixture::make_run(c.mode, machine.platform(), machine.pc, c.tail);
        EXPECT_EQ(parse_command_tail(*run), c.parsed);
        // The names are compared only after a successful parse; the empty names in the other rows
        // are not checked.
        if (c.parsed) {
            EXPECT_EQ(std::string(run->state.source_name.data()), c.source);
            EXPECT_EQ(std::string(run->state.target_name.data()), c.target);
        }
    }
}

TEST(CommandTail, UsageIsPrintedWithABeepAndNothingIsOpened) {
    for (const core::UtilityMode mode :
         {core::UtilityMode::TYPE_REPORT, core::UtilityMode::SPLIT}) {
        SimMachine machine;
        // The file exists, so the empty call list below shows that the run stopped before it tried
        // the disk.
        machine.files.add_file("FILM.CAP", {});
        machine.run(mode, mode == core::UtilityMode::SPLIT ? " FILM.CAP" : "");
        const std::string usage =
            mode == core::UtilityMode::SPLIT ? "USAGE 3\r\n\n" : "USAGE 1\r\n\n";
        EXPECT_EQ(machine.console.transcript(), fixture::run_opening(mode) + usage + "<beep>");
        EXPECT_TRUE(machine.files.calls().empty());
    }
}

}  // namespace
