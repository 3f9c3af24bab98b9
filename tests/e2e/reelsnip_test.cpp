#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "tests/support/host_process.hpp"
#include "tests/support/small_disk.hpp"

#ifndef REEL_BIN_DIR
#error "REEL_BIN_DIR names the folder of the built programs"
#endif

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::ProcessOptions;
using fixture::TempFolder;

const std::string OPENING =
    "\rVistaloom Live! Break .CAP File Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";
const std::string ERROR_BANNER = "********************* ERROR *********************\r\n";
const std::string NOT_DOS = ERROR_BANNER + "Target drive/path/filename is not in DOS format.\r\n\n";
const std::string NO_ACCESS = ERROR_BANNER + "Cannot access target drive/path.\r\n\n";
const std::string OVERWRITE = "Target file exists already. Overwrite? (y/n) ";

std::string saved_in(const std::string& name) {
    return "Pictures will be saved in:\r\n" + name +
           "\r\nwhere 01 represents picture position in the CAP file.\r\nContinue? (y/n) ";
}

std::string saving(const std::string& counter, const std::string& name) {
    return "\r\nSaving Picture " + counter + "\r\n" + name + "\r\n";
}

// Every file under `folder`, as paths relative to it.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const Bytes FIRST = fixture::picture_record(0xC184, 3, 5000, 1);
const Bytes SECOND = fixture::picture_record(0xC186, 0, 70000, 2);
const Bytes FILM = fixture::capture_file({FIRST, SECOND});

TEST(ReelsnipProgram, SplitsIntoAnExistingFolderWhateverItsCase) {
    TempFolder folder;
    folder.write("film.cap", FILM);
    fs::create_directory(folder.path() / "Pics");
    ProcessOptions options{folder.path()};
    options.standard_input = "y";
    const auto result = fixture::run_program("reelsnip", {"film.cap", "pics/holiday"}, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, OPENING + saved_in("PICS\\HOLIDA01.PIC") + "y\r\n\n" +
                              saving(" 1", "PICS\\HOLIDA01.PIC") +
                              saving(" 2", "PICS\\HOLIDA02.PIC"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(listing(folder.path()), (std::vector<std::string>{"Pics", "Pics/HOLIDA01.PIC",
                                                                "Pics/HOLIDA02.PIC", "film.cap"}));
    EXPECT_EQ(folder.read("Pics/HOLIDA01.PIC"), FIRST);
    EXPECT_EQ(folder.read("Pics/HOLIDA02.PIC"), SECOND);
    EXPECT_EQ(folder.read("film.cap"), FILM);
}

TEST(ReelsnipProgram, OverwritesTheExistingFileOfAnyCaseAfterAsking) {
    TempFolder folder;
    folder.write("film.cap", FILM);
    folder.write("holida01.pic", {9, 9, 9});
    ProcessOptions options{folder.path()};
    options.standard_input = "yxY";
    const auto result = fixture::run_program("reelsnip", {"film.cap", "holiday"}, options);
    EXPECT_EQ(result.out, OPENING + saved_in("HOLIDA01.PIC") + "y\r\n\n" +
                              saving(" 1", "HOLIDA01.PIC") + OVERWRITE + "Y\r\n" +
                              saving(" 2", "HOLIDA02.PIC"));
    EXPECT_EQ(result.err, "\a\a");  // the prompt, then the 'x'
    EXPECT_EQ(listing(folder.path()),
              (std::vector<std::string>{"HOLIDA02.PIC", "film.cap", "holida01.pic"}));
    EXPECT_EQ(folder.read("holida01.pic"), FIRST);
}

TEST(ReelsnipProgram, RefusalsLeaveTheDiskAsItWas) {
    struct RefusalCase {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        std::string out;  // after the opening
        std::string err;
        int exit_code = 1;
    };
    const std::string long_target = std::string(8, 'a') + "/" + std::string(8, 'b') + "/" +
                                    std::string(8, 'c') + "/" + std::string(8, 'd') + "/" +
                                    std::string(8, 'e') + "/" + std::string(8, 'f') + "/" +
                                    std::string(8, 'g') + "/" + std::string(8, 'h') + "/xy";
    const RefusalCase cases[] = {
        {"no target",
         {"film.cap"},
         "y",
         "     The required format is:\r\n\n"
         "          REELSNIP source_filename target_filename(with 6 char. max.)\r\n\n",
         "\a",
         2},
        {"missing source",
         {"none.cap", "a*b"},
         "y",
         ERROR_BANNER + "Cannot find the source file.\r\n\n",
         "\a"},
        {"drive the host lacks", {"film.cap", "d:\\pics\\x"}, "y", NO_ACCESS, "\a"},
        {"missing folder", {"film.cap", "nodir/x"}, "y", NO_ACCESS, "\a"},
        {"folder is a file", {"film.cap", "film.cap/x"}, "y", NO_ACCESS, "\a"},
        {"not a DOS name", {"film.cap", "a+b"}, "y", NOT_DOS, "\a"},
        {"output name of 80 characters", {"film.cap", long_target}, "y", NOT_DOS, "\a"},
        {"argument of 90 characters", {"film.cap", std::string(90, 'a')}, "y", NOT_DOS, "\a"},
        {"answer no", {"film.cap", "holiday"}, "xn", saved_in("HOLIDA01.PIC"), "", 0},
        {"no answer at the end of the input",
         {"film.cap", "holiday"},
         "",
         saved_in("HOLIDA01.PIC"),
         "",
         0},
        {"existing read-only output file",
         {"film.cap", "locked"},
         "yy",
         saved_in("LOCKED01.PIC") + "y\r\n\n" + saving(" 1", "LOCKED01.PIC") + NO_ACCESS,
         "\a"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("film.cap", FILM);
        folder.write("LOCKED01.PIC", {7});
        ::chmod((folder.path() / "LOCKED01.PIC").c_str(), 0444);
        const std::vector<std::string> before = listing(folder.path());
        ProcessOptions options{folder.path()};
        options.standard_input = c.input;
        const auto result = fixture::run_program("reelsnip", c.arguments, options);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, OPENING + c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(listing(folder.path()), before);
        EXPECT_EQ(folder.read("LOCKED01.PIC"), Bytes{7});
        EXPECT_EQ(folder.read("film.cap"), FILM);
    }
}

// A target that names the source: the source is being read, so it is not
// emptied to take its own first record.
TEST(ReelsnipProgram, NeverEmptiesTheSource) {
    TempFolder folder;
    folder.write("HOLIDA01.PIC", FILM);
    ProcessOptions options{folder.path()};
    options.standard_input = "yy";
    const auto result = fixture::run_program("reelsnip", {"holida01.pic", "holiday"}, options);
    EXPECT_EQ(result.out, OPENING + saved_in("HOLIDA01.PIC") + "y\r\n\n" +
                              saving(" 1", "HOLIDA01.PIC") + OVERWRITE + "y\r\n" + NO_ACCESS);
    EXPECT_EQ(folder.read("HOLIDA01.PIC"), FILM);
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{"HOLIDA01.PIC"});
}

TEST(ReelsnipProgram, NamesFollowTheLocale) {
    struct LocaleCase {
        const char* locale;
        std::string target;
        std::string out;  // after the opening
        std::string created;
    };
    const LocaleCase cases[] = {
        // "é" is 0x82 in code page 850, which is stored as "E".
        {"LANG=C.UTF-8", "\xC3\xA9t\xC3\xA9",
         saved_in("ETE01.PIC") + "y\r\n\n" + saving(" 1", "ETE01.PIC") + saving(" 2", "ETE02.PIC"),
         "ETE01.PIC"},
        // "ü" is 0x81, stored as "Ü" (0x9A) and written out in UTF-8.
        {"LC_ALL=C.utf8", "\xC3\xBC",
         saved_in("\xC3\x9C"
                  "01.PIC") +
             "y\r\n\n" +
             saving(" 1",
                    "\xC3\x9C"
                    "01.PIC") +
             saving(" 2",
                    "\xC3\x9C"
                    "02.PIC"),
         "\xC3\x9C"
         "01.PIC"},
        // Without UTF-8 the bytes are code page 850 as they stand: 0xC3 is
        // no name character.
        {"LANG=C", "\xC3\xBC", NOT_DOS, ""},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale);
        TempFolder folder;
        folder.write("film.cap", FILM);
        ProcessOptions options{folder.path()};
        options.standard_input = "y";
        options.environment = {c.locale};
        const auto result = fixture::run_program("reelsnip", {"film.cap", c.target}, options);
        EXPECT_EQ(result.out, OPENING + c.out);
        if (!c.created.empty()) {
            EXPECT_EQ(folder.read(c.created), FIRST);
        }
    }
}

// A symbolic link at an output name is no DOS file: whatever it points to,
// the split refuses the name as one it cannot open, before any prompt, and
// writes nothing through it.
TEST(ReelsnipProgram, RefusesALinkAtAnOutputName) {
    struct LinkCase {
        const char* what;
        const char* link;
        const char* points_to;
    };
    const LinkCase cases[] = {
        {"a link to nowhere", "HOLIDA01.PIC", "elsewhere/new.pic"},
        {"a link to nowhere, in another case", "holida01.pic", "elsewhere/new.pic"},
        {"a link to a file", "HOLIDA01.PIC", "elsewhere/kept.pic"},
    };
    const std::string refused =
        OPENING + saved_in("HOLIDA01.PIC") + "y\r\n\n" + saving(" 1", "HOLIDA01.PIC") + NO_ACCESS;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("film.cap", FILM);
        fs::create_directory(folder.path() / "elsewhere");
        folder.write("elsewhere/kept.pic", {7, 7});
        fs::create_symlink(c.points_to, folder.path() / c.link);
        ProcessOptions options{folder.path()};
        options.standard_input = "yy";
        const auto result = fixture::run_program("reelsnip", {"film.cap", "holiday"}, options);
        EXPECT_EQ(result.out, refused);
        EXPECT_EQ(result.err, "\a");
        EXPECT_EQ(listing(folder.path() / "elsewhere"), std::vector<std::string>{"kept.pic"});
        EXPECT_EQ(folder.read("elsewhere/kept.pic"), (Bytes{7, 7}));
        EXPECT_TRUE(fs::is_symlink(folder.path() / c.link));
    }
}

// After "Overwrite? y" the name gets a new file: the file's other names (a
// hard link outside the target folder) keep what they held.
TEST(ReelsnipProgram, OverwritingReplacesTheNameNotTheFileLinkedThere) {
    TempFolder folder;
    folder.write("film.cap", FILM);
    fs::create_directory(folder.path() / "elsewhere");
    folder.write("elsewhere/kept.pic", {7, 7});
    fs::create_hard_link(folder.path() / "elsewhere" / "kept.pic", folder.path() / "HOLIDA01.PIC");
    ProcessOptions options{folder.path()};
    options.standard_input = "yy";
    const auto result = fixture::run_program("reelsnip", {"film.cap", "holiday"}, options);
    EXPECT_EQ(result.out, OPENING + saved_in("HOLIDA01.PIC") + "y\r\n\n" +
                              saving(" 1", "HOLIDA01.PIC") + OVERWRITE + "y\r\n" +
                              saving(" 2", "HOLIDA02.PIC"));
    EXPECT_EQ(folder.read("elsewhere/kept.pic"), (Bytes{7, 7}));
    EXPECT_EQ(fs::hard_link_count(folder.path() / "elsewhere" / "kept.pic"), 1U);
    EXPECT_EQ(folder.read("HOLIDA01.PIC"), FIRST);
}

// reelsnip in a folder with its standard input and output on pipes of the
// test's, so that the test acts while the program waits at a prompt.
class Conversation {
  public:
    Conversation(const fs::path& folder, const std::vector<std::string>& arguments) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> words{REEL_BIN_DIR "/reelsnip"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::signal(SIGPIPE, SIG_IGN);  // a program that ends early fails the test, not ends it
        child_ = ::fork();
        if (child_ == 0) {
            const int no_beeps = ::open("/dev/null", O_WRONLY);
            if (::dup2(input[0], STDIN_FILENO) < 0 || ::dup2(output[1], STDOUT_FILENO) < 0 ||
                ::dup2(no_beeps, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
                ::_exit(126);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        keys_ = input[1];
        output_ = output[0];
    }
    ~Conversation() { finish(); }
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Reads until the output ends with `text`; false when it ends before.
    bool wait_for(const std::string& text) {
        while (said_.size() < text.size() ||
               said_.compare(said_.size() - text.size(), text.size(), text) != 0) {
            char byte = 0;
            if (::read(output_, &byte, 1) != 1) {
                return false;
            }
            said_ += byte;
        }
        return true;
    }
    void send(const std::string& keys) const {
        EXPECT_EQ(::write(keys_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Ends the input, reads the rest and waits for the program to end; all
    // it printed.
    const std::string& finish() {
        if (child_ > 0) {
            ::close(keys_);
            wait_for(std::string(1, '\0'));  // never printed: reads to the end
            ::close(output_);
            ::waitpid(child_, nullptr, 0);
            child_ = -1;
        }
        return said_;
    }

  private:
    pid_t child_ = -1;
    int keys_ = -1;
    int output_ = -1;
    std::string said_;
};

// The lock a run takes on a file it writes, held as another run holds it.
class LockHeld {
  public:
    explicit LockHeld(const fs::path& path)
        : descriptor_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(descriptor_, F_OFD_SETLK, &lock), 0) << path;
    }
    ~LockHeld() { ::close(descriptor_); }
    LockHeld(const LockHeld&) = delete;
    LockHeld& operator=(const LockHeld&) = delete;

  private:
    int descriptor_;
};

// A file another run is writing (it holds the lock) cannot be opened for
// writing, whether it is locked when the split comes to its name or while
// the overwrite prompt waits. It keeps what the other run wrote.
TEST(ReelsnipProgram, AFileAnotherRunWritesCannotBeOpened) {
    for (const bool at_the_prompt : {false, true}) {
        SCOPED_TRACE(at_the_prompt ? "locked at the overwrite prompt" : "locked before");
        TempFolder folder;
        folder.write("film.cap", FILM);
        folder.write("HOLIDA01.PIC", {7, 7});
        std::unique_ptr<LockHeld> lock;
        if (!at_the_prompt) {
            lock = std::make_unique<LockHeld>(folder.path() / "HOLIDA01.PIC");
        }
        Conversation run(folder.path(), {"film.cap", "holiday"});
        ASSERT_TRUE(run.wait_for("Continue? (y/n) "));
        run.send("y");
        if (at_the_prompt) {
            ASSERT_TRUE(run.wait_for(OVERWRITE));
            lock = std::make_unique<LockHeld>(folder.path() / "HOLIDA01.PIC");
            run.send("y");
        }
        std::string expected = OPENING + saved_in("HOLIDA01.PIC") + "y\r\n\n";
        expected += saving(" 1", "HOLIDA01.PIC");
        if (at_the_prompt) {
            expected += OVERWRITE + "y\r\n";
        }
        expected += NO_ACCESS;
        EXPECT_EQ(run.finish(), expected);
        EXPECT_EQ(folder.read("HOLIDA01.PIC"), (Bytes{7, 7}));
        EXPECT_EQ(listing(folder.path()), (std::vector<std::string>{"HOLIDA01.PIC", "film.cap"}));
    }
}

// Starts reelsnip in `folder` on big.cap into out/big, with "y" for its
// prompt and its output sent to console.txt.
pid_t start_split(const fs::path& folder) {
    const std::string program = REEL_BIN_DIR "/reelsnip";
    const pid_t child = ::fork();
    if (child == 0) {
        const int input = ::open((folder / "yes.txt").c_str(), O_RDONLY);
        const int output = ::open((folder / "console.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        if (input < 0 || output < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
            ::dup2(output, STDOUT_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execl(program.c_str(), program.c_str(), "big.cap", "out/big", nullptr);
        ::_exit(127);
    }
    return child;
}

// Stopped by the user in the middle of a long record, the split removes the
// file it was writing, which would otherwise look like a whole picture, and
// what it printed to a file is all there.
TEST(ReelsnipProgram, StoppedMidRecordItRemovesThePartialFile) {
    constexpr std::uint32_t BIG = 64U << 20;
    for (const int signal_number :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
          SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(signal_number);
        TempFolder folder;
        folder.write("big.cap", fixture::concat({FIRST, fixture::picture_header(0xC186, 0, BIG)}));
        fs::resize_file(folder.path() / "big.cap", FIRST.size() + BIG);  // sparse: quick to make
        folder.write("yes.txt", {'y'});
        fs::create_directory(folder.path() / "out");
        const fs::path second = folder.path() / "out" / "BIG02.PIC";
        // Held still the moment the second file appears, and ended there.
        const pid_t split = start_split(folder.path());
        ASSERT_GT(split, 0);
        int status = 0;
        while (!fs::exists(second) && ::waitpid(split, &status, WNOHANG) == 0) {
        }
        ::kill(split, SIGSTOP);
        const std::uintmax_t copied = fs::exists(second) ? fs::file_size(second) : 0;
        ::kill(split, signal_number);
        ::kill(split, SIGCONT);
        ASSERT_EQ(::waitpid(split, &status, 0), split);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_LT(copied, BIG) << "stopped after the copy";
        EXPECT_EQ(listing(folder.path() / "out"), std::vector<std::string>{"BIG01.PIC"});
        EXPECT_EQ(folder.read("out/BIG01.PIC"), FIRST);
        const Bytes console = folder.read("console.txt");
        EXPECT_EQ(std::string(console.begin(), console.end()),
                  OPENING + saved_in("OUT\\BIG01.PIC") + "y\r\n\n" +
                      saving(" 1", "OUT\\BIG01.PIC") + saving(" 2", "OUT\\BIG02.PIC"));
    }
}

// Two splits into one target: the second comes to the file the first is
// writing and cannot open it; the file holds the first's record alone.
TEST(ReelsnipProgram, TwoSplitsIntoOneTargetNeverMixTheirBytes) {
    constexpr std::uint32_t BIG = 64U << 20;
    TempFolder folder;
    const Bytes big_header = fixture::picture_header(0xC186, 0, BIG);
    folder.write("big.cap", fixture::concat({FIRST, big_header}));
    fs::resize_file(folder.path() / "big.cap", FIRST.size() + BIG);
    const Bytes other_first = fixture::picture_record(0xC184, 3, 3000, 7);
    folder.write("other.cap", fixture::capture_file({other_first, SECOND}));
    folder.write("yes.txt", {'y'});
    fs::create_directory(folder.path() / "out");
    const fs::path second = folder.path() / "out" / "BIG02.PIC";
    // The first split held still while it writes its second file: once
    // bytes stand in the file, the split has its lock (a file that merely
    // exists may not be locked yet).
    const pid_t first = start_split(folder.path());
    ASSERT_GT(first, 0);
    int status = 0;
    const auto being_written = [&second] {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(second, error);
        return !error && size > 0;
    };
    while (!being_written() && ::waitpid(first, &status, WNOHANG) == 0) {
    }
    ::kill(first, SIGSTOP);
    const std::uintmax_t copied = fs::exists(second) ? fs::file_size(second) : 0;
    ProcessOptions options{folder.path()};
    options.standard_input = "yyy";
    const auto other = fixture::run_program("reelsnip", {"other.cap", "out/big"}, options);
    ::kill(first, SIGCONT);
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_LT(copied, BIG) << "stopped after the copy";
    EXPECT_EQ(other.out, OPENING + saved_in("OUT\\BIG01.PIC") + "y\r\n\n" +
                             saving(" 1", "OUT\\BIG01.PIC") + OVERWRITE + "y\r\n" +
                             saving(" 2", "OUT\\BIG02.PIC") + NO_ACCESS);
    EXPECT_EQ(folder.read("out/BIG01.PIC"), other_first);
    Bytes whole = big_header;
    whole.resize(BIG);  // the rest of the record is zeros
    EXPECT_EQ(folder.read("out/BIG02.PIC"), whole);
}

TEST(ReelsnipProgram, FullDiskKeepsTheBytesWritten) {
    TempFolder folder;
    const fixture::SmallDisk disk(folder.path() / "disk", 64);
    if (!disk.skip_reason().empty()) {
        GTEST_SKIP() << disk.skip_reason();
    }
    const Bytes big = fixture::picture_record(0xC186, 0, 200000, 5);
    folder.write("big.cap", big);
    ProcessOptions options{folder.path()};
    options.standard_input = "y";
    const auto result = fixture::run_program("reelsnip", {"big.cap", "disk\\big"}, options);
    EXPECT_EQ(result.out, OPENING + saved_in("DISK\\BIG01.PIC") + "y\r\n\n" +
                              saving(" 1", "DISK\\BIG01.PIC") + ERROR_BANNER +
                              "Target drive is full.\r\n\n");
    EXPECT_EQ(result.err, "\a");
    const Bytes kept = folder.read("disk/BIG01.PIC");
    EXPECT_GT(kept.size(), 0U);
    EXPECT_LT(kept.size(), big.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), big.begin()));
    EXPECT_EQ(folder.read("big.cap"), big);
}

// Past a file-size limit (`ulimit -f`) a write fails as on a full disk.
TEST(ReelsnipProgram, AFileSizeLimitIsAFullDisk) {
    TempFolder folder;
    const Bytes big = fixture::picture_record(0xC186, 0, 200000, 5);
    folder.write("big.cap", big);
    const std::string script = "ulimit -f 100\nprintf y | " REEL_BIN_DIR
                               "/reelsnip big.cap big > out.txt 2> err.txt\necho $? > status.txt\n";
    folder.write("run.sh", Bytes(script.begin(), script.end()));
    const std::string command = "cd '" + folder.path().string() + "' && bash run.sh";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes status = folder.read("status.txt");
    EXPECT_NE(std::string(status.begin(), status.end()), "153\n") << "ended by SIGXFSZ";
    const Bytes out = folder.read("out.txt");
    EXPECT_EQ(std::string(out.begin(), out.end()), OPENING + saved_in("BIG01.PIC") + "y\r\n\n" +
                                                       saving(" 1", "BIG01.PIC") + ERROR_BANNER +
                                                       "Target drive is full.\r\n\n");
    const Bytes kept = folder.read("BIG01.PIC");
    EXPECT_EQ(kept.size(), 100U * 1024);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), big.begin()));
}

std::string shell_output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, got);
    }
    ::pclose(pipe);
    return out;
}

// Waits up to ten seconds for `ready` to hold.
template <typename Ready>
// Up to half a minute: a loaded machine can be slow to start a pane.
bool wait_for(Ready ready) {
    for (int i = 0; i < 600; ++i) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A real terminal: a tmux server of the test's own runs the program in a
// pane, between two looks at the terminal settings, and types keys to it.
class TerminalRun {
  public:
    TerminalRun(const TempFolder& folder, const std::string& target)
        : folder_(folder), socket_(socket_name()) {
        // The shell waits out a Ctrl-C or SIGTERM that ends the program.
        const std::string script =
            "trap : INT TERM\n"
            "stty -g > before.txt\n"
            "sh -c 'echo $$ > pid.txt; exec \"$0\" \"$@\"' " REEL_BIN_DIR "/reelsnip film.cap " +
            target +
            "\n"
            "stty -g > after.txt\n"
            "touch done.txt\n"
            "sleep 60\n";
        folder.write("run.sh", Bytes(script.begin(), script.end()));
        tmux("new-session -d -s t -x 120 -y 40 -c " + folder.path().string() + " 'sh run.sh'");
    }
    ~TerminalRun() { tmux("kill-server"); }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    void tmux(const std::string& arguments) const {
        shell_output("tmux -L " + socket_ + " " + arguments + " 2>&1");
    }
    [[nodiscard]] std::string pane() const {
        return shell_output("tmux -L " + socket_ + " capture-pane -p -t t 2>/dev/null");
    }
    [[nodiscard]] std::string text(const std::string& name) const {
        const Bytes bytes = folder_.read(name);
        return {bytes.begin(), bytes.end()};
    }
    [[nodiscard]] bool has(const std::string& name) const {
        return fs::exists(folder_.path() / name);
    }
    // Waits for the continue prompt and for the program to sit in its key
    // read, with the terminal switched to single keys.
    bool wait_for_prompt() const {
        const bool shown =
            wait_for([this] { return pane().find("Continue? (y/n)") != std::string::npos; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return shown;
    }
    bool wait_for_end() const {
        return wait_for([this] { return has("done.txt"); });
    }

  private:
    // A server of its own for every run: a server told to stop may still be
    // going away when the next run starts, and must not take its pane.
    static std::string socket_name() {
        static int runs = 0;
        return "reelsnip-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    }

    const TempFolder& folder_;
    std::string socket_;
};

bool have_tmux() {
    return shell_output("command -v tmux") != "";
}

TEST(ReelsnipTerminal, TakesSingleKeysWithoutEnter) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed (tools/install-deps.sh installs it)";
    }
    TempFolder folder;
    folder.write("film.cap", FILM);
    TerminalRun run(folder, "holiday");
    ASSERT_TRUE(run.wait_for_prompt()) << run.pane();
    run.tmux("send-keys -t t x");
    run.tmux("send-keys -t t Up");
    run.tmux("send-keys -t t F5");
    run.tmux("send-keys -t t Y");
    ASSERT_TRUE(run.wait_for_end()) << run.pane();
    const std::string pane = run.pane();
    // 'x' and the arrow and function keys leave nothing; 'Y' is echoed.
    EXPECT_NE(pane.find("\nContinue? (y/n) Y\n\n\nSaving Picture  1\nHOLIDA01.PIC\n\n"
                        "Saving Picture  2\nHOLIDA02.PIC\n"),
              std::string::npos)
        << pane;
    EXPECT_EQ(run.text("after.txt"), run.text("before.txt"));
    EXPECT_EQ(folder.read("HOLIDA01.PIC"), FIRST);
    EXPECT_EQ(folder.read("HOLIDA02.PIC"), SECOND);
}

TEST(ReelsnipTerminal, GivesTheTerminalBackWhenStoppedAtThePrompt) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed (tools/install-deps.sh installs it)";
    }
    for (const char* way : {"Ctrl-C", "SIGTERM", "Escape"}) {
        SCOPED_TRACE(way);
        TempFolder folder;
        folder.write("film.cap", FILM);
        TerminalRun run(folder, "holiday");
        ASSERT_TRUE(run.wait_for_prompt()) << run.pane();
        if (std::string(way) == "SIGTERM") {
            ::kill(std::stoi(run.text("pid.txt")), SIGTERM);
        } else {
            run.tmux(std::string("send-keys -t t ") +
                     (std::string(way) == "Ctrl-C" ? "C-c" : "Escape"));
        }
        ASSERT_TRUE(run.wait_for_end()) << run.pane();
        EXPECT_EQ(run.text("after.txt"), run.text("before.txt"));
        EXPECT_FALSE(run.has("HOLIDA01.PIC"));
    }
}

}  // namespace
