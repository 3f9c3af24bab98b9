/*
 * Tests the checked file calls of a run against a simulated disk: short reads, fatal errors,
 * oversized counts, full disks and seeks. Most tests start from a fresh OpenFiles, whose run
 * already holds both handles, and turn a thrown FatalFileError into its printed text through
 * fatal_message.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/file_access.hpp"
#include "core/messages.hpp"
#include "core/utility_run.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"

namespace {

using fixture::SimMachine;
using platform::sim::DosCall;

// A run with the source and an output file open on the simulated disk.
struct OpenFiles {
    // Declared before the run, which is built from this machine's platform and must not outlive
    // it.
    SimMachine machine;
    split::SplitRun run{fixture::TEST_SPLIT, machine.platform(), ""};

    // Opens through the simulated disk directly, so the call log starts with two entries: the open
    // and the create.
    OpenFiles() {
        machine.files.add_file("FILM.CAP", fixture::Bytes{1, 2, 3, 4, 5, 6, 7, 8});
        run.state.source_handle =
            machine.files.open_file("FILM.CAP", platform::ACCESS_READ_WRITE).value;
        run.state.target_handle = machine.files.create_file("OUT.PIC", 0).value;
    }
};

// Gives the text of the fatal error the action throws, or "<returned>" when it throws none. The
// message is printed on a second machine, so output from the action's own run cannot mix in.
std::string fatal_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::FatalFileError& error) {
        SimMachine machine;
        split::SplitRun run(fixture::TEST_SPLIT, machine.platform(), "");
        print_message(run, error.message);
        return machine.console.output();
    }
    return "<returned>";
}

TEST(FileAccess, ReadsGiveWhatTheFileHoldsAndOnlyDosErrorsAreFatal) {
    OpenFiles open;
    std::array<std::uint8_t, 16> buffer{};
    // Of the 8 bytes the first read takes 5 and the second the remaining 3, starting with 6; at
    // the end of the file a read gives 0 and no error.
    EXPECT_EQ(read_source(open.run, core::first_bytes(buffer, 5)), 5);
    EXPECT_EQ(read_source(open.run, buffer), 3);
    EXPECT_EQ(buffer[0], 6);
    EXPECT_EQ(read_source(open.run, buffer), 0);
    // Three reads have gone through, so the fourth is the one made to fail.
    open.machine.files.fail_call(DosCall::READ, 4, 5);
    EXPECT_EQ(fatal_message([&] { read_source(open.run, buffer); }),
              "Cannot read from source file.\r\n\n");
}

// A count beyond the buffer it names stops the program before DOS is asked
// to move a byte past the buffer.
TEST(FileAccessDeathTest, CountBeyondTheBufferStopsBeforeAnyTransfer) {
    // In this style the child process runs the test again from its start instead of going on from
    // a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OpenFiles open;
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(read_source(open.run, core::first_bytes(buffer, 4)), 4);
    EXPECT_DEATH(read_source(open.run, core::first_bytes(buffer, 5)), "");
    EXPECT_DEATH(write_target(open.run, core::first_bytes(buffer, 5)), "");
    // Nor can one transfer be given more than DOS moves at once.
    std::vector<std::uint8_t> too_many(std::size_t{UINT16_MAX} + 1);
    EXPECT_DEATH(read_source(open.run, too_many), "");
    EXPECT_DEATH(write_target(open.run, too_many), "");
    EXPECT_EQ(open.machine.files.calls().size(), 3U);  // open, create, the one read
}

TEST(FileAccess, WriteFailuresTellAFullDiskFromAnError) {
    const std::uint8_t bytes[4] = {9, 8, 7, 6};
    {
        OpenFiles open;
        // One byte less than the write needs: the three that fit stay in the file, and the short
        // count is reported as a full drive.
        open.machine.files.set_free_bytes(3);
        EXPECT_EQ(fatal_message([&] { write_target(open.run, bytes); }),
                  "Target drive is full.\r\n\n");
        EXPECT_EQ(*open.machine.files.file("OUT.PIC"), (fixture::Bytes{9, 8, 7}));
    }
    {
        OpenFiles open;
        open.machine.files.fail_call(DosCall::WRITE, 1, 5);
        EXPECT_EQ(fatal_message([&] { write_target(open.run, bytes); }),
                  "Cannot write to target file.\r\n\n");
    }
    {
        OpenFiles open;
        EXPECT_EQ(fatal_message([&] { write_target(open.run, bytes); }), "<returned>");
        EXPECT_EQ(*open.machine.files.file("OUT.PIC"), (fixture::Bytes{9, 8, 7, 6}));
    }
}

TEST(FileAccess, EachSeekCountsFromWhereItsCallSays) {
    OpenFiles open;
    EXPECT_EQ(seek_source(open.run, core::SeekFrom::START, 3), 3U);
    EXPECT_EQ(seek_source(open.run, core::SeekFrom::CURRENT, 2), 5U);
    // Counted from the current position, 5, this would give 7.
    EXPECT_EQ(seek_source(open.run, core::SeekFrom::START, 2), 2U);
    // Beyond the end is no error; the next read finds nothing.
    EXPECT_EQ(seek_source(open.run, core::SeekFrom::START, 100), 100U);
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(read_source(open.run, buffer), 0);
}

}  // namespace
