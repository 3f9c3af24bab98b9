// reelview --png: the PNG files it writes, and how it stops when it cannot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "fixtures/strip_encoder.hpp"
#include "tests/e2e/reelview_pictures.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/small_disk.hpp"

namespace {

using namespace reelview_e2e;

// The capture holds one picture per mode the test can build, so the position of a record in the
// file decides its PNG's number: the mode 1 picture becomes 01.png and the 256-colour one 04.png.
TEST(ReelviewProgram, WritesEveryPictureShownAsAnIndexedPng) {
    const Image image_200 = fixture::sample_image(640, 200, 16, 1);
    const Image image_350 = fixture::sample_image(640, 350, 16, 2);
    const Image image_480 = fixture::sample_image(640, 480, 16, 3);
    const Image image_256 = fixture::sample_image(320, 200, 256, 4);
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({
                                 planar_picture(1, image_200),
                                 planar_picture(3, image_350),
                                 planar_picture(7, image_480),
                                 picture_320x200(image_256, 9),
                             }));
    const auto result = reelview({"--hardware", "vga", "--png", "out", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, OPENING);
    EXPECT_EQ(result.err, "");

    // These two arrays run in step with the order of the records in film.cap. A picture added to
    // or moved in the capture needs the same change here.
    const Image* images[] = {&image_200, &image_350, &image_480, &image_256};
    const char* names[] = {"01.png", "02.png", "03.png", "04.png"};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / names[k]);
        // A file that is missing or damaged shows up as text in error. The test ends here in that
        // case, because the fields compared below would then mean nothing.
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, images[k]->width);
        EXPECT_EQ(png.height, images[k]->height);
        // The comparison is of palette indexes, not colours, so it holds whatever the palette
        // contains. The colours have their own checks further down.
        EXPECT_TRUE(png.pixels == images[k]->pixels);
        // k == 3 is the 320x200 picture with its 256 colours; the planar ones before it carry a
        // palette of exactly 16.
        EXPECT_EQ(png.palette.size(), k == 3 ? 256U : 16U);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "05.png"));

    // A 640x480 picture takes its colours from its colour table.
    const fixture::PngPicture planar = fixture::read_png(folder.path() / "out" / "03.png");
    // Builds the same fields as planar_picture(7, ...) did for the capture, so the expected
    // colours come from the table that was really written.
    const fixture::PlanarRecordFields fields = with_colour_table(7);
    for (std::size_t i = 0; i < 16; ++i) {
        // Colour i takes three bytes of the table and lands in the palette entry
        // REGISTER_OF_COLOUR gives. For i = 1 the table bytes 3, 4 and 5 are 33, 44 and 55, the
        // register is 0, and so palette[0] must be 134, 178, 223.
        EXPECT_EQ(planar.palette[REGISTER_OF_COLOUR[i]],
                  png_colour(fields.colour_table[3 * i], fields.colour_table[3 * i + 1],
                             fields.colour_table[3 * i + 2]))
            << i;
    }
    // A 256-colour picture shows its palette block, one component after another.
    const fixture::PngPicture chained = fixture::read_png(folder.path() / "out" / "04.png");
    // The seed has to be the 9 that was given to picture_320x200 above, since the block is
    // computed again here and not taken from the capture.
    const Bytes block = palette_block(9);
    for (std::size_t i = 0; i < 256; ++i) {
        // Red is byte i, green byte 256 + i and blue byte 512 + i, so entry 255 reads bytes 255,
        // 511 and 767, the last of the block.
        EXPECT_EQ(chained.palette[i], png_colour(block[i], block[256 + i], block[512 + i])) << i;
    }
}

TEST(ReelviewProgram, ShowsWidePicturesOnEveryMachineThatCan) {
    const Image image = fixture::sample_image(640, 480, 256, 11);
    const Bytes block = palette_block(5);
    TempFolder folder;
    // A single record serves as the whole capture here, without capture_file around it.
    folder.write("film.cap", fixture::record_640x480x256(block, fixture::encode_strips(image)));
    struct MachineCase {
        std::vector<std::string> hardware;  // none: the default
        bool shown;
    };
    // The refused case expects exit code 1, the message on standard output and no PNG; the others
    // expect a clean exit and the full picture.
    const MachineCase cases[] = {
        {{}, true},
        {{"--hardware", "genoa"}, true},
        {{"--hardware", "hires"}, true},
        {{"--hardware", "vga"}, false},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.hardware.empty() ? "default" : c.hardware.back());
        // The runs share one output folder and do not pass --force. Without this line the 01.png
        // of the case before would stop the next run, and in the refused case it would be read as
        // if this run had written it.
        std::filesystem::remove_all(folder.path() / "out");
        std::vector<std::string> arguments = c.hardware;
        // The hardware options come first and may be empty, in which case the program gets just
        // these three arguments and picks its default machine.
        arguments.insert(arguments.end(), {"--png", "out", "film.cap"});
        const auto result = reelview(arguments, folder);
        EXPECT_EQ(result.exit_code, c.shown ? 0 : 1);
        EXPECT_EQ(result.out, OPENING + (c.shown ? "" : HARDWARE_MESSAGE));
        const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / "01.png");
        if (!c.shown) {
            // A refused picture has no file, so the reader must report an error. The rest of the
            // loop body compares contents and is skipped.
            EXPECT_NE(png.error, "");
            continue;
        }
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, 640);
        EXPECT_EQ(png.height, 480);
        EXPECT_TRUE(png.pixels == image.pixels);
        // An assertion that ends the test, because the loop below indexes the palette up to 255.
        ASSERT_EQ(png.palette.size(), 256U);
        for (std::size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(png.palette[i], png_colour(block[i], block[256 + i], block[512 + i])) << i;
        }
    }
}

TEST(ReelviewProgram, RefusedPicturesWriteNoFile) {
    TempFolder folder;
    // Of these three only the 640x350 picture can be shown on an EGA; it stands second, between
    // two that are refused.
    folder.write("film.cap", fixture::capture_file({
                                 planar_picture(7, fixture::sample_image(640, 480, 16, 5)),
                                 planar_picture(3, fixture::sample_image(640, 350, 16, 6)),
                                 picture_320x200(fixture::sample_image(320, 200, 256, 7), 1),
                             }));
    const auto result = reelview({"--hardware", "ega", "--png", "out", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 1);
    // Two refusals give the message twice, and the run still goes on past the first of them to the
    // picture that can be shown.
    EXPECT_EQ(result.out, OPENING + HARDWARE_MESSAGE + HARDWARE_MESSAGE);
    // The height tells which picture got the name: 350 lines belong to the second record, so
    // refused pictures use up no number.
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").height, 350);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "02.png"));
}

TEST(ReelviewProgram, AnExistingPngStopsTheRunUnlessForced) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({
                                 picture_320x200(fixture::sample_image(320, 200, 256, 8), 2),
                                 picture_320x200(fixture::sample_image(320, 200, 256, 9), 3),
                             }));
    std::filesystem::create_directory(folder.path() / "out");
    // Three bytes that are no PNG stand in the way of the second picture. They make it easy to
    // tell an untouched file from one written anew.
    folder.write("out/02.png", {1, 2, 3});
    const auto stopped = reelview({"--hardware", "vga", "--png", "out", "film.cap"}, folder);
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_EQ(stopped.err, "reelview: out/02.png: exists (give --force to overwrite it)\n");
    EXPECT_EQ(folder.read("out/02.png"), (Bytes{1, 2, 3}));
    // The first picture was written before the run met the file in its way, and it stays there
    // after the failure.
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);

    // By now 01.png exists as well, left by the stopped run, so this run has to overwrite both
    // files.
    const auto forced =
        reelview({"--hardware", "vga", "--png", "out", "--force", "film.cap"}, folder);
    EXPECT_EQ(forced.exit_code, 0);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "02.png").width, 320);
}

// A source read off an old disk: marked read-only, its name in Latin-1
// although the locale is UTF-8.
TEST(ReelviewProgram, ShowsAReadOnlySourceWhoseNameIsNotUtf8) {
    TempFolder folder;
    // The byte E9 followed by a full stop is no valid UTF-8 sequence, so any step that insists on
    // decoding the name would fail on it. The full stop also ends the hexadecimal escape.
    const std::string name = "caf\xE9.cap";
    folder.write(
        name, fixture::capture_file({picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    // This replaces all permission bits, so it has to come after the file is written.
    std::filesystem::permissions(folder.path() / name, std::filesystem::perms::owner_read);
    // The shared reelview() helper passes nothing but the folder; setting the locale takes options
    // of its own.
    fixture::ProcessOptions options{folder.path()};
    options.environment = {"LANG=C.UTF-8"};
    const auto result =
        fixture::run_program("reelview", {"--hardware", "vga", "--png", "out", name}, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, OPENING);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);
}

// Pictures of `mode` with 16 colours and no picture data: quick to show,
// and as many as a long capture holds.
Bytes empty_pictures(int count, std::uint16_t mode = 7) {
    // One record is built and copied count times end to end, which makes a valid capture because
    // records simply follow one another. A count of zero gives an empty one.
    const Bytes record = fixture::picture_record(0xC184, mode, 128);
    Bytes capture;
    for (int k = 0; k < count; ++k) {
        capture.insert(capture.end(), record.begin(), record.end());
    }
    return capture;
}

// Gives the bare names in byte order, sorted because a directory iterator promises no order. Names
// that start with a dot are included, so a temporary file left behind shows up in the callers'
// checks. A folder that does not exist makes the iterator throw.
std::vector<std::string> png_folder_listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Compares the peak memory of two runs that differ only in length. The long one shows 300 pictures
// more and may use 8,192 KB more, about 27 KB a picture; a leak of 80 KB a picture would add some
// 24,000 KB and fail.
TEST(ReelviewProgram, MemoryStaysFlatOverALongCapture) {
    TempFolder folder;
    folder.write("short.cap", empty_pictures(20, 1));
    folder.write("long.cap", empty_pictures(320, 1));
    fixture::ProcessOptions options{folder.path()};
    options.hang_seconds = 60;  // a sanitizer build takes its time
    // AddressSanitizer would keep freed memory aside and grow with every
    // picture for reasons of its own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set for the tests are kept, and the new one comes last so that it wins over
    // an earlier value. getenv gives null for an unset variable, which must not reach std::string.
    options.environment = {"ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                           ":quarantine_size_mb=0"};
    // Each worker thread keeps memory of its own, the same for a short run
    // as for a long one once every thread has had work; a fixed number of
    // them keeps what is measured to what the pictures leave.
    const auto short_run = fixture::run_program(
        "reelview", {"--hardware", "vga", "--jobs", "2", "--png", "short", "short.cap"}, options);
    const auto long_run = fixture::run_program(
        "reelview", {"--hardware", "vga", "--jobs", "2", "--png", "long", "long.cap"}, options);
    EXPECT_EQ(short_run.exit_code, 0);
    EXPECT_EQ(long_run.exit_code, 0);
    // Shows that the long run really wrote its 320 pictures; a run that gave up early would have a
    // low peak and prove nothing.
    EXPECT_EQ(png_folder_listing(folder.path() / "long").size(), 320U);
    // Each picture used to leave some 80 kilobytes behind.
    EXPECT_LT(long_run.peak_memory_kb, short_run.peak_memory_kb + 8 * 1024)
        << "20 pictures: " << short_run.peak_memory_kb
        << " KB, 320 pictures: " << long_run.peak_memory_kb << " KB";
}

TEST(ReelviewProgram, AFullDiskLeavesOnlyWholePngs) {
    // Declared before the disk, which lies inside it: destruction runs in reverse order, so the
    // disk goes first and its folder after it.
    TempFolder folder;
    // Two of these pictures fit, the third does not.
    const fixture::SmallDisk disk(folder.path() / "disk", 48);
    // Where the small disk cannot be set up the test is skipped with the reason and does not fail.
    if (!disk.skip_reason().empty()) {
        GTEST_SKIP() << disk.skip_reason();
    }
    // The capture lies outside the small disk and takes none of its space.
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 1), 1),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 2), 2),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 3), 3),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 4), 4)}));
    const auto result = reelview({"--hardware", "vga", "--png", "disk/out", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 1);
    const std::vector<std::string> written = png_folder_listing(folder.path() / "disk" / "out");
    // At least one PNG and fewer than four: the disk must have filled up part of the way through
    // for the checks below to say anything.
    ASSERT_FALSE(written.empty());
    ASSERT_LT(written.size(), 4U);
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fixture::read_png(folder.path() / "disk" / "out" / name).error, "");
    }
    char failed[16];
    // Numbers run on without gaps and the run stops at the first failure, so the file that failed
    // is the one after those written: with two on the disk, 03.png.
    std::snprintf(failed, sizeof failed, "%02zu.png", written.size() + 1);
    EXPECT_EQ(result.err,
              "reelview: disk/out/" + std::string(failed) + ": No space left on device\n");
}

// The other names of a file replaced keep what they hold.
TEST(ReelviewProgram, ForceReplacesAHardLinkNotTheFileLinked) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 2), 2)}));
    folder.write("precious.txt", {'k', 'e', 'e', 'p'});
    std::filesystem::create_directory(folder.path() / "out");
    // Both names now lead to the same file. Opening 01.png and writing into it would change
    // precious.txt too; the program has to put a new file under the name.
    std::filesystem::create_hard_link(folder.path() / "precious.txt",
                                      folder.path() / "out" / "01.png");
    const auto result = reelview({"--png", "out", "--force", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(folder.read("precious.txt"), (Bytes{'k', 'e', 'e', 'p'}));
    // The count was 2 after the link was made. Back at 1, it shows that out/01.png is now a file
    // of its own.
    EXPECT_EQ(std::filesystem::hard_link_count(folder.path() / "precious.txt"), 1U);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);
}

TEST(ReelviewProgram, ForceReplacesALinkNotTheFileItPointsTo) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    folder.write("precious.txt", {'k', 'e', 'e', 'p'});
    std::filesystem::create_directory(folder.path() / "out");
    // A relative target is resolved from the folder that holds the link, so this leads from out to
    // precious.txt beside it.
    std::filesystem::create_symlink("../precious.txt", folder.path() / "out" / "01.png");
    std::filesystem::create_symlink("../nowhere.txt", folder.path() / "out" / "02.png");
    const auto result =
        reelview({"--hardware", "vga", "--png", "out", "--force", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(folder.read("precious.txt"), (Bytes{'k', 'e', 'e', 'p'}));
    // is_symlink looks at the entry itself, whereas reading the PNG would follow a link; both
    // checks are needed to know that a real file took its place.
    EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "out" / "01.png"));
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "01.png").width, 320);
}

// Runs `script` with bash in the folder and gives what it printed.
std::string run_script(const TempFolder& folder, const std::string& script) {
    // The script goes into a file so that its own quotes need no escaping in the command line
    // below.
    folder.write("run.sh", Bytes(script.begin(), script.end()));
    const std::string command =
        "cd '" + folder.path().string() + "' && bash run.sh > script.out 2> script.err";
    // The status is that of the script's last command. The scripts here end with echo, so a
    // failing reelview does not fail this check and the caller judges the status the script
    // printed.
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    const Bytes out = folder.read("script.out");
    return {out.begin(), out.end()};
}

TEST(ReelviewProgram, StoppedByASignalItLeavesOnlyWholePngs) {
    // SIGRTMIN may be a value known only at run time, so this table is const and not constexpr.
    const std::pair<const char*, int> signals[] = {
        {"INT", SIGINT},   {"TERM", SIGTERM}, {"HUP", SIGHUP},    {"QUIT", SIGQUIT},
        {"ALRM", SIGALRM}, {"USR1", SIGUSR1}, {"USR2", SIGUSR2},  {"PROF", SIGPROF},
        {"XCPU", SIGXCPU}, {"PWR", SIGPWR},   {"RTMIN", SIGRTMIN}};
    for (const auto& [signal_name, signal_number] : signals) {
        SCOPED_TRACE(signal_name);
        TempFolder folder;
        // Long enough for the run to be still busy when the signal comes. With 3000 pictures the
        // names have four digits, hence the 0005.png the script waits for, for up to 500 times
        // 0.02 seconds.
        folder.write("film.cap", empty_pictures(3000));
        // Job control, so that the program in the background takes Ctrl-C.
        const std::string output = run_script(
            folder, "set -m\n" REEL_BIN_DIR
                    "/reelview --png out film.cap >/dev/null &\n"
                    "for i in $(seq 500); do [ -e out/0005.png ] && break; sleep 0.02; done\n"
                    "kill -" +
                        std::string(signal_name) + " $!\nwait $!\necho \"status $?\"\n");
        // The shell reports a program ended by signal n as 128 + n, so SIGTERM, number 15, gives
        // 143.
        EXPECT_EQ(output, "status " + std::to_string(128 + signal_number) + "\n");
        const std::vector<std::string> written = png_folder_listing(folder.path() / "out");
        EXPECT_GE(written.size(), 5U);
        // Fewer files than pictures shows that the signal cut the run short and did not arrive
        // after its end.
        EXPECT_LT(written.size(), 3000U);
        for (const std::string& name : written) {
            SCOPED_TRACE(name);
            EXPECT_NE(name.front(), '.');  // no temporary file left behind
            EXPECT_EQ(fixture::read_png(folder.path() / "out" / name).error, "");
        }
    }
}

// Past a file-size limit the PNG cannot be written, as on a full disk: the
// message names it, and nothing cut short or temporary stays behind.
TEST(ReelviewProgram, AFileSizeLimitStopsItWithAMessage) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    // The limit is set inside the script's own bash, so it binds reelview but not the test
    // program. It also covers err.txt, which stays far below it.
    const std::string output =
        run_script(folder, "ulimit -f 1\n" REEL_BIN_DIR
                           "/reelview --png out film.cap >/dev/null 2>err.txt\n"
                           "echo \"status $?\"\n");
    // 153 is 128 + 25, the number of SIGXFSZ on Linux. That signal ends a process by default; a
    // write fails with "File too large" instead only if the program ignores or handles it.
    EXPECT_NE(output, "status 153\n") << "ended by SIGXFSZ";
    const Bytes err = folder.read("err.txt");
    EXPECT_EQ(std::string(err.begin(), err.end()), "reelview: out/01.png: File too large\n");
    // The folder itself was made and remains, empty; a missing one would make the listing throw.
    EXPECT_EQ(png_folder_listing(folder.path() / "out"), std::vector<std::string>{});
}

// A name with control characters in it is quoted as the shell would quote
// it, in the messages and in the text chunk of each PNG; the chunks hold
// no control character.
TEST(ReelviewProgram, NamesWithControlCharactersAreQuoted) {
    const std::string capture = "ctl\x01\x1B[31m.cap";
    // Three quoted pieces side by side, which the shell reads as one word: the plain start, the
    // control bytes in octal inside $'...', and the plain rest. Hexadecimal 01 and 1B become 001
    // and 033.
    const std::string quoted = "'ctl'$'\\001\\033''[31m.cap'";
    TempFolder folder;
    folder.write(capture, fixture::capture_file(
                              {picture_320x200(fixture::sample_image(320, 200, 256, 8), 2)}));
    ASSERT_EQ(reelview({"--png", "out", capture}, folder).exit_code, 0);
    const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / "01.png");
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.text("Capture file"), quoted);
    // pngcheck is an extra check, made only where the tool is installed.
    if (std::system("command -v pngcheck >/dev/null") == 0) {
        const std::string command =
            "pngcheck -t '" + (folder.path() / "out" / "01.png").string() + "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << "pngcheck finds fault with the chunks";
    }
    // A second run finds 01.png there and says so.
    ASSERT_EQ(reelview({"--png", "ctl\x1B", capture}, folder).exit_code, 0);
    const auto again = reelview({"--png", "ctl\x1B", capture}, folder);
    EXPECT_EQ(again.err,
              "reelview: 'ctl'$'\\033''/01.png': exists (give --force to overwrite it)\n");
    // The second name differs from the first only in case and no such file was written, so the
    // clash has to be found from the names alone. With several captures each gets a folder named
    // after it in lower case, without the extension.
    const auto both = reelview({"--png", "out", capture, "CTL\x01\x1B[31m.CAP"}, folder);
    EXPECT_EQ(both.err, "reelview: " + quoted +
                            " and 'CTL'$'\\001\\033''[31m.CAP' would both put their pictures in "
                            "'out/ctl'$'\\001\\033''[31m'\n");
}

TEST(ReelviewProgram, EachPngTellsWhereItsPictureComesFrom) {
    // The first two records are kept in variables because the size of the first is the offset
    // expected for the second.
    const Bytes first = planar_picture(1, fixture::sample_image(640, 200, 16, 1));
    const Bytes second = planar_picture(3, fixture::sample_image(640, 350, 16, 2));
    TempFolder folder;
    folder.write("film.cap",
                 fixture::capture_file(
                     {first, second, picture_320x200(fixture::sample_image(320, 200, 256, 4), 9)}));
    const auto result = reelview({"--hardware", "vga", "--png", "out", "film.cap"}, folder);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const fixture::PngPicture png = fixture::read_png(folder.path() / "out" / "02.png");
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.text("Software"), "reelview " REEL_VERSION);
    EXPECT_EQ(png.text("Capture file"), "film.cap");
    EXPECT_EQ(png.text("Picture"), "2 of 3");
    // The second record starts right where the first ends, counted from the start of the capture.
    EXPECT_EQ(png.text("Record offset"), std::to_string(first.size()));
    EXPECT_EQ(png.text("Hardware"), "vga (simulated PC)");
    EXPECT_EQ(png.text("Picture mode"), "640x350 16 colours");
    // Sixteen colours fit in 4 bits a pixel; the 256-colour picture below needs 8.
    EXPECT_EQ(png.bit_depth, 4);
    EXPECT_EQ(fixture::read_png(folder.path() / "out" / "03.png").bit_depth, 8);
}

TEST(ReelviewProgram, PngNamesSortInPictureOrderPastNinetyNine) {
    struct CountCase {
        int pictures;
        std::string first;
        std::string last;
    };
    // The two sides of the step: 99 pictures still do with two digits, while 100 give three digits
    // to all names, the first included.
    const CountCase cases[] = {{99, "01.png", "99.png"}, {100, "001.png", "100.png"}};
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.pictures);
        TempFolder folder;
        folder.write("film.cap", empty_pictures(c.pictures));
        const auto result = reelview({"--png", "out", "film.cap"}, folder);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        std::vector<std::string> names = png_folder_listing(folder.path() / "out");
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), static_cast<std::size_t>(c.pictures));
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
        for (const std::string& name : names) {
            // Names of equal length sort by number. Were the digits not padded to the longest,
            // 100.png would come before 11.png.
            EXPECT_EQ(name.size(), c.last.size()) << name;
        }
    }
}

TEST(ReelviewProgram, SquarePixelsOnlyWhenAsked) {
    const Image image = fixture::sample_image(640, 350, 16, 7);
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({planar_picture(3, image)}));
    ASSERT_EQ(reelview({"--png", "native", "film.cap"}, folder).exit_code, 0);
    ASSERT_EQ(reelview({"--png", "square", "--square-pixels", "film.cap"}, folder).exit_code, 0);
    const fixture::PngPicture native = fixture::read_png(folder.path() / "native" / "01.png");
    const fixture::PngPicture square = fixture::read_png(folder.path() / "square" / "01.png");
    EXPECT_EQ(native.height, 350);
    EXPECT_TRUE(native.pixels == image.pixels);
    EXPECT_EQ(square.width, 640);
    EXPECT_EQ(square.height, 480);
    // Stretching 350 lines to 480 must not bring in new colours; the palette stays as it was.
    EXPECT_EQ(square.palette, native.palette);
    // Equal density both ways is how the PNG says that its pixels are square.
    EXPECT_EQ(square.pixels_per_unit_x, square.pixels_per_unit_y);
    // The first and the last line stay where they were.
    EXPECT_TRUE(
        std::equal(square.pixels.begin(), square.pixels.begin() + 640, native.pixels.begin()));
    EXPECT_TRUE(
        std::equal(square.pixels.end() - 640, square.pixels.end(), native.pixels.end() - 640));
}

TEST(ReelviewProgram, WorkerThreadsWriteTheSameBytesAsOne) {
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file(
                                 {planar_picture(1, fixture::sample_image(640, 200, 16, 1)),
                                  planar_picture(3, fixture::sample_image(640, 350, 16, 2)),
                                  planar_picture(7, fixture::sample_image(640, 480, 16, 3)),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 4), 5),
                                  planar_picture(3, fixture::sample_image(640, 350, 16, 6)),
                                  picture_320x200(fixture::sample_image(320, 200, 256, 7), 8),
                                  planar_picture(7, fixture::sample_image(640, 480, 16, 9)),
                                  planar_picture(1, fixture::sample_image(640, 200, 16, 10))}));
    // An empty string stands for no option at all. Both passes write to the same two folders,
    // which is why the runs below pass --force.
    for (const char* shape : {"", "--square-pixels"}) {
        SCOPED_TRACE(shape);
        std::vector<std::string> common{"--hardware", "vga", "film.cap"};
        // An empty string must not be added, as it would reach the program as an argument of its
        // own.
        if (*shape != '\0') {
            common.emplace_back(shape);
        }
        const auto run = [&](const std::string& folder_name, const std::string& jobs) {
            std::vector<std::string> arguments = common;
            arguments.insert(arguments.end(), {"--png", folder_name, "--force", "--jobs", jobs});
            return reelview(arguments, folder);
        };
        ASSERT_EQ(run("one", "1").exit_code, 0);
        ASSERT_EQ(run("eight", "8").exit_code, 0);
        const std::vector<std::string> names = png_folder_listing(folder.path() / "one");
        ASSERT_EQ(names.size(), 8U);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Whole files are compared, so the compressed data and the text chunks must match too,
            // not just the pixels.
            EXPECT_EQ(folder.read("eight/" + name), folder.read("one/" + name));
        }
        // The loop goes by the names in "one" and would miss a surplus file in "eight"; the count
        // catches it.
        EXPECT_EQ(png_folder_listing(folder.path() / "eight").size(), 8U);
    }
}

TEST(ReelviewProgram, WithWorkerThreadsTheRunStillStopsAtTheFirstFileItCannotWrite) {
    TempFolder folder;
    folder.write("film.cap", empty_pictures(40));
    std::filesystem::create_directory(folder.path() / "out");
    // The fifth of 40 pictures is blocked. With 8 jobs, later pictures may be finished before the
    // failure is noticed, yet none of them may leave a file.
    folder.write("out/05.png", {1, 2, 3});
    const auto result = reelview({"--png", "out", "--jobs", "8", "film.cap"}, folder);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "reelview: out/05.png: exists (give --force to overwrite it)\n");
    std::vector<std::string> names = png_folder_listing(folder.path() / "out");
    std::sort(names.begin(), names.end());
    // Four PNGs written ahead of the failure and the file that was in the way, with nothing from
    // 06.png on.
    EXPECT_EQ(names, (std::vector<std::string>{"01.png", "02.png", "03.png", "04.png", "05.png"}));
}

}  // namespace
