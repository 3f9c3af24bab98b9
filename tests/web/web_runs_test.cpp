/*
 * Holds the web functions against the programs they stand beside: web::report against imgkind,
 * web::show against reelview and web::split against reelsnip. Captures are built in memory, handed
 * to the web function as bytes and written to a temporary folder for the program. The texts must
 * then match byte for byte once the program's opening lines are cut off, and pictures and saved
 * files must match what the program wrote.
 */
#include "web/web_runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "fixtures/strip_encoder.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"

namespace {

using fixture::Bytes;
using fixture::TempFolder;

// What a program prints after its banner line and the notice line below it.
std::string after_opening(const std::string& printed) {
    // Just the opening is cut. The CR LF line ends stay, as the web text has to carry them too.
    const std::size_t banner_end = printed.find("\r\n") + 2;
    return printed.substr(printed.find("\r\n\n", banner_end) + 3);
}

// The keys become the program's standard input, standing in for what a user would type.
std::string program_text(const std::string& program, const std::vector<std::string>& arguments,
                         const TempFolder& folder, const std::string& keys = "") {
    fixture::ProcessOptions options{folder.path()};
    options.standard_input = keys;
    return after_opening(fixture::run_program(program, arguments, options).out);
}

// The same mode and seed must give the same bytes, which the test on repeated pictures relies on;
// another seed gives another picture.
Bytes planar(std::uint16_t mode, std::uint32_t seed) {
    fixture::PlanarRecordFields fields;
    fields.mode = mode;
    const fixture::Image image = fixture::sample_image(640, fixture::lines_of_mode(mode), 16, seed);
    return fixture::planar_record(fields,
                                  fixture::encode_plane_runs(fixture::stored_planes(mode, image)));
}

// One picture of each of the three kinds the EGA shows, cannot show, shows.
Bytes three_pictures() {
    const fixture::Image wide = fixture::sample_image(640, 480, 256, 7);
    return fixture::capture_file({
        planar(1, 1),
        fixture::record_640x480x256(fixture::sample_palette_block(), fixture::encode_strips(wide)),
        planar(3, 2),
    });
}

TEST(WebRuns, ReportIsWhatImgkindPrintsAfterItsOpening) {
    fixture::PcxFields pcx;
    // PCX limits are inclusive, so 319 and 199 describe a picture of 320 by 200.
    pcx.x_max = 319;
    pcx.y_max = 199;
    const Bytes files[] = {three_pictures(), fixture::pcx_header(pcx), {}, Bytes(127, 0x41)};
    TempFolder folder;
    for (const Bytes& file : files) {
        SCOPED_TRACE(file.size());
        folder.write("FILE.CAP", file);
        const web::Report report = web::report(file);
        EXPECT_EQ(report.text, program_text("imgkind", {"FILE.CAP"}, folder));
        // A bare PCX header is 128 bytes, so it, the empty file and the 127 bytes all expect
        // false. The size merely tells these four samples apart; it is no general test for a
        // capture.
        EXPECT_EQ(report.capture, file.size() > 128);
    }
}

TEST(WebRuns, DisplayHandsOverTextAndPicturesInTheOrderReelviewMakesThem) {
    const Bytes film = three_pictures();
    TempFolder folder;
    folder.write("FILM.CAP", film);
    for (const char* hardware : {"ega", "ati", "cga"}) {
        SCOPED_TRACE(hardware);
        const std::string png_folder = std::string("png-") + hardware;
        // reelview has to run first, since the picture callback below reads the PNGs it wrote.
        const std::string printed = program_text(
            "reelview", {"--hardware", hardware, "--png", png_folder, "FILM.CAP"}, folder);
        std::vector<std::string> events;
        std::string text;
        std::size_t pictures = 0;
        web::show(film, *platform::sim::find_profile(hardware),
                  {[&](const std::string& more) {
                       // Within a callback, a failed ASSERT leaves the callback alone, and
                       // web::show carries on.
                       ASSERT_FALSE(more.empty());
                       events.emplace_back("text");
                       text += more;
                   },
                   [&](const web::ShownPicture& shown) {
                       char name[16];
                       // Raised before use, so the first picture is compared with 01.png.
                       std::snprintf(name, sizeof name, "%02zu.png", ++pictures);
                       events.emplace_back("picture");
                       const auto png = fixture::read_png(folder.path() / png_folder / name);
                       ASSERT_EQ(png.error, "") << name;
                       EXPECT_TRUE(shown.screen.pixels == png.pixels) << name;
                       Bytes palette;
                       for (const auto& colour : png.palette) {
                           palette.insert(palette.end(), colour.begin(), colour.end());
                       }
                       EXPECT_TRUE(shown.palette == palette) << name;
                       // Builds the rows as PNG stores them before compression: a filter byte of
                       // 0, then the pixels. Above 16 colours a pixel takes a byte, otherwise two
                       // share one with the left pixel in the high half. A row of 1, 2, 3, 4
                       // becomes 0, 0x12, 0x34.
                       Bytes rows;
                       const auto width = static_cast<std::size_t>(png.width);
                       for (std::size_t at = 0; at < png.pixels.size(); ++at) {
                           const std::uint8_t index = png.pixels[at];
                           if (at % width == 0) {
                               rows.push_back(0);
                           }
                           // at counts over the whole picture, so its parity matches the column's
                           // as long as the width is even.
                           if (png.palette.size() > 16) {
                               rows.push_back(index);
                           } else if (at % 2 == 0) {
                               rows.push_back(static_cast<std::uint8_t>(index << 4));
                           } else {
                               rows.back() |= index;
                           }
                       }
                       EXPECT_TRUE(shown.rows == rows) << name;
                       // The pictures of this capture all differ, so none may be marked as a
                       // repeat.
                       EXPECT_FALSE(shown.same_as_before) << name;
                       EXPECT_EQ(std::to_string(shown.record_start), png.text("Record offset"));
                       EXPECT_EQ(
                           std::to_string(shown.number) + " of " + std::to_string(shown.count),
                           png.text("Picture"));
                   }});
        // The text is compared as a whole, however many calls delivered it; events checks the
        // order separately.
        EXPECT_EQ(text, printed);
        // The EGA refuses the middle picture, so its message must arrive between the other two.
        // For the CGA the entire printout must come in one call.
        const std::vector<std::string> expected_events =
            std::string(hardware) == "ega" ? std::vector<std::string>{"picture", "text", "picture"}
            : std::string(hardware) == "ati"
                ? std::vector<std::string>{"picture", "picture", "picture"}
                : std::vector<std::string>{"text"};
        EXPECT_EQ(events, expected_events);
    }
}

TEST(WebRuns, APictureShownAgainIsToldTheSameAsTheOneBefore) {
    // The same record twice, another, and the first again.
    const Bytes film =
        fixture::capture_file({planar(3, 1), planar(3, 1), planar(3, 2), planar(3, 1)});
    std::vector<bool> same;
    std::vector<Bytes> rows;
    web::show(film, platform::sim::PcProfile::ATI,
              {[](const std::string&) {},
               [&](const web::ShownPicture& shown) {
                   same.push_back(shown.same_as_before);
                   rows.push_back(shown.rows);
               }});
    // Each picture is compared with the one directly before it: the fourth equals the first but
    // follows a different one, so it expects false.
    EXPECT_EQ(same, (std::vector<bool>{false, true, false, false}));
    // Stops before the indexing below if a picture is lacking.
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_TRUE(rows[0] == rows[1] && rows[0] == rows[3] && rows[0] != rows[2]);
}

TEST(WebRuns, SplitStopsAtEachKeyWaitPastTheAnswersAndEndsAsReelsnip) {
    const Bytes film = three_pictures();
    TempFolder folder;
    folder.write("FILM.CAP", film);
    // "holiday" is put in capitals and cut to HOLIDA, six letters, which with the two digits makes
    // a name of eight.
    const std::string prompt =
        "Pictures will be saved in:\r\nHOLIDA01.PIC\r\n"
        "where 01 represents picture position in the CAP file.\r\nContinue? (y/n) ";
    // "x" is neither yes nor no, so the split still waits, with the prompt printed once.
    for (const char* answers : {"", "x"}) {
        const web::SplitResult waiting = web::split(film, "holiday", answers);
        EXPECT_TRUE(waiting.asks) << answers;
        EXPECT_EQ(waiting.text, prompt) << answers;
        EXPECT_TRUE(waiting.files.empty()) << answers;
    }
    struct Case {
        const char* stem;
        const char* answers;
    };
    // After "x" is passed over, "y" saves and "n" declines. The last two stems end without an
    // answer, so they must be settled before the prompt waits for a key.
    for (const Case& c :
         {Case{"holiday", "xy"}, Case{"holiday", "n"}, Case{"a*b", ""}, Case{"pics\\x", ""}}) {
        SCOPED_TRACE(std::string(c.stem) + " " + c.answers);
        // A new folder for each case keeps the files saved by one from affecting the next.
        TempFolder out;
        out.write("FILM.CAP", film);
        const web::SplitResult result = web::split(film, c.stem, c.answers);
        EXPECT_FALSE(result.asks);
        // This run also writes the files that the loop below reads back from the folder.
        EXPECT_EQ(result.text, program_text("reelsnip", {"FILM.CAP", c.stem}, out, c.answers));
        std::vector<std::string> names;
        for (const web::SplitFile& file : result.files) {
            names.push_back(file.name);
            EXPECT_TRUE(file.bytes == out.read(file.name)) << file.name;
        }
        const std::vector<std::string> saved = {"HOLIDA01.PIC", "HOLIDA02.PIC", "HOLIDA03.PIC"};
        const bool saves = std::string(c.answers) == "xy";
        // Cases that save nothing must return no files at all, not just matching text.
        EXPECT_EQ(names, saves ? saved : std::vector<std::string>{});
    }
}

}  // namespace
