/*
 * Holds the vistaloom library against the programs reelview and reelsnip, run on the same sample
 * files in a temporary folder. make_samples fills the folder first; the tests then open those
 * files through the C++ classes or the C calls and compare pixels, palettes, messages and
 * statuses. What reelview prints or writes as PNG is the measure, so no expected pictures are
 * stored here. The later tests cover the order of access, the ways to open a file and the failures
 * of the C calls.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"
#include "vistaloom/vistaloom.h"
#include "vistaloom/vistaloom.hpp"

namespace {

using fixture::Bytes;
using fixture::TempFolder;

// Listed by hand: a hardware added to the library is not tried here until it is added to this
// list.
constexpr VlHardware EVERY_HARDWARE[] = {VL_HARDWARE_VGA,   VL_HARDWARE_EGA,   VL_HARDWARE_ATI,
                                         VL_HARDWARE_GENOA, VL_HARDWARE_HIRES, VL_HARDWARE_CGA};

// What reelview prints after its banner and notice line, as the library
// gives a message: LF line ends, no blank line at the end.
std::string printed_message(const std::string& printed) {
    // Both searches are needed, since the banner has a line end of its own. In
    // "B\r\nN\r\n\nText\r\n" banner_end is 3, the blank line is found from 4, and the message
    // starts at 7, leaving "Text".
    const std::size_t banner_end = printed.find("\r\n") + 2;
    std::string text = printed.substr(printed.find("\r\n\n", banner_end) + 3);
    std::erase(text, '\r');
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The sample files, the capture cut in the middle of its third record and
// the pictures reelsnip cuts the capture into.
std::vector<std::string> make_samples(const TempFolder& folder) {
    // The programs run inside the temporary folder, so "." and the bare file names below refer to
    // it.
    const fixture::ProcessOptions options{folder.path()};
    EXPECT_EQ(fixture::run_program("make_samples", {"."}, options).exit_code, 0);
    const Bytes film = folder.read("FILM.CAP");
    // The capture must hold at least 150000 bytes, or the end iterator would lie past its data.
    folder.write("CUT.CAP", Bytes(film.begin(), film.begin() + 150000));
    fixture::ProcessOptions answers = options;
    // reelsnip asks before it saves; the "y" on its standard input is the answer.
    answers.standard_input = "y";
    fixture::run_program("reelsnip", {"FILM.CAP", "PIC"}, answers);
    std::vector<std::string> names{"FILM.CAP", "CUT.CAP"};
    for (int i = 1; i <= 5; ++i) {
        names.push_back("PIC0" + std::to_string(i) + ".PIC");
        // The exit code of reelsnip is not looked at; a failed run shows up here as missing files.
        EXPECT_TRUE(std::filesystem::exists(folder.path() / names.back()));
    }
    return names;
}

// Gives an empty list for a folder that does not exist, so a run that made no folder counts as no
// pictures. The iterator promises no order, and callers pair the files with screens by position,
// hence the sort.
std::vector<std::filesystem::path> pngs_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The ASSERT lines return from this helper alone, so after a mismatch the calling test still goes
// on to its next record.
void expect_same_picture(const vistaloom::Screen& screen, const fixture::PngPicture& png,
                         bool square) {
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(screen.width(), png.width);
    ASSERT_EQ(screen.height(), png.height);
    EXPECT_TRUE(std::equal(screen.pixels().begin(), screen.pixels().end(), png.pixels.begin(),
                           png.pixels.end()));
    ASSERT_EQ(static_cast<std::size_t>(screen.colour_count()), png.palette.size());
    for (std::size_t i = 0; i < png.palette.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // The library's palette is flat, three bytes to an entry: the second component of
            // entry 2 is at 3 * 2 + 1 = 7.
            EXPECT_EQ(screen.palette()[3 * i + c], png.palette[i][c]) << "entry " << i;
        }
    }
    EXPECT_EQ(std::to_string(screen.record_offset()), png.text("Record offset"));
    if (!square) {
        EXPECT_EQ(screen.mode(), png.text("Picture mode"));
    }
}

// Seven files, six hardwares and two pixel shapes make 84 runs of reelview. One File serves the
// twelve runs of its name, so screens for different hardware are asked of the same open file.
TEST(Vistaloom, EveryScreenIsWhatReelviewWritesOnEveryHardware) {
    TempFolder folder;
    const fixture::ProcessOptions options{folder.path()};
    for (const std::string& name : make_samples(folder)) {
        vistaloom::File file = vistaloom::File::open((folder.path() / name).c_str());
        for (const VlHardware hardware : EVERY_HARDWARE) {
            for (const bool square : {false, true}) {
                const std::string hardware_name = vl_hardware_name(hardware);
                std::string run_name = name;
                run_name.append("-").append(hardware_name).append(square ? "-sq" : "");
                SCOPED_TRACE(run_name);
                // Each run gets a folder of its own, such as png-FILM.CAP-vga-sq; pictures left by
                // another run would upset the count.
                const std::string out = "png-" + run_name;
                std::vector<std::string> arguments{"--hardware", hardware_name, "--png", out, name};
                if (square) {
                    arguments.emplace_back("--square-pixels");
                }
                const fixture::ProcessResult run =
                    fixture::run_program("reelview", arguments, options);
                const std::vector<std::filesystem::path> pngs = pngs_in(folder.path() / out);
                // Counts the screens the library gave, not the records. If record 1 is refused,
                // record 2 is compared with pngs[1], because reelview writes no PNG for a refused
                // picture.
                std::size_t shown = 0;
                std::string messages;
                for (std::size_t record = 0; record < file.record_count(); ++record) {
                    try {
                        const vistaloom::Screen screen =
                            file.screen(record, hardware, square ? VL_SQUARE_PIXELS : 0);
                        // Keeps the index below in range when the library shows more pictures than
                        // reelview wrote.
                        ASSERT_LT(shown, pngs.size());
                        expect_same_picture(screen, fixture::read_png(pngs[shown++]), square);
                        EXPECT_EQ(screen.aspect_across(), 4);
                        EXPECT_EQ(screen.aspect_down(), 3);
                    } catch (const vistaloom::Error& error) {
                        // A picture the hardware cannot show is an expected outcome; an error with
                        // another status ends the test.
                        ASSERT_EQ(error.status(), VL_ERROR_NOT_SHOWN);
                        // The messages are joined with a blank line between them, as reelview
                        // prints them. printed_message trims the end alone, so these inner blank
                        // lines are compared too.
                        messages += messages.empty() ? "" : "\n\n";
                        messages += error.what();
                    }
                }
                // Catches the opposite case, PNGs for which the library gave no screen.
                EXPECT_EQ(shown, pngs.size());
                EXPECT_EQ(messages, printed_message(run.out));
            }
        }
    }
}

TEST(Vistaloom, RecordsComeTheSameInAnyOrder) {
    TempFolder folder;
    make_samples(folder);
    vistaloom::File file = vistaloom::File::open((folder.path() / "FILM.CAP").c_str());
    ASSERT_EQ(file.record_count(), 5U);
    std::vector<Bytes> in_order;
    for (std::size_t record = 0; record < 5; ++record) {
        const vistaloom::Screen screen = file.screen(record);
        // The pixels are copied because the screen is gone at the end of each round.
        in_order.emplace_back(screen.pixels().begin(), screen.pixels().end());
    }
    // Back, forth, and over to other hardware and back again.
    for (const std::size_t record : {4U, 0U, 3U, 1U, 2U, 2U, 4U}) {
        SCOPED_TRACE(record);
        (void)file.screen(1, VL_HARDWARE_GENOA);
        // The call just before asked for another hardware, so nothing the file may keep from it
        // can show in this screen. That holds for the repeated 2 as well.
        const vistaloom::Screen screen = file.screen(record);
        EXPECT_EQ(Bytes(screen.pixels().begin(), screen.pixels().end()), in_order[record]);
    }
}

TEST(Vistaloom, PathDescriptorPipeAndMemoryOpenTheSameFile) {
    TempFolder folder;
    make_samples(folder);
    const Bytes film = folder.read("FILM.CAP");
    const std::string path = (folder.path() / "FILM.CAP").string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // A small first record fits the pipe's buffer whole.
    const Bytes pic = folder.read("PIC04.PIC");
    // Nothing reads from the pipe yet, so a write larger than its buffer would block here for
    // good. The writing end is closed before the pipe is opened as a file, which lets the reader
    // meet the end of the data.
    ASSERT_EQ(::write(pipe_ends[1], pic.data(), pic.size()), static_cast<ssize_t>(pic.size()));
    ::close(pipe_ends[1]);
    // The test closes its descriptors right after the opens, so the screens below have to come
    // without them.
    vistaloom::File files[] = {vistaloom::File::open(path.c_str()), vistaloom::File::open_fd(fd),
                               vistaloom::File::open_memory(film)};
    ::close(fd);
    vistaloom::File piped = vistaloom::File::open_fd(pipe_ends[0]);
    ::close(pipe_ends[0]);
    // Records count from 0 and the cut files from 1, so record 3 is the picture in PIC04.PIC,
    // which went through the pipe.
    const vistaloom::Screen expected = files[0].screen(3);
    for (vistaloom::File& file : files) {
        ASSERT_EQ(file.record_count(), 5U);
        const vistaloom::Screen screen = file.screen(3);
        EXPECT_TRUE(std::ranges::equal(screen.pixels(), expected.pixels()));
        EXPECT_TRUE(std::ranges::equal(screen.palette(), expected.palette()));
    }
    ASSERT_EQ(piped.record_count(), 1U);
    EXPECT_TRUE(std::ranges::equal(piped.screen(0).pixels(), expected.pixels()));
}

TEST(Vistaloom, FilesWithoutAPictureGiveTheProgramsMessage) {
    TempFolder folder;
    make_samples(folder);
    folder.write("EMPTY.CAP", {});
    folder.write("SHORT.CAP", Bytes(100, 0x41));
    const fixture::ProcessOptions options{folder.path()};
    for (const char* name : {"PHOTO.PCX", "PHOTO.BMP", "SCAN.TIF", "EMPTY.CAP", "SHORT.CAP"}) {
        SCOPED_TRACE(name);
        const std::string printed =
            printed_message(fixture::run_program("reelview", {"--png", "out", name}, options).out);
        // Without this check, an empty printout and an empty error text would pass as equal.
        ASSERT_FALSE(printed.empty());
        VlError error{};
        VlFile* file = nullptr;
        EXPECT_EQ(vl_open_path((folder.path() / name).c_str(), &file, &error), VL_ERROR_FORMAT);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(error.status, VL_ERROR_FORMAT);
        EXPECT_EQ(std::string(error.text), printed);
    }
}

TEST(Vistaloom, FailuresComeBackAsStatusAndText) {
    TempFolder folder;
    make_samples(folder);
    const std::string missing = (folder.path() / "missing.cap").string();
    const std::string film = (folder.path() / "FILM.CAP").string();
    VlError error{};
    VlFile* file = nullptr;
    EXPECT_EQ(vl_open_path(missing.c_str(), &file, &error), VL_ERROR_READ);
    // The texts end in the system's own wording for the error, so they hold for a C library and
    // locale that word it this way.
    EXPECT_EQ(std::string(error.text), missing + ": No such file or directory");
    EXPECT_EQ(vl_open_path(folder.path().c_str(), &file, &error), VL_ERROR_READ);
    EXPECT_EQ(std::string(error.text), folder.path().string() + ": Is a directory");
    EXPECT_EQ(vl_open_fd(-1, &file, &error), VL_ERROR_READ);
    EXPECT_EQ(std::string(error.text), "descriptor -1: Bad file descriptor");
    // The error argument may be null; the status is then the whole answer.
    EXPECT_EQ(vl_open_path(nullptr, &file, nullptr), VL_ERROR_ARGUMENT);
    EXPECT_EQ(vl_open_memory(nullptr, 1, &file, &error), VL_ERROR_ARGUMENT);
    // None of the five failed opens above may have set the pointer.
    EXPECT_EQ(file, nullptr);

    ASSERT_EQ(vl_open_path(film.c_str(), &file, &error), VL_OK);
    // Success must overwrite the status a failure left, so one VlError can serve many calls.
    EXPECT_EQ(error.status, VL_OK);
    VlScreen* screen = nullptr;
    // One past the six hardwares, numbered from 0; vl_hardware_name has no name for it below.
    const auto past_hardware = static_cast<VlHardware>(6);
    // Each of these three calls has one wrong argument: record 5 of a file whose records run from
    // 0 to 4, then the hardware, then the flags.
    EXPECT_EQ(vl_screen_get(file, 5, VL_HARDWARE_ATI, 0, &screen, &error), VL_ERROR_ARGUMENT);
    EXPECT_EQ(vl_screen_get(file, 0, past_hardware, 0, &screen, &error), VL_ERROR_ARGUMENT);
    EXPECT_EQ(vl_screen_get(file, 0, VL_HARDWARE_ATI, 2, &screen, &error), VL_ERROR_ARGUMENT);
    EXPECT_EQ(screen, nullptr);
    // All arguments are valid here, so the refusal concerns the picture itself, and its status
    // differs from the one above.
    EXPECT_EQ(vl_screen_get(file, 4, VL_HARDWARE_EGA, 0, &screen, &error), VL_ERROR_NOT_SHOWN);
    EXPECT_EQ(std::string(error.text), "Cannot display this picture with your\ngraphics hardware.");
    vl_close(file);
    // The closing, freeing and counting calls take null, so a caller can clean up without testing
    // its pointers.
    vl_close(nullptr);
    vl_screen_free(nullptr);
    EXPECT_EQ(vl_record_count(nullptr), 0U);

    VlHardware hardware{};
    EXPECT_EQ(vl_hardware_from_name("genoa", &hardware), VL_OK);
    EXPECT_EQ(hardware, VL_HARDWARE_GENOA);
    EXPECT_EQ(vl_hardware_from_name("mono", &hardware), VL_ERROR_ARGUMENT);
    EXPECT_EQ(vl_hardware_name(past_hardware), nullptr);
    EXPECT_STREQ(vl_version(), REEL_VERSION);
}

}  // namespace
