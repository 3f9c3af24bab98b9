// reelview's command line: its mistakes explained, and a window asked for where none can open.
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
#include "tests/e2e/reelview_pictures.hpp"
#include "tests/support/host_process.hpp"

namespace {

using namespace reelview_e2e;

// Each case compares the exit code and both output streams exactly. Mistakes in the command line
// itself give status 2 with the reason on standard error; a capture that cannot be found gives
// status 1 with the opening and error text on standard output and only a beep on standard error.
TEST(ReelviewProgram, CommandLineMistakesAreExplained) {
    TempFolder folder;
    struct LineCase {
        std::vector<std::string> arguments;
        int exit_code;
        std::string out;
        std::string err;
    };
    // This test writes no film.cap, so the cases that name it also check the order of work: had
    // the program looked for the capture first, they would end like the missing.cap case, with
    // status 1.
    const LineCase cases[] = {
        {{"--bogus", "film.cap"},
         2,
         "",
         "reelview: unknown option '--bogus'\nTry 'reelview --help'.\n"},
        {{"--hardware", "amiga", "film.cap"},
         2,
         "",
         "reelview: unknown hardware 'amiga' (choose vga, ega, ati, genoa, hires, cga)\n"
         "Try 'reelview --help'.\n"},
        {{"--png"}, 2, "", "reelview: option --png needs a value\nTry 'reelview --help'.\n"},
        // Each mistake one line before anything else, naming the option or
        // the file and why.
        {{"--png", "out"}, 2, "", "reelview: no capture file given\nTry 'reelview --help'.\n"},
        {{"--hardware", "vga"}, 2, "", "reelview: no capture file given\nTry 'reelview --help'.\n"},
        {{"--png", "", "film.cap"}, 2, "", "reelview: --png '': an empty name names no folder\n"},
        {{"--png", "out2", "film.cap"},
         2,
         "",
         "reelview: out2: a link to nowhere, which does not exist\n"},
        {{"--h", "film.cap"},
         2,
         "",
         "reelview: option '--h' is ambiguous: --hardware or --help\nTry 'reelview --help'.\n"},
        {{"--png", "out", "missing.cap"},
         1,
         OPENING + "********************* ERROR *********************\r\n"
                   "Cannot find the source file.\r\n\n",
         "\a"},
    };
    // Made before the loop because the out2 case needs the name to be present while its target is
    // not.
    std::filesystem::create_symlink("nowhere", folder.path() / "out2");
    for (const LineCase& c : cases) {
        // The first and last words label a failure, so a case needs at least one argument.
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const auto result = reelview(c.arguments, folder);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // Nothing was written, so no folder was made.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
    const auto help = reelview({"--help"}, folder);
    EXPECT_EQ(help.exit_code, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check and the rest of the help may change freely.
    EXPECT_EQ(help.out.rfind("Usage: reelview [--hardware NAME] [--png DIR [--force]]", 0), 0U);
}

TEST(ReelviewProgram, WithoutADisplayItSaysSoAtOnce) {
    struct DisplayCase {
        // An entry with '=' gives a variable a value; a bare name stands for one that is to be
        // unset, as the first case's message shows.
        std::vector<std::string> environment;
        // Joined straight after the opening bracket of the message, so it need only be the
        // beginning of the bracketed text.
        std::string reason;
    };
    const DisplayCase cases[] = {
        // SDL would fall back to its invisible driver and wait for ever.
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"DISPLAY=:7777", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "no display answers at :7777"},
        // A driver asked for by name that cannot start.
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}, ""},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.environment.front());
        TempFolder folder;
        // A well-formed capture with one picture, so that status 1 cannot come from a missing
        // source file.
        folder.write(
            "film.cap",
            fixture::capture_file({picture_320x200(fixture::sample_image(320, 200, 256, 1), 1)}));
        fixture::ProcessOptions options{folder.path()};
        // This replaces the whole list, so the sanitizer setting has to be appended after it.
        options.environment = c.environment;
        // The display libraries SDL tries keep allocations until the process
        // ends, which a sanitizer build would report as leaks.
        options.environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        const auto result = fixture::run_program("reelview", {"film.cap"}, options);
        EXPECT_EQ(result.exit_code, 1);
        // Not even the opening is printed, unlike the run with a missing capture.
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("reelview: cannot open a window (" + c.reason), std::string::npos)
            << result.err;
        // The leading line break pins the hint to the start of its own line, after the reason.
        EXPECT_NE(result.err.find("\nWith no display, write the pictures as PNG files: "
                                  "reelview --png DIR film.cap\n"),
                  std::string::npos)
            << result.err;
    }
}

}  // namespace
