/*
 * Runs the SPLIT utility on a simulated DOS machine and checks how it cuts a capture file into
 * numbered picture files. Apart from the counter test, which builds a run by hand and steps its
 * name counter directly, the tests go through `split`: it stores the capture, queues the keys and
 * runs the program, and the test then compares screen output, beeps, files and DOS calls. Faults,
 * free space and existing target files must be set up on the machine before `split`, because that
 * call does the whole run. The expected screen text is put together from the constants and
 * `saving`.
 */
#include "split/extract_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"
#include "split/split_run.hpp"

namespace {

using fixture::Bytes;
using fixture::SimMachine;
using platform::sim::DosCall;

// Comes before the access, read, write, incomplete picture and full drive messages. The messages
// for an unsupported source and for more than 99 pictures are expected without it, although they
// beep too.
const std::string ERROR_BANNER = "********************* ERROR *********************\r\n";
// The last four characters, "y\r\n\n", are the echoed answer and the line ends after it. The
// overwrite test cuts off exactly these four, so a change at the end of this text must be carried
// over there.
const std::string PROMPT_ANSWERED =
    "Pictures will be saved in:\r\nHOLIDA01.PIC\r\n"
    "where 01 represents picture position in the CAP file.\r\nContinue? (y/n) y\r\n\n";
const std::string OVERWRITE = "Target file exists already. Overwrite? (y/n) ";

// The number appears in two forms, padded with a blank in the title and with a zero in the file
// name: 7 gives "Saving Picture  7" and "HOLIDA07.PIC".
std::string saving(int number) {
    char line[64];
    std::snprintf(line, sizeof line, "\r\nSaving Picture %2d\r\nHOLIDA%02d.PIC\r\n", number,
                  number);
    return line;
}

std::string file_name(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "HOLIDA%02d.PIC", number);
    return name;
}

// The range is not checked, so `from + count` must not exceed the size of `bytes`. For example,
// slice(big, 0, 69999) drops the last byte of a 70000-byte record.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// Splits `capture` into HOLIDAnn.PIC with the keys "y" and then `keys`.
void split(SimMachine& machine, const Bytes& capture, const std::string& keys = "") {
    machine.files.add_file("FILM.CAP", capture);
    // The leading "y" answers the continue prompt, so `keys` holds only the answers to overwrite
    // prompts.
    machine.console.add_keys("y" + keys);
    // The target name has seven letters, of which the first six are kept: HOLIDA and two digits
    // fill the eight characters of a DOS file name.
    machine.run(core::UtilityMode::SPLIT, " film.cap holiday");
}

// Picks the WRITE entries out of the call log in the order they were made, so a test can compare
// the chunks of a copy one by one. An empty result means that no write was logged.
std::vector<std::uint32_t> write_sizes(const SimMachine& machine) {
    std::vector<std::uint32_t> sizes;
    for (const platform::sim::DosCallRecord& call : machine.files.calls()) {
        if (call.call == DosCall::WRITE) {
            sizes.push_back(call.amount);
        }
    }
    return sizes;
}

TEST(ExtractRecord, WritesEveryRecordToANumberedFile) {
    const Bytes first = fixture::picture_record(0xC184, 3, 300, 1);
    const Bytes second = fixture::picture_record(0xC185, 0, 2000, 2);
    // At 70000 bytes this record does not fit a 16-bit size and takes three chunks: 32000, 32000
    // and 6000.
    const Bytes third = fixture::picture_record(0xC186, 0, 70000, 3);
    SimMachine machine;
    split(machine, fixture::capture_file({first, second, third}));
    EXPECT_EQ(machine.output_after_opening(core::UtilityMode::SPLIT),
              PROMPT_ANSWERED + saving(1) + saving(2) + saving(3));
    EXPECT_EQ(machine.console.beeps(), 0);
    ASSERT_NE(machine.files.file("HOLIDA01.PIC"), nullptr);
    ASSERT_NE(machine.files.file("HOLIDA02.PIC"), nullptr);
    ASSERT_NE(machine.files.file("HOLIDA03.PIC"), nullptr);
    EXPECT_EQ(*machine.files.file("HOLIDA01.PIC"), first);
    EXPECT_EQ(*machine.files.file("HOLIDA02.PIC"), second);
    EXPECT_EQ(*machine.files.file("HOLIDA03.PIC"), third);
    // The three pictures and the source itself; a probe file left behind would make it five.
    EXPECT_EQ(machine.files.file_names().size(), 4U);
    EXPECT_EQ(machine.files.open_handles(), 0U);
    // The source is read, never written.
    EXPECT_EQ(*machine.files.file("FILM.CAP"), fixture::capture_file({first, second, third}));
}

TEST(ExtractRecord, CopiesInChunksOfAtMost32000Bytes) {
    struct ChunkCase {
        std::uint32_t record_size;
        std::vector<std::uint32_t> writes;
    };
    // The sizes lie around the chunk limit: 32000 goes out in one write, one byte more needs a
    // second write of 1 byte, and 97537 gives three full chunks and a rest of 97537 - 96000 =
    // 1537.
    const ChunkCase cases[] = {
        {128, {128}},
        {32000, {32000}},
        {32001, {32000, 1}},
        {97537, {32000, 32000, 32000, 1537}},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.record_size);
        const Bytes record = fixture::picture_record(0xC186, 0, c.record_size, 7);
        SimMachine machine;
        // Trailing bytes show that the copy takes no more than the record.
        split(machine, fixture::concat({record, Bytes(100, 0xEE)}));
        ASSERT_NE(machine.files.file("HOLIDA01.PIC"), nullptr);
        EXPECT_EQ(*machine.files.file("HOLIDA01.PIC"), record);
        EXPECT_EQ(write_sizes(machine), c.writes);
    }
}

// The copy starts at the record's own header, wherever the record lies.
TEST(ExtractRecord, SecondRecordStartsAtItsHeader) {
    // With 65600 bytes here the second header lies beyond offset 65535, so a file position cut to
    // 16 bits would miss it.
    const Bytes first = fixture::picture_record(0xC184, 3, 65600, 1);
    const Bytes second = fixture::picture_record(0xC184, 7, 40000, 9);
    SimMachine machine;
    split(machine, fixture::capture_file({first, second}));
    ASSERT_NE(machine.files.file("HOLIDA02.PIC"), nullptr);
    EXPECT_EQ(*machine.files.file("HOLIDA02.PIC"), second);
}

TEST(ExtractRecord, RecordSizeZeroLeavesAnEmptyFileAndEndsTheWalk) {
    Bytes record = fixture::picture_record(0xC184, 3, 300);
    // The record size is the dword at 0x7C, the last four bytes of the 128-byte header. A step of
    // zero bytes would find the same header again, so the walk has to end here instead of saving
    // one record up to 99 times.
    fixture::put_dword(record, 0x7C, 0);
    SimMachine machine;
    split(machine, record);
    ASSERT_NE(machine.files.file("HOLIDA01.PIC"), nullptr);
    EXPECT_TRUE(machine.files.file("HOLIDA01.PIC")->empty());
    EXPECT_EQ(machine.files.file("HOLIDA02.PIC"), nullptr);
    EXPECT_EQ(machine.output_after_opening(core::UtilityMode::SPLIT), PROMPT_ANSWERED + saving(1));
}

// Names have two digits: the split ends after the 99th file. When a
// further capture record follows, the user is told that it was not saved.
TEST(ExtractRecord, NumbersUpTo99AndSaysWhenPicturesAreLeftOver) {
    const std::string left_over =
        "More than 99 pictures in source file; the rest were not saved.\r\n\n";
    struct AfterCase {
        const char* what;
        Bytes after;  // behind the 99th record
        std::string end;
        int beeps;
    };
    // The message needs a complete 128-byte header of a capture record behind the 99th. Nothing, a
    // shorter rest or a header of another kind ends the run silently, just as it does after fewer
    // pictures.
    const AfterCase cases[] = {
        {"more capture records",
         fixture::capture_file(
             {fixture::picture_record(0xC185, 0, 200), fixture::picture_record(0xC184, 3, 130)}),
         left_over, 1},
        {"nothing", {}, "", 0},
        {"fewer than 128 bytes", Bytes(127, 0xC1), "", 0},
        {"a record of another kind", fixture::picture_record(0x1234, 3, 300), "", 0},
    };
    std::vector<Bytes> records;
    Bytes capture;
    for (int i = 0; i < 99; ++i) {
        // Records of 130 bytes are barely longer than their header, which keeps 99 of them small.
        // The changing last argument is there to tell them apart, so that a record saved under the
        // wrong number shows up.
        records.push_back(fixture::picture_record(0xC184, 3, 130, static_cast<std::uint8_t>(i)));
        capture = fixture::concat({capture, records.back()});
    }
    for (const AfterCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        split(machine, fixture::concat({capture, c.after}));
        std::string expected = PROMPT_ANSWERED;
        for (int number = 1; number <= 99; ++number) {
            expected += saving(number);
            ASSERT_NE(machine.files.file(file_name(number)), nullptr) << number;
            EXPECT_EQ(*machine.files.file(file_name(number)), records[number - 1]) << number;
        }
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::SPLIT), expected + c.end);
        EXPECT_EQ(machine.files.file_names().size(), 100U);
        EXPECT_EQ(machine.console.beeps(), c.beeps);
        EXPECT_EQ(machine.files.open_handles(), 0U);
    }
}

TEST(ExtractRecord, CountersStepTogetherFrom01To99) {
    SimMachine machine;
    // The helper function `split` above does not hide the namespace of the same name, because
    // lookup of a name before :: passes over functions.
    split::SplitRun run(fixture::TEST_SPLIT, machine.platform(), "");
    const std::string start = "C:\\PICS\\HOLIDA01.PIC";
    // The copy brings no terminating zero. Reading the name back as a C string below relies on the
    // rest of `target_name` being zero already.
    std::copy(start.begin(), start.end(), run.state.target_name.begin());
    // Index of the first counter digit in the full path: "C:\PICS\" takes 0 to 7 and "HOLIDA" 8 to
    // 13, so the digits are at 14 and 15. It must be changed together with `start`.
    run.state.name_digits = 14;
    // Joins the two characters of the counter shown on the screen. Its tens place is a blank below
    // 10, while the file name has a zero there, so the two are checked separately.
    const auto counter = [&run] {
        return std::string{run.split.counter_tens(), run.split.counter_units()};
    };
    EXPECT_EQ(counter(), " 1");
    for (int number = 2; number <= 99; ++number) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(advance_name_counter(run));
        char digits[3];
        char shown[3];
        std::snprintf(digits, sizeof digits, "%02d", number);
        std::snprintf(shown, sizeof shown, "%2d", number);
        EXPECT_EQ(std::string(run.state.target_name.data()),
                  "C:\\PICS\\HOLIDA" + std::string(digits) + ".PIC");
        EXPECT_EQ(counter(), shown);
    }
    // At 99 the step is refused and must leave both the name and the shown counter as they were,
    // not wrapped to 00.
    EXPECT_FALSE(advance_name_counter(run));
    EXPECT_EQ(std::string(run.state.target_name.data()), "C:\\PICS\\HOLIDA99.PIC");
    EXPECT_EQ(counter(), "99");
}

TEST(ExtractRecord, StopsAtARecordThatIsNotACaptureRecord) {
    const Bytes good = fixture::picture_record(0xC184, 3, 300);
    const Bytes other = fixture::picture_record(0x1234, 3, 300);
    struct StopCase {
        const char* what;
        Bytes file;
        std::string output;  // after the continue prompt
        int beeps;
        std::size_t files;  // on the disk afterwards, the source included
    };
    // Only an unsupported first record is reported, and then no target file is created. After a
    // saved record the same finding is a normal end without message or beep, and a good record
    // behind the foreign one is not looked for.
    const StopCase cases[] = {
        {"first record", fixture::capture_file({other, good}),
         "The source file is not in supported CAP format.\r\n\n", 1, 1},
        {"second record", fixture::capture_file({good, other, good}), saving(1), 0, 2},
        {"128 bytes of nothing after a record", fixture::concat({good, Bytes(128, 0)}), saving(1),
         0, 2},
        {"127 trailing bytes", fixture::concat({good, Bytes(127, 0xC1)}), saving(1), 0, 2},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        split(machine, c.file);
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::SPLIT),
                  PROMPT_ANSWERED + c.output);
        EXPECT_EQ(machine.console.beeps(), c.beeps);
        EXPECT_EQ(machine.files.file_names().size(), c.files);
        EXPECT_EQ(machine.files.open_handles(), 0U);
    }
}

TEST(ExtractRecord, AsksBeforeOverwritingAnExistingFile) {
    const Bytes first = fixture::picture_record(0xC184, 3, 300, 1);
    const Bytes second = fixture::picture_record(0xC184, 3, 400, 2);
    const Bytes old_file = {1, 2, 3};
    // Built by count, since a literal "\0" would be taken as a C string and add no character at
    // all.
    const std::string zero(1, '\0');
    struct OverwriteCase {
        const char* what;
        std::string keys;
        std::string transcript;  // of the prompt
        bool overwritten;
    };
    // Each wait for a key is preceded by a beep, so the beeps in a transcript match the keys read.
    // Y is echoed with a line end, a refusal is not echoed, and an empty key queue reads as Escape
    // (1B) and so refuses.
    const OverwriteCase cases[] = {
        {"y", "y", OVERWRITE + "<beep><key:y>y\r\n", true},
        {"other keys beep, then Y", "x" + zero + "Y",
         OVERWRITE + "<beep><key:x><beep><key:00><beep><key:Y>Y\r\n", true},
        {"n", "n", OVERWRITE + "<beep><key:n>", false},
        {"N", "N", OVERWRITE + "<beep><key:N>", false},
        {"Escape after a key", "q\x1B", OVERWRITE + "<beep><key:q><beep><key:1B>", false},
        {"no more keys", "", OVERWRITE + "<beep><key:1B>", false},
    };
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        machine.files.add_file("holida01.pic", old_file);
        split(machine, fixture::capture_file({first, second}), c.keys);
        // The transcript also records the keys, unlike the plain output. The echoed answer is
        // therefore cut from the prompt text and put back with its key mark in front.
        const std::string before_prompt = fixture::run_opening(core::UtilityMode::SPLIT) +
                                          PROMPT_ANSWERED.substr(0, PROMPT_ANSWERED.size() - 4) +
                                          "<key:y>y\r\n\n" + saving(1);
        // The second picture brings no prompt, since only HOLIDA01.PIC exists beforehand.
        EXPECT_EQ(machine.console.transcript(),
                  before_prompt + c.transcript + (c.overwritten ? saving(2) : ""));
        ASSERT_NE(machine.files.file("HOLIDA01.PIC"), nullptr);
        EXPECT_EQ(*machine.files.file("HOLIDA01.PIC"), c.overwritten ? first : old_file);
        // No answers no: the run ends and later records are left alone.
        EXPECT_EQ(machine.files.file("HOLIDA02.PIC") != nullptr, c.overwritten);
        EXPECT_EQ(machine.files.open_handles(), 0U);
    }
}

TEST(ExtractRecord, OutputFileThatCannotBeOpenedOrCreatedEndsTheRun) {
    const Bytes record = fixture::picture_record(0xC184, 3, 300);
    const std::string no_access =
        PROMPT_ANSWERED + saving(1) + ERROR_BANNER + "Cannot access target drive/path.\r\n\n";
    struct AccessCase {
        const char* what;
        // Counts calls of the one kind from 1 over the whole run, so 4 with OPEN means the fourth
        // open. One more open earlier in the program would shift it to another file.
        int nth;
        DosCall failing;
        // A path that is not found is an error like a denied access; it must not be taken for a
        // free file name that can be created.
        std::uint8_t code;
        bool read_only_file;
    };
    // Opens: the test open of the source, the probe, the source for the
    // loop, then the existence test of the output file.
    const AccessCase cases[] = {
        {"read-only output file", 0, DosCall::CLOSE, 0, true},
        {"existence test denied", 4, DosCall::OPEN, platform::DOS_ACCESS_DENIED, false},
        {"existence test finds no path", 4, DosCall::OPEN, platform::DOS_PATH_NOT_FOUND, false},
        {"create denied", 1, DosCall::CREATE, platform::DOS_ACCESS_DENIED, false},
        {"no handle left for create", 1, DosCall::CREATE, platform::DOS_TOO_MANY_OPEN_FILES, false},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        // This case sets up no failing call: the file's own read-only mark causes the error, and
        // its `failing`, `nth` and `code` go unused.
        if (c.read_only_file) {
            machine.files.add_file("HOLIDA01.PIC", {4, 5}, true);
        } else {
            machine.files.fail_call(c.failing, c.nth, c.code);
        }
        split(machine, fixture::capture_file({record, record}));
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::SPLIT), no_access);
        EXPECT_EQ(machine.console.beeps(), 1);
        EXPECT_EQ(machine.files.file("HOLIDA02.PIC"), nullptr);
        EXPECT_TRUE(write_sizes(machine).empty());
        if (c.read_only_file) {
            EXPECT_EQ(*machine.files.file("HOLIDA01.PIC"), Bytes({4, 5}));
        }
    }
}

TEST(ExtractRecord, FileErrorsKeepWhatWasWritten) {
    const Bytes first = fixture::picture_record(0xC184, 3, 300, 1);
    const Bytes big = fixture::picture_record(0xC186, 0, 70000, 2);
    struct FaultCase {
        const char* what;
        Bytes file;
        DosCall failing;
        // 0 means no injected failure, and `failing` is then ignored. Read 5 is the second chunk
        // of the second record: header, 300 bytes, header, 32000, then the failing one. Write 3 is
        // the same chunk, as headers are not written separately.
        int nth;
        std::optional<std::uint64_t> free_bytes;
        std::string message;
        // A chunk that is read short is dropped whole: 69999 bytes leave 5999 of the last 6000, so
        // 64000 are kept, and 200 bytes leave an empty file. A write cut short by a full drive
        // keeps its part: 32000 + 8000 = 40000.
        std::size_t kept;  // bytes of HOLIDA02.PIC afterwards
    };
    // Reads: a header, then the chunks of the copy.
    const FaultCase cases[] = {
        {"record runs past the end", fixture::concat({first, slice(big, 0, 69999)}), DosCall::CLOSE,
         0, std::nullopt, "Incomplete picture detected in source file.", 64000},
        {"record ends inside the first chunk", fixture::concat({first, slice(big, 0, 200)}),
         DosCall::CLOSE, 0, std::nullopt, "Incomplete picture detected in source file.", 0},
        {"read error", fixture::capture_file({first, big}), DosCall::READ, 5, std::nullopt,
         "Cannot read from source file.", 32000},
        {"write error", fixture::capture_file({first, big}), DosCall::WRITE, 3, std::nullopt,
         "Cannot write to target file.", 32000},
        {"disk full", fixture::capture_file({first, big}), DosCall::CLOSE, 0, 300 + 40000,
         "Target drive is full.", 40000},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimMachine machine;
        if (c.nth != 0) {
            machine.files.fail_call(c.failing, c.nth, platform::DOS_ACCESS_DENIED);
        }
        if (c.free_bytes) {
            // The room is for the targets alone: 300 bytes for the first picture and 40000 for the
            // second. The source, which `split` adds afterwards, takes nothing from it.
            machine.files.set_free_bytes(*c.free_bytes);
        }
        split(machine, c.file);
        std::string expected = PROMPT_ANSWERED;
        expected += saving(1);
        expected += saving(2);
        expected += ERROR_BANNER;
        expected += c.message;
        expected += "\r\n\n";
        EXPECT_EQ(machine.output_after_opening(core::UtilityMode::SPLIT), expected);
        EXPECT_EQ(machine.console.beeps(), 1);
        ASSERT_NE(machine.files.file("HOLIDA01.PIC"), nullptr);
        EXPECT_EQ(*machine.files.file("HOLIDA01.PIC"), first);
        ASSERT_NE(machine.files.file("HOLIDA02.PIC"), nullptr);
        EXPECT_EQ(*machine.files.file("HOLIDA02.PIC"), slice(big, 0, c.kept));
        // The source must come through a failed run unchanged as well.
        EXPECT_EQ(*machine.files.file("FILM.CAP"), c.file);
    }
}

}  // namespace
