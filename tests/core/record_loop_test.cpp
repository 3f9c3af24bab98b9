#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/utility_run.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"

namespace {

using fixture::Bytes;
using fixture::SimMachine;
using platform::sim::DosCall;

const std::string ERROR_BANNER = "********************* ERROR *********************\r\n";
const std::string LINE_640X350 = "Picture is in Vistaloom Live! format: 640x350 16 color mode.\r\n";
const std::string LINE_320X200 =
    "Picture is in Vistaloom Live! format: 320x200 256 color mode.\r\n";
const std::string LINE_640X480 =
    "Picture is in Vistaloom Live! format: 640x480 256 color mode.\r\n";

Bytes slice_of(const Bytes& bytes, std::size_t count) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

struct LoopCase {
    const char* what;
    Bytes file;
    std::string output;
};

// Runs the type report over each file, which shows every record the loop
// hands on and where the walk ends.
TEST(RecordLoop, WalksTheRecordsAndEndsWhereTheFileSays) {
    const Bytes three = fixture::capture_file({
        fixture::picture_record(0xC184, 3, 200),
        fixture::picture_record(0xC185, 0, 3000),
        fixture::picture_record(0xC186, 0, 70000),
    });
    Bytes size_zero = fixture::picture_record(0xC184, 3, 200);
    fixture::put_dword(size_zero, 0x7C, 0);
    Bytes size_127 = fixture::picture_record(0xC184, 3, 200);
    fixture::put_dword(size_127, 0x7C, 127);
    Bytes wraps = fixture::capture_file(
        {fixture::picture_record(0xC184, 3, 200), fixture::picture_record(0xC185, 0, 200)});
    // The sum wraps to 0, back to the first record.
    fixture::put_dword(wraps, 200 + 0x7C, 0xFFFFFF38);
    const LoopCase cases[] = {
        {"records end to end", three, LINE_640X350 + LINE_320X200 + LINE_640X480},
        {"127 trailing bytes", fixture::concat({three, Bytes(127, 0x0A)}),
         LINE_640X350 + LINE_320X200 + LINE_640X480},
        {"a later record of no known kind",
         fixture::capture_file({fixture::picture_record(0xC184, 3, 200),
                                fixture::picture_record(0x1234, 0, 200),
                                fixture::picture_record(0xC185, 0, 200)}),
         LINE_640X350},
        {"a later PCX picture ends the walk",
         fixture::concat({fixture::picture_record(0xC184, 3, 200), fixture::pcx_header({}),
                          fixture::picture_record(0xC185, 0, 200)}),
         LINE_640X350 + "Picture is in PCX format: 640x480 256 colors mode\r\n"},
        {"record size beyond the end", fixture::picture_record(0xC185, 0, 200), LINE_320X200},
        {"shorter than a header", Bytes(127, 0),
         ERROR_BANNER + "Cannot read from source file.\r\n\n"},
        {"empty", Bytes{}, ERROR_BANNER + "Cannot read from source file.\r\n\n"},
        {"not a picture", Bytes(128, 0), "This file is not in supported format.\r\n\n"},
        // A size that does not move past the header would read the same
        // record for ever; the walk ends there instead.
        {"record size 0", size_zero, LINE_640X350},
        {"record size below the header", size_127, LINE_640X350},
        {"next position past 32 bits", wraps, LINE_640X350 + LINE_320X200},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        machine.files.add_file("FILM.CAP", c.file);
        machine.run(core::UtilityMode::TYPE_REPORT, " film.cap");
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT), c.output);
        EXPECT_EQ(machine.files.open_handles(), 0U);
        EXPECT_EQ(*machine.files.file("FILM.CAP"), c.file);
    }
}

// A record size of 1 to 127 would put the next header inside this one; the
// walk ends after the record even when whole records follow, and never
// reads a header there.
TEST(RecordLoop, RecordSizeBelowTheHeaderEndsTheWalkBeforeTheDataAfterIt) {
    const Bytes after = fixture::capture_file(
        {fixture::picture_record(0xC185, 0, 200), fixture::picture_record(0xC186, 0, 200)});
    for (const std::uint32_t size : {1U, 2U, 64U, 126U, 127U}) {
        SCOPED_TRACE(size);
        Bytes first = fixture::picture_record(0xC184, 3, 200);
        fixture::put_dword(first, 0x7C, size);
        // A PCX marker where the next header would start, when that byte
        // is not one of the fields the type report reads.
        if (size > 4 && size < 0x7C) {
            first[size] = 0x0A;
        }
        SimMachine machine;
        machine.files.add_file("FILM.CAP", fixture::concat({first, after}));
        machine.run(core::UtilityMode::TYPE_REPORT, " film.cap");
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT), LINE_640X350);
        int header_reads = 0;
        for (const auto& call : machine.files.calls()) {
            header_reads += call.call == DosCall::READ ? 1 : 0;
            EXPECT_FALSE(call.call == DosCall::SEEK && call.amount == size);
        }
        EXPECT_EQ(header_reads, 1);
        EXPECT_EQ(machine.files.open_handles(), 0U);
    }
}

TEST(RecordLoop, RecordsAboveSixtyFourKilobytesCarryIntoTheHighWord) {
    SimMachine machine;
    machine.files.add_file("FILM.CAP", fixture::capture_file({
                                           fixture::picture_record(0xC186, 0, 0x1FFF0),
                                           fixture::picture_record(0xC185, 0, 200),
                                       }));
    machine.run(core::UtilityMode::TYPE_REPORT, " film.cap");
    EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT),
              LINE_640X480 + LINE_320X200);
    std::vector<std::uint32_t> seeks_from_start;
    for (const auto& call : machine.files.calls()) {
        if (call.call == DosCall::SEEK && call.amount != 0) {
            seeks_from_start.push_back(call.amount);
        }
    }
    EXPECT_EQ(seeks_from_start, (std::vector<std::uint32_t>{0x1FFF0, 0x1FFF0 + 200}));
}

// The source is only read, so it opens for reading: a read-only file is
// reported like any other, and only a missing one is not found.
TEST(RecordLoop, SourceOpensForReadingReadOnlyOrNot) {
    struct OpenCase {
        const char* what;
        bool present;
        bool read_only;
        std::string output;  // after the opening
    };
    const OpenCase cases[] = {
        {"missing", false, false, ERROR_BANNER + "Cannot find the source file.\r\n\n"},
        {"read-only", true, true, LINE_320X200},
        {"writable", true, false, LINE_320X200},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        if (c.present) {
            machine.files.add_file("FILM.CAP", fixture::picture_record(0xC185, 0, 200),
                                   c.read_only);
        }
        machine.run(core::UtilityMode::TYPE_REPORT, " film.cap");
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT), c.output);
        ASSERT_FALSE(machine.files.calls().empty());
        EXPECT_EQ(machine.files.calls()[0].call, DosCall::OPEN);
        EXPECT_EQ(machine.files.calls()[0].amount, platform::ACCESS_READ);
        EXPECT_EQ(machine.files.open_handles(), 0U);
    }
}

TEST(RecordLoop, FailedHeaderReadIsAnErrorOnlyForTheFirstRecord) {
    const Bytes two = fixture::capture_file(
        {fixture::picture_record(0xC184, 3, 200), fixture::picture_record(0xC185, 0, 200)});
    for (const int failing_read : {1, 2}) {
        SCOPED_TRACE(failing_read);
        SimMachine machine;
        machine.files.add_file("FILM.CAP", two);
        machine.files.fail_call(DosCall::READ, failing_read, 5);
        machine.run(core::UtilityMode::TYPE_REPORT, " film.cap");
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::TYPE_REPORT),
                  failing_read == 1 ? ERROR_BANNER + "Cannot read from source file.\r\n\n"
                                    : LINE_640X350);
        EXPECT_EQ(machine.files.open_handles(), 0U);
    }
}

// Whether every handle the source was opened with is closed again.
bool source_closed(const SimMachine& machine) {
    std::vector<std::uint16_t> open;
    for (const platform::sim::DosCallRecord& call : machine.files.calls()) {
        if (call.call == DosCall::OPEN && call.name == "film.cap" && call.result.ok()) {
            open.push_back(call.result.value);
        } else if (call.call == DosCall::CLOSE) {
            std::erase(open, call.handle);
        }
    }
    return open.empty();
}

// A file error in the middle of a record takes the error exit, and the
// source closes on that way out too: a host program that runs one file
// after another would otherwise keep a descriptor open for each.
TEST(RecordLoop, SourceClosesOnTheErrorExit) {
    struct FatalCase {
        const char* what;
        core::UtilityMode mode;
        Bytes file;
        int failing_read;  // 0 for none
        std::string tail;
        std::string ends_with;
    };
    const std::string cannot_read = ERROR_BANNER + "Cannot read from source file.\r\n\n";
    const FatalCase cases[] = {
        {"type report, directory read fails", core::UtilityMode::TYPE_REPORT,
         fixture::halvex_file({{0x0200, 0x0013}}, 1), 2, " film.cap", cannot_read},
        {"display, picture read fails", core::UtilityMode::DISPLAY,
         fixture::picture_record(0xC185, 0, 64128), 2, " film.cap", cannot_read},
        {"split, record cut short", core::UtilityMode::SPLIT,
         slice_of(fixture::picture_record(0xC184, 3, 300), 200), 0, " film.cap holiday",
         ERROR_BANNER + "Incomplete picture detected in source file.\r\n\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        machine.files.add_file("FILM.CAP", c.file);
        machine.console.add_keys("y");
        if (c.failing_read != 0) {
            machine.files.fail_call(DosCall::READ, c.failing_read, platform::DOS_ACCESS_DENIED);
        }
        machine.run(c.mode, c.tail);
        const std::string output = machine.output_after_opening(c.mode);
        ASSERT_GE(output.size(), c.ends_with.size()) << output;
        EXPECT_EQ(output.substr(output.size() - c.ends_with.size()), c.ends_with);
        EXPECT_TRUE(source_closed(machine));
    }
}

}  // namespace
