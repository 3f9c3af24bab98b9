// The programs on a host that misbehaves under them: standard input or
// output closed, output read no further, a source that shrinks or vanishes
// while the split waits at its prompt, an output folder taken away or made
// read-only. Each
// ends as a Unix tool does, without a hang or a core dump, and what was
// written stays whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures/fixtures.hpp"
#include "tests/support/host_process.hpp"

namespace {

using fixture::Bytes;
using fixture::TempFolder;

const Bytes FIRST = fixture::picture_record(0xC184, 3, 5000, 1);
const Bytes SECOND = fixture::picture_record(0xC186, 0, 70000, 2);
const Bytes FILM = fixture::capture_file({FIRST, SECOND});
const std::string ERROR_BANNER = "********************* ERROR *********************\r\n";

Bytes first_bytes(const Bytes& bytes, std::size_t count) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(HostFaults, ClosedStandardStreamsEndTheRunCleanly) {
    struct StreamCase {
        const char* what;
        const char* program;
        std::vector<std::string> arguments;
        bool close_input;
        bool close_output;
        std::string input;
        bool split_done;
    };
    const StreamCase cases[] = {
        {"reelsnip, input closed: the prompt reads Escape",
         "reelsnip",
         {"film.cap", "snip"},
         true,
         false,
         "",
         false},
        {"reelsnip, output closed: the split still happens",
         "reelsnip",
         {"film.cap", "snip"},
         false,
         true,
         "y",
         true},
        {"imgkind, output closed", "imgkind", {"film.cap"}, false, true, "", false},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("film.cap", FILM);
        fixture::ProcessOptions options{folder.path()};
        options.close_input = c.close_input;
        options.close_output = c.close_output;
        options.standard_input = c.input;
        const auto result = fixture::run_program(c.program, c.arguments, options);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(std::filesystem::exists(folder.path() / "SNIP01.PIC"), c.split_done);
        if (c.split_done) {
            EXPECT_EQ(folder.read("SNIP01.PIC"), FIRST);
            EXPECT_EQ(folder.read("SNIP02.PIC"), SECOND);
        }
        EXPECT_EQ(folder.read("film.cap"), FILM);
    }
}

// Started without standard error (`2>&-`), and without standard output as
// well, the program's next file must not become descriptor 2: the beep of
// a record cut short would land in that file.
TEST(HostFaults, ClosedStandardErrorTakesNoBeepIntoAFile) {
    const Bytes cut = first_bytes(SECOND, 20000);
    for (const bool output_closed : {false, true}) {
        SCOPED_TRACE(output_closed ? "2>&- >&-" : "2>&-");
        TempFolder folder;
        folder.write("trunc.cap", fixture::concat({FIRST, cut}));
        std::filesystem::create_directory(folder.path() / "sn");
        fixture::ProcessOptions options{folder.path()};
        options.close_error = true;
        options.close_output = output_closed;
        options.standard_input = "y";
        const auto result = fixture::run_program("reelsnip", {"trunc.cap", "sn/x"}, options);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(folder.read("sn/X01.PIC"), FIRST);
        const Bytes second = folder.read("sn/X02.PIC");
        EXPECT_LE(second.size(), cut.size());
        EXPECT_EQ(second, first_bytes(cut, std::min(second.size(), cut.size())));
        EXPECT_EQ(folder.read("trunc.cap"), fixture::concat({FIRST, cut}));
    }
}

// Runs `script` with bash in the folder; gives what it prints on standard
// output.
std::string run_script(const TempFolder& folder, const std::string& script) {
    folder.write("run.sh", Bytes(script.begin(), script.end()));
    const std::string command =
        "cd '" + folder.path().string() + "' && bash run.sh > script.out 2> script.err";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << script;
    const Bytes out = folder.read("script.out");
    return {out.begin(), out.end()};
}

// The split waits for its answer at the prompt; what the script does before
// it sends "y" happens after the source was tested and the name checked.
TEST(HostFaults, ChangesWhileTheSplitWaitsAtItsPrompt) {
    struct ChangeCase {
        const char* what;
        std::string change;
        std::string message;
        std::size_t first_kept;
        std::size_t second_kept;
    };
    const ChangeCase cases[] = {
        {"the source shrinks", "truncate -s 6000 film.cap",
         ERROR_BANNER + "Incomplete picture detected in source file.\r\n\n", 5000, 0},
        {"the source vanishes", "rm film.cap", ERROR_BANNER + "Cannot find the source file.\r\n\n",
         0, 0},
        {"the output folder is taken away", "rm -r out",
         ERROR_BANNER + "Cannot access target drive/path.\r\n\n", 0, 0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("film.cap", FILM);
        std::filesystem::create_directory(folder.path() / "out");
        const std::string output =
            run_script(folder, "(sleep 0.3; " + c.change +
                                   "; printf y) | " REEL_BIN_DIR
                                   "/reelsnip film.cap out/snip\necho \"exit $?\"\n");
        EXPECT_TRUE(ends_with(output, c.message + "exit 1\n")) << output;
        const auto kept = [&](const char* name) -> std::size_t {
            const auto path = folder.path() / "out" / name;
            return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
        };
        EXPECT_EQ(kept("SNIP01.PIC"), c.first_kept);
        EXPECT_EQ(kept("SNIP02.PIC"), c.second_kept);
        if (c.first_kept > 0) {
            EXPECT_EQ(folder.read("out/SNIP01.PIC"), FIRST);
            EXPECT_EQ(folder.read("out/SNIP02.PIC"), first_bytes(SECOND, c.second_kept));
        }
    }
}

// The output folder turns read-only while the split waits to overwrite the
// second file: that file, which exists, is still written, the third cannot
// be made. Root writes into read-only folders, so as root the program runs
// as nobody, from a copy in the folder, which nobody can reach.
TEST(HostFaults, OutputFolderTurningReadOnlyStopsTheSplitAfterWholeFiles) {
    const Bytes third = fixture::picture_record(0xC185, 0, 3000, 3);
    TempFolder folder;
    folder.write("film.cap", fixture::capture_file({FIRST, SECOND, third}));
    namespace fs = std::filesystem;
    fs::create_directory(folder.path() / "out");
    folder.write("out/SNIP02.PIC", Bytes{'x'});
    fs::copy_file(REEL_BIN_DIR "/reelsnip", folder.path() / "reelsnip");
    for (const fs::path& path : {folder.path(), folder.path() / "out"}) {
        fs::permissions(path, fs::perms::all);
    }
    fs::permissions(folder.path() / "out" / "SNIP02.PIC",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 "
                                                 "--clear-groups "
                                               : "";
    const std::string output =
        run_script(folder, "(printf y; sleep 0.3; chmod a-w out; printf y) | " + as_user +
                               "./reelsnip film.cap out/snip\necho \"exit $?\"\n");
    EXPECT_TRUE(
        ends_with(output, "Overwrite? (y/n) y\r\n\r\nSaving Picture  3\r\nOUT\\SNIP03.PIC\r\n" +
                              ERROR_BANNER + "Cannot access target drive/path.\r\n\nexit 1\n"))
        << output;
    EXPECT_EQ(folder.read("out/SNIP01.PIC"), FIRST);
    EXPECT_EQ(folder.read("out/SNIP02.PIC"), SECOND);
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "SNIP03.PIC"));
    fs::permissions(folder.path() / "out", fs::perms::owner_all);  // so the folder can go
}

// A reader that stops early: the split goes on without it, and its files
// are whole.
TEST(HostFaults, OutputReadNoFurtherEndsTheProgramAfterWholeFiles) {
    TempFolder folder;
    folder.write("film.cap", FILM);
    const std::string output =
        run_script(folder, "printf y | " REEL_BIN_DIR
                           "/reelsnip film.cap snip | head -c 40 >/dev/null\n"
                           "echo \"status ${PIPESTATUS[1]}\"\n");
    const bool by_pipe_signal = output.find("status 141") != std::string::npos;
    const bool clean = output.find("status 0") != std::string::npos;
    EXPECT_TRUE(by_pipe_signal || clean) << output;
    EXPECT_EQ(folder.read("SNIP01.PIC"), FIRST);
    EXPECT_EQ(folder.read("SNIP02.PIC"), SECOND);
    EXPECT_EQ(folder.read("film.cap"), FILM);
}

}  // namespace
