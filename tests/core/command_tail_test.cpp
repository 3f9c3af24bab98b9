#include <gtest/gtest.h>

#include <string>

#include "core/command_tail.hpp"
#include "core/utility_run.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using fixture::SimMachine;

struct TailCase {
    UtilityMode mode;
    std::string tail;
    bool parsed;
    std::string source;
    std::string target;
};

TEST(CommandTail, TakesTheNamesByTheBlankRules) {
    const std::string NAME_89(89, 'a');
    const std::string NAME_90(90, 'a');
    const TailCase cases[] = {
        {UtilityMode::TYPE_REPORT, "", false, "", ""},
        {UtilityMode::TYPE_REPORT, "film.cap", false, "", ""},
        {UtilityMode::TYPE_REPORT, "    ", false, "", ""},
        {UtilityMode::TYPE_REPORT, " film.cap", true, "film.cap", ""},
        {UtilityMode::TYPE_REPORT, "   film.cap   more", true, "film.cap", ""},
        {UtilityMode::DISPLAY, " film.cap other", true, "film.cap", ""},
        {UtilityMode::TYPE_REPORT, " a\tb", true, "a\tb", ""},
        {UtilityMode::SPLIT, " film.cap", false, "", ""},
        {UtilityMode::SPLIT, " film.cap   ", false, "", ""},
        {UtilityMode::SPLIT, " film.cap  pics\\holiday third", true, "film.cap", "pics\\holiday"},
        {UtilityMode::TYPE_REPORT, " " + NAME_89, true, NAME_89, ""},
        // Too long for its field: never shortened, so it can name no file.
        {UtilityMode::TYPE_REPORT, " " + NAME_90, true, "", ""},
        {UtilityMode::SPLIT, " film.cap " + NAME_90, true, "film.cap", ""},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE("tail \"" + c.tail + "\"");
        SimMachine machine;
        UtilityRun run(fixture::test_deliverable(c.mode), machine.platform(), c.tail);
        EXPECT_EQ(parse_command_tail(run), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(std::string(run.state.source_name.data()), c.source);
            EXPECT_EQ(std::string(run.state.target_name.data()), c.target);
        }
    }
}

TEST(CommandTail, UsageIsPrintedWithABeepAndNothingIsOpened) {
    for (const UtilityMode mode : {UtilityMode::TYPE_REPORT, UtilityMode::SPLIT}) {
        SimMachine machine;
        machine.files.add_file("FILM.CAP", {});
        machine.run(mode, mode == UtilityMode::SPLIT ? " FILM.CAP" : "");
        const std::string usage = mode == UtilityMode::SPLIT ? "USAGE 3\r\n\n" : "USAGE 1\r\n\n";
        EXPECT_EQ(machine.console.transcript(), fixture::run_opening(mode) + usage + "<beep>");
        EXPECT_TRUE(machine.files.calls().empty());
    }
}

}  // namespace
