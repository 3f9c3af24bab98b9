/*
 * Checks how the pictures of a capture file are counted and numbered, using files built in memory.
 * A capture is opened by name, after which count() must give the number of records the display
 * walk reaches, and number_at() must turn a record's start position into its place in that walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/picture_kinds.hpp"
#include "fixtures/fixtures.hpp"
#include "platform/sim/memory_files.hpp"
#include "display/capture_pictures.hpp"

namespace {

using fixture::Bytes;

// The fixed size of 300 bytes puts records joined end to end at 0, 300 and 600, the positions
// looked up in the numbering test.
Bytes record(std::uint16_t signature, std::uint16_t mode = KIND_640X350X16) {
    return fixture::picture_record(signature, mode, 300);
}

TEST(CapturePictures, CountsWhatTheDisplayWalkComesTo) {
    const Bytes shown = record(SIGNATURE_MODE_WORD);
    const Bytes wide = record(SIGNATURE_640X480X256);
    Bytes stuck = fixture::picture_header(SIGNATURE_320X200X256, 0, 0);
    struct WalkCase {
        std::string name;
        Bytes capture;
        int count;
    };
    // A record that ends the walk hides what follows, even a good picture. One of unknown kind is
    // not counted itself, but the one of size 0 is: shown plus stuck makes 2.
    const WalkCase cases[] = {
        {"three pictures", fixture::capture_file({shown, wide, shown}), 3},
        {"a short remainder after the last",
         fixture::concat({fixture::capture_file({shown, wide}), Bytes(127, 0xC1)}), 2},
        {"an unknown record ends the walk", fixture::capture_file({shown, record(0x1234), shown}),
         1},
        {"so does a 320x200 4-colour record",
         fixture::capture_file({wide, record(SIGNATURE_MODE_WORD, KIND_320X200X4), shown}), 1},
        {"a record size of 0 is the last record", fixture::capture_file({shown, stuck, shown}), 2},
        {"no picture at all", fixture::capture_file({record(0x1234)}), 0},
        {"an empty file", {}, 0},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::sim::MemoryFiles files;
        files.add_file("FILM.CAP", c.capture);
        CapturePictures pictures(files);
        pictures.open("FILM.CAP");
        EXPECT_EQ(pictures.count(), c.count);
    }
}

// Numbers start at 1, and 0 means that no record starts there: 450 lies inside the second record,
// which covers 300 to 599.
TEST(CapturePictures, NumbersRecordsByWhereTheyStart) {
    platform::sim::MemoryFiles files;
    files.add_file("FILM.CAP", fixture::capture_file({record(SIGNATURE_MODE_WORD),
                                                      record(SIGNATURE_320X200X256),
                                                      record(SIGNATURE_640X480X256)}));
    CapturePictures pictures(files);
    pictures.open("FILM.CAP");
    // In the order of a run, then back, as the window goes.
    const std::pair<std::uint32_t, int> starts[] = {{0, 1},   {300, 2}, {600, 3},
                                                    {300, 2}, {0, 1},   {450, 0}};
    for (const auto& [start, number] : starts) {
        EXPECT_EQ(pictures.number_at(start), number) << start;
    }
    EXPECT_EQ(pictures.count(), 3);
}

}  // namespace
