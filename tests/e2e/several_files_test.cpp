/*
 * Runs imgkind and reelview with several file names on one command line and checks the output, the
 * error stream, the exit code and the pictures written. Each test fills its own temporary folder,
 * and names are given relative to it. Texts are compared byte for byte, carriage returns and beeps
 * included. A file that fails gives exit code 1 while the others are still handled; a command line
 * that reelview refuses gives 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "tests/support/host_process.hpp"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::TempFolder;

const std::string IMGKIND_OPENING =
    "\rVistaloom Live! Get Picture Type Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";
const std::string REELVIEW_OPENING =
    "\rVistaloom Live! Show .CAP File Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";

// A name with control characters in its heading is quoted for the shell,
// so that it cannot recolour the terminal or overwrite a line.
TEST(SeveralFiles, ImgkindQuotesNamesWithControlCharacters) {
    TempFolder folder;
    const std::string film = "ctl\x01\x1B[31m.cap";
    folder.write(film, fixture::capture_file({fixture::picture_record(0xC184, 3, 300)}));
    const auto several =
        fixture::run_program("imgkind", {film, "gone\r.pcx", "film.cap"}, {folder.path()});
    // Only the control bytes go into the $'...' form, as octal escapes, with plain quotes around
    // the rest. The missing file's name is quoted too, while film.cap needs no quoting and stays
    // bare.
    EXPECT_EQ(several.out, IMGKIND_OPENING + "'ctl'$'\\001\\033''[31m.cap':\r\n" +
                               "Picture is in Vistaloom Live! format: 640x350 16 color mode.\r\n" +
                               "'gone'$'\\r''.pcx':\r\n" +
                               "********************* ERROR *********************\r\n"
                               "Cannot find the source file.\r\n\n"
                               "film.cap:\r\n"
                               "********************* ERROR *********************\r\n"
                               "Cannot find the source file.\r\n\n");
}

// Each file's part of a run over several is what imgkind prints for that
// file alone after its opening, under a line with the file's name.
TEST(SeveralFiles, ImgkindReportsEachFileAsItsOwnRunWould) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({
                                 fixture::picture_record(0xC184, 3, 300),
                                 fixture::picture_record(0xC185, 0, 3000),
                             }));
    // One bit in each of four planes makes 2^4 = 16 colours, which is what the PCX line further
    // down reports.
    fixture::PcxFields pcx;
    pcx.bits_per_pixel = 1;
    pcx.planes = 4;
    pcx.screen_width = 640;
    pcx.screen_height = 350;
    folder.write("photo.pcx", fixture::pcx_header(pcx));
    folder.write("empty.bmp", {});
    folder.write("notes.txt", Bytes(200, 'x'));
    folder.write("sub dir.tif", fixture::tiff_header());
    // This file is not on the command line. If "sub dir.tif" were cut at its space, the program
    // would find this BMP under the shorter name.
    folder.write("sub", fixture::bmp_header(320, 200, 8));
    // The last name differs from film.cap only in case and still has to be found: the two beeps
    // expected at the end belong to missing.pcx and empty.bmp.
    const std::vector<std::string> files = {"film.cap",  "photo.pcx",   "missing.pcx", "empty.bmp",
                                            "notes.txt", "sub dir.tif", "FILM.CAP"};
    const auto several = fixture::run_program("imgkind", files, {folder.path()});
    std::string expected = IMGKIND_OPENING;
    std::string beeps;
    for (const std::string& file : files) {
        const auto alone = fixture::run_program("imgkind", {file}, {folder.path()});
        // A mismatch has to stop the test here: the substr below throws std::out_of_range when the
        // output is shorter than the opening.
        ASSERT_EQ(alone.out.substr(0, IMGKIND_OPENING.size()), IMGKIND_OPENING);
        // A run over one file prints no heading, so the name is added here, spelled as it was
        // given.
        expected += file + ":\r\n" + alone.out.substr(IMGKIND_OPENING.size());
        beeps += alone.err;
    }
    EXPECT_EQ(several.exit_code, 1);  // missing.pcx, empty.bmp
    EXPECT_EQ(several.out, expected);
    EXPECT_EQ(several.err, beeps);
    // What the parts hold, spelled out for three of them.
    EXPECT_NE(several.out.find("film.cap:\r\n"
                               "Picture is in Vistaloom Live! format: 640x350 16 color mode.\r\n"
                               "Picture is in Vistaloom Live! format: 320x200 256 color mode.\r\n"
                               "photo.pcx:\r\n"
                               "Picture is in PCX format: 640x350 16 colors mode\r\n"
                               "missing.pcx:\r\n"
                               "********************* ERROR *********************\r\n"
                               "Cannot find the source file.\r\n\n"
                               "empty.bmp:\r\n"),
              std::string::npos)
        << several.out;
    EXPECT_EQ(beeps, "\a\a");
}

// A bare picture record, which the tests use both inside capture_file and as a whole file. The
// palette is 256 black entries of three bytes; these tests check the names of the pictures, not
// their pixels.
Bytes solid_320x200(std::uint8_t colour) {
    return fixture::record_320x200x256(Bytes(768, 0),
                                       fixture::encode_plane_runs(Bytes(320 * 200, colour)));
}

fixture::ProcessResult reelview(const std::vector<std::string>& arguments,
                                const TempFolder& folder) {
    return fixture::run_program("reelview", arguments, {folder.path()});
}

// The files under `root`, folders left out.
std::vector<std::string> files_under(const fs::path& root) {
    std::vector<std::string> names;
    // A missing folder gives the same empty list as one without files, so a test that needs it to
    // be absent has to ask fs::exists itself.
    if (fs::exists(root)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                names.push_back(fs::relative(entry.path(), root).string());
            }
        }
    }
    // Directory order is unspecified. The sort is by byte value, which puts capitals first:
    // B/01.png comes before a/01.png.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SeveralFiles, ReelviewKeepsEachCapturesPicturesApart) {
    TempFolder folder;
    folder.write("a.cap", fixture::capture_file({solid_320x200(1), solid_320x200(2)}));
    fs::create_directory(folder.path() / "old");
    folder.write("old/B.PIC", solid_320x200(3));
    folder.write("c.cap", {});
    const auto result =
        reelview({"a.cap", "--hardware", "vga", "old/B.PIC", "c.cap", "--png", "out"}, folder);
    EXPECT_EQ(result.exit_code, 1);  // c.cap
    EXPECT_EQ(result.out, REELVIEW_OPENING + "a.cap:\r\n" + "old/B.PIC:\r\n" + "c.cap:\r\n" +
                              "********************* ERROR *********************\r\n"
                              "Cannot read from source file.\r\n\n");
    EXPECT_EQ(result.err, "\a");
    // The folder is the capture's name without its path and extension, case kept, and the
    // numbering starts again at 01 in each: old/B.PIC becomes B/01.png.
    const std::vector<std::string> written = {"B/01.png", "a/01.png", "a/02.png"};
    EXPECT_EQ(files_under(folder.path() / "out"), written);

    // One capture: its pictures straight into the folder, options anywhere.
    const auto one = reelview({"a.cap", "--png=single", "--hardware=vga"}, folder);
    EXPECT_EQ(one.exit_code, 0);
    EXPECT_EQ(one.out, REELVIEW_OPENING);
    EXPECT_EQ(files_under(folder.path() / "single"),
              (std::vector<std::string>{"01.png", "02.png"}));
    // After "--" a name that starts with a dash is a capture.
    folder.write("-dash.cap", solid_320x200(4));
    const auto dashed =
        reelview({"--png", "dashed", "--hardware", "vga", "--", "-dash.cap"}, folder);
    EXPECT_EQ(dashed.exit_code, 0);
    EXPECT_EQ(dashed.err, "");
    EXPECT_EQ(files_under(folder.path() / "dashed"), std::vector<std::string>{"01.png"});
}

TEST(SeveralFiles, ReelviewRefusesCapturesThatWouldShareAFolder) {
    TempFolder folder;
    folder.write("a.cap", solid_320x200(1));
    fs::create_directory(folder.path() / "x");
    folder.write("x/A.PIC", solid_320x200(2));
    struct ClashCase {
        std::vector<std::string> captures;
        std::string err;
    };
    // Folder names are compared without regard to case, and the message shows the one from the
    // earlier capture: out/a in the first case, out/A in the second. A backslash separates folders
    // as a slash does. With a.cap listed twice, just the first clash is reported.
    const ClashCase cases[] = {
        {{"a.cap", "x/A.PIC"},
         "reelview: 'a.cap' and 'x/A.PIC' would both put their pictures in out/a\n"},
        {{"x\\A.PIC", "a.cap", "a.cap"},
         "reelview: 'x\\A.PIC' and 'a.cap' would both put their pictures in out/A\n"},
        {{"a.cap", "x/.."}, "reelview: 'x/..' names no file to name a folder after\n"},
    };
    for (const ClashCase& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> arguments = {"--png", "out"};
        arguments.insert(arguments.end(), c.captures.begin(), c.captures.end());
        const auto result = reelview(arguments, folder);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        // The cases share one folder, so out must still be absent when the next one begins.
        EXPECT_FALSE(fs::exists(folder.path() / "out"));
    }
}

// A capture's own folder beneath the one named is entered without following
// a link there, whatever the link points to; the folder the user names may
// be a link, which is followed as the user asked.
TEST(SeveralFiles, ReelviewWritesThroughNoLinkAtACapturesFolder) {
    TempFolder folder;
    folder.write("A.CAP", solid_320x200(1));
    folder.write("B.CAP", solid_320x200(2));
    fs::create_directory(folder.path() / "elsewhere");
    fs::create_directory(folder.path() / "out");
    // A relative link target is resolved from the folder that holds the link, so ../elsewhere seen
    // from out is the elsewhere folder created above.
    fs::create_directory_symlink("../elsewhere", folder.path() / "out" / "B");
    fs::create_directory(folder.path() / "real");
    fs::create_directory_symlink("real", folder.path() / "linked");
    struct LinkCase {
        std::vector<std::string> arguments;
        int exit_code;
        std::string err;
        std::vector<std::string> elsewhere;
    };
    // The first case meets a link at a capture's own folder, out/B, and fails for that capture. In
    // the second the link is the folder the user named, so both captures are written through it
    // into real.
    const LinkCase cases[] = {
        {{"--png", "out", "A.CAP", "B.CAP"},
         1,
         "reelview: out/B: is a symbolic link, which --png does not follow\n",
         {}},
        {{"--png", "linked", "A.CAP", "B.CAP"}, 0, "", {}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.err);
        const auto result = reelview(c.arguments, folder);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(files_under(folder.path() / "elsewhere"), c.elsewhere);
    }
    // A.CAP was still written although B.CAP was refused in the same run.
    EXPECT_EQ(files_under(folder.path() / "out"), std::vector<std::string>{"A/01.png"});
    EXPECT_EQ(files_under(folder.path() / "real"),
              (std::vector<std::string>{"A/01.png", "B/01.png"}));
}

}  // namespace
