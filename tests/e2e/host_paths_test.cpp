// The names Linux users have and the sources they pipe in: each argument one
// whole path at any length, the folder typed the folder written, standard
// input, pipes and FIFOs read to their end, and an exit status that says how
// the run ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "tests/support/host_process.hpp"

#ifndef REEL_BIN_DIR
#error "REEL_BIN_DIR names the folder of the built programs"
#endif

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::ProcessOptions;
using fixture::TempFolder;

const std::string IMGKIND_OPENING =
    "\rVistaloom Live! Get Picture Type Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";
const std::string REELSNIP_OPENING =
    "\rVistaloom Live! Break .CAP File Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";
const std::string ERROR_BANNER = "********************* ERROR *********************\r\n";
const std::string CANNOT_READ = ERROR_BANNER + "Cannot read from source file.\r\n\n";

// Records larger than the bytes a stream keeps behind it, so that a pipe
// is read past them while a record is copied.
const Bytes FIRST = fixture::picture_record(0xC184, 3, 5000, 1);
const Bytes SECOND = fixture::picture_record(0xC186, 0, 150000, 2);
const Bytes THIRD = fixture::picture_record(0xC185, 0, 70000, 3);
const Bytes FILM = fixture::capture_file({FIRST, SECOND, THIRD});
const std::string REPORT =
    "Picture is in Vistaloom Live! format: 640x350 16 color mode.\r\n"
    "Picture is in Vistaloom Live! format: 640x480 256 color mode.\r\n"
    "Picture is in Vistaloom Live! format: 320x200 256 color mode.\r\n";

std::string saved_in(const std::string& name) {
    return "Pictures will be saved in:\r\n" + name +
           "\r\nwhere 01 represents picture position in the CAP file.\r\nContinue? (y/n) y\r\n\n";
}

std::string saving(int picture, const std::string& name) {
    return "\r\nSaving Picture  " + std::to_string(picture) + "\r\n" + name + "\r\n";
}

// What the split of FILM prints with output names `stem`01.PIC ...
std::string split_of_film(const std::string& shown_stem) {
    return REELSNIP_OPENING + saved_in(shown_stem + "01.PIC") + saving(1, shown_stem + "01.PIC") +
           saving(2, shown_stem + "02.PIC") + saving(3, shown_stem + "03.PIC");
}

// The files of a split of FILM into `folder`, in order.
void expect_split_files(const TempFolder& folder, const std::string& prefix) {
    EXPECT_EQ(folder.read(prefix + "01.PIC"), FIRST);
    EXPECT_EQ(folder.read(prefix + "02.PIC"), SECOND);
    EXPECT_EQ(folder.read(prefix + "03.PIC"), THIRD);
}

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

fixture::ProcessResult run_in(const TempFolder& folder, const std::string& program,
                              const std::vector<std::string>& arguments,
                              const std::string& input = {}) {
    ProcessOptions options{folder.path()};
    options.standard_input = input;
    options.environment = {"LANG=C.UTF-8"};
    return fixture::run_program(program, arguments, options);
}

struct ShellResult {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs `script` with bash in the folder, the built programs on its path,
// and gives what it printed and its exit status; `timeout` ends a hung
// program with status 124.
ShellResult run_shell(const TempFolder& folder, const std::string& script) {
    folder.write("run.sh", Bytes(script.begin(), script.end()));
    const std::string command =
        "cd '" + folder.path().string() +
        "' && PATH='" REEL_BIN_DIR
        "':\"$PATH\" LANG=C.UTF-8 timeout 20 bash run.sh > run.out 2> run.err";
    const int status = std::system(command.c_str());
    const Bytes out = folder.read("run.out");
    const Bytes err = folder.read("run.err");
    return {{out.begin(), out.end()}, {err.begin(), err.end()}, WEXITSTATUS(status)};
}

TEST(HostPaths, EachArgumentIsOneWholeName) {
    TempFolder folder;
    folder.write("My Holiday Film.CAP", FILM);
    folder.write("My", fixture::bmp_header(640, 480, 4));  // what the DOS reading would take
    fs::create_directory(folder.path() / "my pics");

    const auto report = run_in(folder, "imgkind", {"My Holiday Film.CAP"});
    EXPECT_EQ(report.out, IMGKIND_OPENING + REPORT);
    EXPECT_EQ(report.exit_code, 0);

    const auto split = run_in(folder, "reelsnip", {"My Holiday Film.CAP", "my pics/hol"}, "y");
    EXPECT_EQ(split.out, split_of_film("HOL"));
    EXPECT_EQ(split.exit_code, 0);
    expect_split_files(folder, "my pics/HOL");
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"My", "My Holiday Film.CAP", "my pics"}));

    // A blank in the output file's own name is no DOS name.
    const auto blank = run_in(folder, "reelsnip", {"My Holiday Film.CAP", "my pics/a b"}, "y");
    EXPECT_EQ(blank.out, REELSNIP_OPENING + ERROR_BANNER +
                             "Target drive/path/filename is not in DOS format.\r\n\n");
    EXPECT_EQ(blank.exit_code, 1);
}

TEST(HostPaths, NamesOfAnyLengthAndInAnyScript) {
    TempFolder folder;
    fs::path deep;
    for (int level = 0; level < 6; ++level) {
        deep /= "folder-of-level-" + std::to_string(level);
    }
    fs::create_directories(folder.path() / deep);
    const std::string source = (deep / "film.cap").string();
    ASSERT_GT(source.size(), 100U);
    folder.write(source, FILM);
    EXPECT_EQ(run_in(folder, "imgkind", {source}).out, IMGKIND_OPENING + REPORT);
    const std::string absolute = (folder.path() / source).string();
    EXPECT_EQ(run_in(folder, "imgkind", {absolute}).out, IMGKIND_OPENING + REPORT);

    const auto split = run_in(folder, "reelsnip", {absolute, (deep / "x").string()}, "y");
    EXPECT_EQ(split.out, split_of_film("X"));
    expect_split_files(folder, (deep / "X").string());

    // Names that code page 850 cannot spell.
    folder.write("\xE5\x86\x99\xE7\x9C\x9F.cap", FILM);
    fs::create_directory(folder.path() / "\xE5\x86\x99\xE7\x9C\x9F");
    EXPECT_EQ(run_in(folder, "imgkind", {"\xE5\x86\x99\xE7\x9C\x9F.cap"}).out,
              IMGKIND_OPENING + REPORT);
    const auto script = run_in(folder, "reelsnip",
                               {"\xE5\x86\x99\xE7\x9C\x9F.cap", "\xE5\x86\x99\xE7\x9C\x9F/x"}, "y");
    EXPECT_EQ(script.out, split_of_film("X"));
    expect_split_files(folder, "\xE5\x86\x99\xE7\x9C\x9F/X");
}

// Where the DOS reading of the target's folder and the folder as typed
// differ, the folder typed holds the files; where they agree, or only the
// DOS reading finds one, the run is the DOS program's.
TEST(HostPaths, TheFolderTypedIsTheFolderWritten) {
    struct FolderCase {
        const char* target;
        std::vector<std::string> folders;
        std::string shown_stem;  // in "Pictures will be saved in:" and "Saving Picture"
        std::string written;     // the folder that gets the files
    };
    const FolderCase cases[] = {
        {"\xC3\xA9t\xC3\xA9/v", {"\xC3\xA9t\xC3\xA9", "ete"}, "V", "\xC3\xA9t\xC3\xA9"},
        {"\xC3\xA9t\xC3\xA9/v", {"\xC3\xA9t\xC3\xA9"}, "V", "\xC3\xA9t\xC3\xA9"},
        {"pics/v", {"pics", "PICS"}, "V", "pics"},
        {"holiday.photos/v", {"holiday.photos"}, "V", "holiday.photos"},
        {"pics/v", {"PICS"}, "PICS\\V", "PICS"},
        {"pics\\v", {"pics"}, "PICS\\V", "pics"},
        {"PICS/v", {"pics"}, "PICS\\V", "pics"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.target);
        TempFolder folder;
        folder.write("film.cap", FILM);
        for (const std::string& name : c.folders) {
            fs::create_directory(folder.path() / name);
        }
        const auto split = run_in(folder, "reelsnip", {"film.cap", c.target}, "y");
        EXPECT_EQ(split.out, split_of_film(c.shown_stem));
        EXPECT_EQ(split.exit_code, 0);
        expect_split_files(folder, c.written + "/V");
        for (const std::string& name : c.folders) {
            if (name != c.written) {
                EXPECT_TRUE(fs::is_empty(folder.path() / name)) << name;
            }
        }
    }
}

TEST(HostPaths, StandardInputAndPipesAreReadToTheirEnd) {
    TempFolder folder;
    folder.write("film.cap", FILM);
    const std::string film(FILM.begin(), FILM.end());

    // "-" and /dev/stdin, both forms of imgkind.
    for (const std::string& name : {std::string("-"), std::string("/dev/stdin")}) {
        SCOPED_TRACE(name);
        const auto piped = run_in(folder, "imgkind", {name}, film);
        EXPECT_EQ(piped.out, IMGKIND_OPENING + REPORT);
        EXPECT_EQ(piped.exit_code, 0);
        const auto json = run_in(folder, "imgkind", {"--json", name}, film);
        const auto from_disk = run_in(folder, "imgkind", {"--json", "film.cap"});
        const std::string disk_object = from_disk.out.substr(from_disk.out.find(",\"format\""));
        std::string expected = "{\"file\":\"" + name + "\"";
        expected += disk_object;
        // A pipe has no time of change of its own; the rest is the file's.
        const std::string time_key = "\"modified\":";
        const std::size_t time = expected.find(time_key + "\"");
        ASSERT_NE(time, std::string::npos);
        const std::size_t value = time + time_key.size();
        expected.replace(value, expected.find('"', value + 1) + 1 - value, "null");
        EXPECT_EQ(json.out, expected);
        EXPECT_NE(disk_object.find("\"offset\":155000"), std::string::npos);
    }

    // A pipe as the split's source: every record, the same files as from
    // the file on disk.
    const ShellResult piped = run_shell(folder, "printf y | reelsnip <(cat film.cap) x");
    EXPECT_EQ(piped.out, split_of_film("X"));
    EXPECT_EQ(piped.status, 0);
    expect_split_files(folder, "X");

    // For reelsnip, "-" is a file of that name, as it was.
    folder.write("-", FILM);
    const auto dash = run_in(folder, "reelsnip", {"-", "dash"}, "y");
    EXPECT_EQ(dash.out, split_of_film("DASH"));
    expect_split_files(folder, "DASH");
}

TEST(HostPaths, AFifoWithoutAWriterReadsAsAnEmptySource) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    folder.write("film.cap", FILM);

    const ShellResult alone = run_shell(folder, "imgkind fifo; echo \"exit $?\"");
    EXPECT_EQ(alone.out, IMGKIND_OPENING + CANNOT_READ + "exit 1\n");
    const ShellResult split = run_shell(folder, "printf y | reelsnip fifo x; echo \"exit $?\"");
    EXPECT_EQ(split.out, REELSNIP_OPENING + saved_in("X01.PIC") + CANNOT_READ + "exit 1\n");
    const ShellResult every = run_shell(folder, "imgkind --json *; echo \"exit $?\"");
    EXPECT_NE(every.out.find("{\"file\":\"fifo\",\"error\""), std::string::npos) << every.out;
    EXPECT_NE(every.out.find("\"file\":\"film.cap\",\"format\":\"capture\""), std::string::npos);
    EXPECT_TRUE(every.out.ends_with("exit 1\n")) << every.out;

    // With a writer it is read like a pipe. The shell holds a writer from
    // before the program opens the FIFO until the capture is in.
    const ShellResult written = run_shell(
        folder,
        "exec 3<>fifo; imgkind fifo 3>&- & reader=$!; cat film.cap >&3; exec 3>&-; wait $reader");
    EXPECT_EQ(written.out, IMGKIND_OPENING + REPORT);
    EXPECT_EQ(written.status, 0);
}

TEST(HostPaths, TheExitStatusTellsHowTheRunEnded) {
    struct StatusCase {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        std::string input;
        int exit_code;
    };
    const StatusCase cases[] = {
        {"report given", "imgkind", {"film.cap"}, "", 0},
        {"several files, one missing", "imgkind", {"film.cap", "none.cap"}, "", 1},
        {"split done", "reelsnip", {"film.cap", "x"}, "y", 0},
        {"split stopped by the answer", "reelsnip", {"film.cap", "x"}, "n", 0},
        {"split stopped by Escape", "reelsnip", {"film.cap", "x"}, "\x1B", 0},
        {"no capture file", "reelsnip", {"photo.bmp", "x"}, "y", 1},
        {"usage", "reelsnip", {"film.cap"}, "", 2},
        {"records left unsaved", "reelsnip", {"many.cap", "m"}, "y", 1},
    };
    TempFolder folder;
    folder.write("film.cap", FILM);
    folder.write("photo.bmp", fixture::bmp_header(640, 480, 4));
    Bytes many;
    for (int record = 0; record < 100; ++record) {
        const Bytes one =
            fixture::picture_record(0xC184, 3, 200, static_cast<std::uint8_t>(record));
        many.insert(many.end(), one.begin(), one.end());
    }
    folder.write("many.cap", many);
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_in(folder, c.program, c.arguments, c.input).exit_code, c.exit_code);
    }
}

}  // namespace
