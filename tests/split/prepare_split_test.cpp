/*
 * Runs the whole split utility on a simulated machine and checks what happens before the first
 * picture is saved. The run test-opens the source, builds and probes the output name, and then
 * asks whether to continue; a refusal at an earlier step must keep the later ones from happening.
 * The tests judge this from the console transcript, the beeps, the keys read, the handles left
 * open and the log of DOS calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"

namespace {

using fixture::SimMachine;
using platform::sim::DosCall;

const std::string ERROR_BANNER = "********************* ERROR *********************\r\n";
const std::string SAVED_IN_HOLIDAY =
    "Pictures will be saved in:\r\nHOLIDA01.PIC\r\n"
    "where 01 represents picture position in the CAP file.\r\nContinue? (y/n) ";
// 72 characters of folders: with a file-name part the output name is too long.
const std::string EIGHT_FOLDERS = [] {
    // With abcdef typed behind them the target has 72 + 6 = 78 characters, but its output name
    // would need 72 + 12 = 84.
    std::string folders;
    for (int i = 0; i < 8; ++i) {
        folders += "abcdefgh\\";
    }
    return folders;
}();
const std::string SAVING_1 = "\r\nSaving Picture  1\r\nHOLIDA01.PIC\r\n";

int count_calls(const SimMachine& machine, DosCall call) {
    int count = 0;
    for (const platform::sim::DosCallRecord& record : machine.files.calls()) {
        count += record.call == call ? 1 : 0;
    }
    return count;
}

TEST(PrepareSplit, ContinuePromptWaitsForYesOrNo) {
    struct PromptCase {
        const char* what;
        std::string keys;
        std::string transcript;  // after the opening
        bool splits;
    };
    // A zero byte needs a string of its own, since one inside a plain literal would end the text
    // there.
    const std::string zero(1, '\0');
    // The <key:..> marks show each key as it is read, and only an accepted y or Y is echoed behind
    // its mark. When no keys are queued the console delivers 1B, so the prompt ends as if Escape
    // had been pressed instead of waiting for ever.
    const PromptCase cases[] = {
        {"y", "y", SAVED_IN_HOLIDAY + "<key:y>y\r\n\n" + SAVING_1, true},
        {"other keys ignored, then Y", "x" + zero + "\r Y",
         SAVED_IN_HOLIDAY + "<key:x><key:00><key:0D><key:20><key:Y>Y\r\n\n" + SAVING_1, true},
        {"n", "n", SAVED_IN_HOLIDAY + "<key:n>", false},
        {"N after a function key", zero + "N", SAVED_IN_HOLIDAY + "<key:00><key:N>", false},
        {"Escape", "\x1B", SAVED_IN_HOLIDAY + "<key:1B>", false},
        {"no keys at all", "", SAVED_IN_HOLIDAY + "<key:1B>", false},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        machine.files.add_file("FILM.CAP", fixture::picture_record(0xC184, 3, 300));
        machine.console.add_keys(c.keys);
        machine.run(core::UtilityMode::SPLIT, " film.cap holiday");
        const std::string opening = fixture::run_opening(core::UtilityMode::SPLIT);
        EXPECT_EQ(machine.console.transcript(), opening + c.transcript);
        // Saying no is not an error, so it must not beep either.
        EXPECT_EQ(machine.console.beeps(), 0);
        EXPECT_EQ(machine.files.open_handles(), 0U);
        EXPECT_EQ(machine.files.file("HOLIDA01.PIC") != nullptr, c.splits);
        if (!c.splits) {
            EXPECT_EQ(count_calls(machine, DosCall::CREATE), 0);
            // Only the test open of the source and the probe of the target.
            EXPECT_EQ(count_calls(machine, DosCall::OPEN), 2);
        }
    }
}

TEST(PrepareSplit, RefusalsEndTheRunBeforeThePrompt) {
    struct RefusalCase {
        const char* what;
        std::string tail;
        std::string output;  // after the opening
        bool banner;
    };
    // The case with both a missing source and a bad target fixes the order: the source is checked
    // first, and only its message appears. A missing argument gives the usage text without the
    // error banner.
    const RefusalCase cases[] = {
        {"one argument", " film.cap", "USAGE 3\r\n\n", false},
        {"one argument and blanks", " film.cap   ", "USAGE 3\r\n\n", false},
        {"missing source before a bad target", " gone.cap a*b",
         "Cannot find the source file.\r\n\n", true},
        {"source is a folder", " pics holiday", "Cannot find the source file.\r\n\n", true},
        {"bad target", " film.cap a*b", "Target drive/path/filename is not in DOS format.\r\n\n",
         true},
        {"target too long for the name", " film.cap " + EIGHT_FOLDERS + "abcdef",
         "Target drive/path/filename is not in DOS format.\r\n\n", true},
        {"missing folder", " film.cap nodir\\holiday", "Cannot access target drive/path.\r\n\n",
         true},
        {"missing drive", " film.cap d:holiday", "Cannot access target drive/path.\r\n\n", true},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        machine.files.add_directory("PICS");
        machine.files.add_file("FILM.CAP", fixture::picture_record(0xC184, 3, 300));
        // Keys are queued although none should be read. Without them, a count of zero below would
        // not prove that the prompt was never reached.
        machine.console.add_keys("yy");
        machine.run(core::UtilityMode::SPLIT, c.tail);
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::SPLIT),
                  (c.banner ? ERROR_BANNER : "") + c.output);
        EXPECT_EQ(machine.console.beeps(), 1);
        EXPECT_EQ(machine.console.keys_read(), 0);
        EXPECT_EQ(machine.files.open_handles(), 0U);
        EXPECT_EQ(count_calls(machine, DosCall::CREATE), 0);
    }
}

// The source is opened for reading, as the record loop opens it, and closed
// again before anything else happens.
TEST(PrepareSplit, TestOpensTheSourceThenProbesTheTarget) {
    SimMachine machine;
    machine.files.add_file("FILM.CAP", fixture::picture_record(0xC184, 3, 300));
    // No keys are queued, so the run stops at the prompt and the log holds no calls from saving
    // pictures.
    machine.run(core::UtilityMode::SPLIT, " film.cap holiday");
    const auto& calls = machine.files.calls();
    ASSERT_GE(calls.size(), 3U);
    EXPECT_EQ(calls[0].call, DosCall::OPEN);
    EXPECT_EQ(calls[0].name, "film.cap");
    EXPECT_EQ(calls[0].amount, platform::ACCESS_READ);
    EXPECT_EQ(calls[1].call, DosCall::CLOSE);
    EXPECT_EQ(calls[1].handle, calls[0].result.value);
    // The probe is searched for by name, not by position, because other calls such as version
    // queries may come between it and the close.
    const auto probe = std::find_if(calls.begin(), calls.end(),
                                    [](const auto& call) { return call.name == "HOLIDA01.PIC"; });
    ASSERT_NE(probe, calls.end());
    EXPECT_EQ(probe->call, DosCall::OPEN);
    EXPECT_EQ(probe->amount, platform::ACCESS_READ);
}

}  // namespace
