/*
 * Runs imgkind in its text form and compares standard output byte for byte with texts put together
 * from the constants below. Every run starts with the opening, also when it ends in a refusal.
 * Messages go to standard output with DOS line ends, while standard error gets nothing but a bell
 * for a refusal. The status is 0 when all files were reported, 1 when one could not be, and 2 when
 * no file was named.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/fixtures.hpp"
#include "tests/support/host_process.hpp"

namespace {

using fixture::ProcessOptions;
using fixture::TempFolder;

const std::string OPENING =
    "\rVistaloom Live! Get Picture Type Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";
// Goes to standard output after the opening, as the errors do, and comes with status 2.
const std::string USAGE =
    "     The required format is:\r\n\n"
    "          IMGKIND filename\r\n\n";
// Also the answer for a directory, which exists but cannot be read as a file.
const std::string CANNOT_FIND =
    "********************* ERROR *********************\r\n"
    "Cannot find the source file.\r\n\n";

TEST(ImgkindProgram, ReportsEveryRecordOfACaptureFile) {
    TempFolder folder;
    // The second line can appear only if the walk moves on by the 300 bytes of the first record
    // and finds the next signature there.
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

TEST(ImgkindProgram, RefusalsPrintTheMessageBeepOnStandardErrorAndSayItInTheStatus) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "pics");
    // An empty file can be opened, so it fails at the read and gets the other message.
    folder.write("empty.cap", {});
    struct RefusalCase {
        const char* what;
        std::vector<std::string> arguments;
        std::string out;
        int exit_code;
    };
    // Blank arguments count as none, so they lead to the usage text and status 2 instead of a
    // search for a file. The name of 90 characters is one past the 89 of its label and must still
    // end in the ordinary message.
    const RefusalCase cases[] = {
        {"no argument", {}, USAGE, 2},
        {"only blank arguments", {"", "  "}, USAGE, 2},
        {"missing file", {"missing.cap"}, CANNOT_FIND, 1},
        {"directory", {"pics"}, CANNOT_FIND, 1},
        {"missing name longer than 89 characters", {std::string(90, 'a')}, CANNOT_FIND, 1},
        {"empty file",
         {"empty.cap"},
         "********************* ERROR *********************\r\n"
         "Cannot read from source file.\r\n\n",
         1},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = fixture::run_program("imgkind", c.arguments, {folder.path()});
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, OPENING + c.out);
        // Exactly one bell, as each case holds one refusal; the message itself must not appear
        // here.
        EXPECT_EQ(result.err, "\a");
    }
}

// Standard output and standard error sharing one pipe keep the order the
// program wrote them in: each beep right after the message it sounds for,
// also where the report of many records went out in blocks before it.
TEST(ImgkindProgram, BeepsStandInOrderWithTheReportOnOneStream) {
    TempFolder folder;
    fixture::Bytes many;
    const std::string picture_line =
        "Picture is in Vistaloom Live! format: 640x480 16 color mode.\r\n";
    std::string report;
    // A report line has 62 bytes with its line end, so each pass over many.cap prints 3000 * 62 =
    // 186000 bytes, more than the 65536 a Linux pipe holds by default.
    for (int k = 0; k < 3000; ++k) {
        const fixture::Bytes record = fixture::picture_record(0xC184, 7, 128);
        many.insert(many.end(), record.begin(), record.end());
        report += picture_line;
    }
    folder.write("many.cap", many);
    folder.write("empty.cap", {});
    fixture::ProcessOptions options{folder.path()};
    options.error_to_output = true;
    // The large report stands before each of the two failures, so a bell that overtakes buffered
    // output would land inside or ahead of a report.
    const auto result = fixture::run_program(
        "imgkind", {"many.cap", "missing.cap", "many.cap", "empty.cap"}, options);
    EXPECT_EQ(result.exit_code, 1);
    const std::string error = "********************* ERROR *********************\r\n";
    // Compared with == because EXPECT_EQ would print both texts, over 372000 bytes each, on a
    // failure; the first 400 bytes are shown instead.
    EXPECT_TRUE(result.out == OPENING + "many.cap:\r\n" + report + "missing.cap:\r\n" +
                                  CANNOT_FIND + "\a" + "many.cap:\r\n" + report + "empty.cap:\r\n" +
                                  error + "Cannot read from source file.\r\n\n" + "\a")
        << result.out.substr(0, 400);
}

TEST(ImgkindProgram, TakesNamesAsTheLocaleWritesThem) {
    TempFolder folder;
    folder.write("\xC3\xA9t\xC3\xA9.bmp", fixture::bmp_header(640, 480, 4));
    folder.write("sub dir.tif", fixture::tiff_header());
    const std::string bmp_line = "Picture is in Nimbix BMP format: 640x480 16 colors mode\r\n";
    // The file is found although the case of the ASCII letters differs. The accented letters have
    // the same bytes in both names, so no folding beyond ASCII is asked for, and the plain C
    // locale, which knows no such letters, must give the same result.
    for (const char* locale : {"LANG=C.UTF-8", "LANG=C"}) {
        SCOPED_TRACE(locale);
        ProcessOptions options{folder.path()};
        options.environment = {locale};
        EXPECT_EQ(fixture::run_program("imgkind", {"\xC3\xA9T\xC3\xA9.BMP"}, options).out,
                  OPENING + bmp_line);
        EXPECT_EQ(fixture::run_program("imgkind", {"\xC3\xA9t\xC3\xA9.bmp"}, options).out,
                  OPENING + bmp_line);
    }
    // Each argument is one whole name, blanks and all.
    const std::string absolute = (folder.path() / "sub dir.tif").string();
    EXPECT_EQ(fixture::run_program("imgkind", {absolute}, {folder.path()}).out,
              OPENING + "Picture is in TIFF format: 640x480 256 colors mode\r\n");
}

}  // namespace
