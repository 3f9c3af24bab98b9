// A split in which each DOS call in turn fails, and one in which the disk
// fills up after each number of bytes in turn: whatever happens, the source
// is never changed, every finished picture file is whole, and a file left
// unfinished holds the first bytes of its record and goes with an error
// message.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/utility_run.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"

namespace {

using fixture::Bytes;
using fixture::SimMachine;
using platform::sim::DosCall;

// The vector is built once, on the first call, so references into it stay valid for the whole
// program. Its records of 300, 70000 and 32000 bytes make a source of 102300 bytes, and the seeds
// 1, 2 and 3 give each body a different start.
const std::vector<Bytes>& records() {
    static const std::vector<Bytes> all_records = {
        fixture::picture_record(0xC184, 3, 300, 1),
        fixture::picture_record(0xC186, 0, 70000, 2),  // three chunks
        fixture::picture_record(0xC185, 0, 32000, 3),  // exactly one
    };
    return all_records;
}

Bytes capture() {
    const std::vector<Bytes>& all = records();
    return fixture::capture_file({all[0], all[1], all[2]});
}

// Good for numbers 1 to 9 only, because the 0 is fixed text: 3 gives SHOT03.PIC, but 10 would give
// SHOT010.PIC.
std::string file_name(std::size_t number) {
    return "PICS\\SHOT0" + std::to_string(number) + ".PIC";
}

// Runs a split to its end, so faults and free space must be set on the machine before this call.
// The one y answers the continue prompt.
void split(SimMachine& machine) {
    machine.files.add_directory("PICS");
    machine.files.add_file("FILM.CAP", capture());
    machine.console.add_keys("y");
    machine.run(core::UtilityMode::SPLIT, " film.cap pics\\shot");
}

bool ends_with(const std::string& text, const std::string& end) {
    // The length test must come first: the subtraction is unsigned, and for a shorter text it
    // would wrap round and make compare throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What every run must leave, however it ended.
void check_what_is_left(const SimMachine& machine) {
    EXPECT_EQ(*machine.files.file("FILM.CAP"), capture());
    const std::string& output = machine.console.output();
    const bool ended_by_error =
        output.find("********************* ERROR *********************\r\n") != std::string::npos;
    // After an error banner, one of these messages must be the very last output. A run without the
    // banner passes here, but the loop below then allows it no short file.
    if (ended_by_error) {
        static const char* const file_errors[] = {
            "Cannot read from source file.\r\n\n",
            "Cannot write to target file.\r\n\n",
            "Target drive is full.\r\n\n",
            "Incomplete picture detected in source file.\r\n\n",
            "Cannot find the source file.\r\n\n",
            "Cannot access target drive/path.\r\n\n"};
        bool known = false;
        for (const char* message : file_errors) {
            known = known || ends_with(output, message);
        }
        EXPECT_TRUE(known) << output;
    }
    bool unfinished_seen = false;
    for (std::size_t k = 1; k <= records().size(); ++k) {
        const Bytes* written = machine.files.file(file_name(k));
        if (written == nullptr) {
            continue;
        }
        const Bytes& record = records()[k - 1];
        // Guards the std::equal below, which reads as many record bytes as the file holds and
        // would run past the record's end for a longer file.
        ASSERT_LE(written->size(), record.size()) << file_name(k);
        EXPECT_TRUE(std::equal(written->begin(), written->end(), record.begin())) << file_name(k);
        if (written->size() < record.size()) {
            // Only the file in progress may be short, and only after an error.
            EXPECT_FALSE(unfinished_seen) << file_name(k);
            EXPECT_TRUE(ended_by_error) << file_name(k) << "\n" << output;
            unfinished_seen = true;
        }
    }
}

TEST(SplitFaults, EachDosCallFailingInTurnLeavesTheDiskSound) {
    SimMachine clean;
    split(clean);
    ASSERT_EQ(*clean.files.file(file_name(3)), records()[2]);
    // The clean run tells how many calls of each kind there are to fail. A kind made 5 times gives
    // 5 x 2 = 10 faulty runs, each on a fresh machine.
    std::map<DosCall, int> counts;
    for (const auto& call : clean.files.calls()) {
        ++counts[call.call];
    }
    ASSERT_GT(counts[DosCall::WRITE], 3);
    for (const auto& [call, count] : counts) {
        for (int nth = 1; nth <= count; ++nth) {
            for (const std::uint8_t code :
                 {platform::DOS_FILE_NOT_FOUND, platform::DOS_ACCESS_DENIED}) {
                SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + " number " +
                             std::to_string(nth) + " fails with " + std::to_string(code));
                SimMachine machine;
                machine.files.fail_call(call, nth, code);
                split(machine);
                check_what_is_left(machine);
            }
        }
    }
}

TEST(SplitFaults, TheDiskFillingUpAtAnyPointKeepsWhatWasWritten) {
    const std::size_t total = capture().size();
    // The last step is 102 x 997 = 101694 bytes, 606 short of the total, so each run is short of
    // space, as the message check below needs. Records whose total is a multiple of 997 would
    // break that.
    for (std::size_t free_bytes = 0; free_bytes <= total; free_bytes += 997) {
        SCOPED_TRACE("free bytes " + std::to_string(free_bytes));
        SimMachine machine;
        machine.files.set_free_bytes(free_bytes);
        split(machine);
        check_what_is_left(machine);
        EXPECT_TRUE(ends_with(machine.console.output(), "Target drive is full.\r\n\n"));
        // All the free space must end up in picture files: with 997 bytes free, the first file
        // gets its 300 and the second the other 697.
        std::size_t kept = 0;
        for (std::size_t k = 1; k <= records().size(); ++k) {
            const Bytes* written = machine.files.file(file_name(k));
            kept += written == nullptr ? 0 : written->size();
        }
        EXPECT_EQ(kept, free_bytes);
    }
}

}  // namespace
