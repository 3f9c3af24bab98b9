// reelview on the sources Linux users have: whole names with blanks,
// standard input and pipes read to their end, and a record the end of the
// capture cuts short, said so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::ProcessOptions;
using fixture::TempFolder;

// Compared with the whole of standard output, so the bytes must match exactly, the leading
// carriage return and the last bare newline included.
const std::string OPENING =
    "\rVistaloom Live! Show .CAP File Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";

// The seed fills the palette block and also picks the sample image, so pictures made from 1, 2 and
// 3 differ in both, and swapped or repeated pictures show up in the comparison.
Bytes picture_320x200(std::uint8_t seed) {
    return fixture::record_320x200x256(
        Bytes(768, seed),
        fixture::encode_plane_runs(fixture::sample_image(320, 200, 256, seed).pixels));
}

const Bytes FILM =
    fixture::capture_file({picture_320x200(1), picture_320x200(2), picture_320x200(3)});

// The fixed options end in --png, so the first of `arguments` must be the output folder: {"disk",
// "film.cap"} runs as reelview --hardware vga --png disk film.cap. `input` becomes standard input
// and is empty unless given.
fixture::ProcessResult reelview(const TempFolder& folder, const std::vector<std::string>& arguments,
                                const Bytes& input = {}) {
    ProcessOptions options{folder.path()};
    options.standard_input.assign(input.begin(), input.end());
    std::vector<std::string> all = {"--hardware", "vga", "--png"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return fixture::run_program("reelview", all, options);
}

TEST(ReelviewSources, StandardInputAndNamesWithBlanksGiveThePicturesOfTheFile) {
    TempFolder folder;
    folder.write("film.cap", FILM);
    folder.write("My Holiday Film.CAP", FILM);
    // This run on a plain file is the reference: the pictures of the cases below are compared with
    // the ones it leaves in disk.
    ASSERT_EQ(reelview(folder, {"disk", "film.cap"}).exit_code, 0);
    struct SourceCase {
        std::vector<std::string> arguments;
        Bytes input;
        std::string capture;  // as the PNG files name it
    };
    // The third value is the name expected in the PNG text: "-" stays as it is, while /dev/stdin
    // loses its folder and becomes "stdin".
    const SourceCase cases[] = {
        {{"piped", "-"}, FILM, "-"},
        {{"stdin", "/dev/stdin"}, FILM, "stdin"},
        {{"blanks", "My Holiday Film.CAP"}, {}, "My Holiday Film.CAP"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto result = reelview(folder, c.arguments, c.input);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, OPENING);
        EXPECT_EQ(result.err, "");
        for (const char* name : {"01.png", "02.png", "03.png"}) {
            SCOPED_TRACE(name);
            const fixture::PngPicture disk = fixture::read_png(folder.path() / "disk" / name);
            const fixture::PngPicture png =
                fixture::read_png(folder.path() / c.arguments[0] / name);
            ASSERT_EQ(png.error, "");
            EXPECT_TRUE(png.pixels == disk.pixels);
            EXPECT_EQ(png.palette, disk.palette);
            EXPECT_EQ(png.text("Picture"), disk.text("Picture"));
            EXPECT_EQ(png.text("Record offset"), disk.text("Record offset"));
            EXPECT_EQ(png.text("Capture file"), c.capture);
        }
        // The film holds three pictures, so a fourth file would mean that something was read past
        // the end of the input.
        EXPECT_FALSE(fs::exists(folder.path() / c.arguments[0] / "04.png"));
    }
}

TEST(ReelviewSources, ARecordCutShortIsNamed) {
    TempFolder folder;
    const Bytes last = picture_320x200(3);
    const std::size_t missing = 1000;
    Bytes cut = fixture::capture_file({picture_320x200(1), picture_320x200(2), last});
    // The bytes come off the end of the file, so the third record is the one cut and the two
    // before it stay whole.
    cut.resize(cut.size() - missing);
    folder.write("cut.cap", cut);
    const auto result = reelview(folder, {"out", "cut.cap"});
    // The status is 1 although the third picture is still written: what there is of it is saved as
    // a readable PNG, and its text says how much is missing.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, OPENING);
    EXPECT_EQ(result.err,
              "reelview: cut.cap: picture 3 is cut short: 1000 bytes of its record are "
              "missing\n");
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "02.png").text("Picture"), "2 of 3");
    const fixture::PngPicture third = fixture::read_png(folder.path() / "out" / "03.png");
    EXPECT_EQ(third.error, "");
    EXPECT_EQ(third.text("Picture"), "3 of 3, cut short: 1000 bytes missing");
}

}  // namespace
