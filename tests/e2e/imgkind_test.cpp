#include <gtest/gtest.h>

#include "tests/support/fixtures.hpp"
#include "tests/support/host_process.hpp"

namespace {

using fixture::ProcessOptions;
using fixture::TempFolder;

const std::string OPENING =
    "\rVistaloom Live! Get Picture Type Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";

TEST(ImgkindProgram, ReportsEveryRecordOfACaptureFile) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({
                                 fixture::picture_record(0xC184, 3, 300),
                                 fixture::picture_record(0xC186, 0, 70000),
                             }));
    const auto result = fixture::run_program("imgkind", {"film.cap"}, {folder.path()});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, OPENING +
                              "Picture is in Vistaloom Live! format: 640x350 16 color mode.\r\n"
                              "Picture is in Vistaloom Live! format: 640x480 256 color mode.\r\n");
    EXPECT_EQ(result.err, "");
}
}  // namespace
