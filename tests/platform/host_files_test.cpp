#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/dos_names.hpp"
#include "platform/host/host_files.hpp"
#include "tests/support/host_process.hpp"

namespace {

using fixture::TempFolder;
using platform::ACCESS_READ;
using platform::ACCESS_READ_WRITE;
using platform::host::HostCharset;
using platform::host::HostFiles;
using platform::host::NameUse;
using platform::host::resolve_dos_name;

// Runs each case with the folder as the working directory.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

TEST(HostFiles, OpenAnswersAsDosDoes) {
    TempFolder folder;
    folder.write("film.cap", {1, 2, 3});
    folder.write("locked.cap", {1});
    ::chmod((folder.path() / "locked.cap").c_str(), 0444);
    std::filesystem::create_directory(folder.path() / "Pics");
    folder.write("Pics/Holida01.pic", {4});
    const InFolder in(folder.path());
    struct OpenCase {
        const char* name;
        std::uint8_t access;
        std::uint8_t error;
    };
    const OpenCase cases[] = {
        {"film.cap", ACCESS_READ_WRITE, 0},
        {"FILM.CAP", ACCESS_READ_WRITE, 0},
        {"pics\\HOLIDA01.PIC", ACCESS_READ_WRITE, 0},
        {"PICS/holida01.pic", ACCESS_READ, 0},
        {"missing.cap", ACCESS_READ_WRITE, 2},
        {"nowhere\\film.cap", ACCESS_READ_WRITE, 3},
        {"C:film.cap", ACCESS_READ_WRITE, 3},
        {"pics\\\\holida01.pic", ACCESS_READ_WRITE, 3},
        // Read-only is the owner-write bit, for root as well.
        {"locked.cap", ACCESS_READ_WRITE, 5},
        {"locked.cap", ACCESS_READ, 0},
        {"pics", ACCESS_READ_WRITE, 5},
        {"pics", ACCESS_READ, 5},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostFiles files(HostCharset(false));
        EXPECT_EQ(files.open_file(c.name, c.access).error, c.error);
    }
}

TEST(HostFiles, OnlyCreatedFilesAreWrittenAndAnOpenFileIsNeverEmptied) {
    TempFolder folder;
    folder.write("film.cap", {1, 2, 3});
    const InFolder in(folder.path());
    HostFiles files(HostCharset(false));
    const platform::DosResult source = files.open_file("FILM.CAP", ACCESS_READ_WRITE);
    ASSERT_TRUE(source.ok());
    const std::uint8_t bytes[2] = {7, 8};
    EXPECT_EQ(files.write_file(source.value, bytes).error, platform::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.create_file("film.cap", 0).error, platform::DOS_ACCESS_DENIED);
    EXPECT_EQ(folder.read("film.cap"), (fixture::Bytes{1, 2, 3}));

    const platform::DosResult target = files.create_file("OUT01.PIC", 0);
    ASSERT_TRUE(target.ok());
    EXPECT_EQ(files.write_file(target.value, bytes).value, 2);
    files.close_file(target.value);
    EXPECT_EQ(folder.read("OUT01.PIC"), (fixture::Bytes{7, 8}));
    // An existing file is found case-blind and emptied under its own name.
    ASSERT_TRUE(files.create_file("out01.pic", 0).ok());
    EXPECT_EQ(folder.read("OUT01.PIC"), fixture::Bytes{});
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out01.pic"));
    EXPECT_EQ(files.dos_major_version(), 5);
}

// Output files are plain files at their names: a link there (to a file or
// to nowhere), a named pipe or a folder is refused for writing and left as
// it is, and nothing is made at the place a link points to.
TEST(HostFiles, WritesNoFileThroughALinkNorIntoAnythingButAPlainFile) {
    TempFolder folder;
    folder.write("kept.pic", {5});
    const InFolder in(folder.path());
    std::filesystem::create_symlink("kept.pic", "TOFILE.PIC");
    std::filesystem::create_symlink("nowhere/new.pic", "NOWHERE.PIC");
    std::filesystem::create_symlink("new.pic", "DANGLING.PIC");
    ASSERT_EQ(::mkfifo("PIPE.PIC", 0644), 0);
    // Both ends held here, so that a wrong open of the pipe would not wait
    // for a partner.
    const int pipe_ends = ::open("PIPE.PIC", O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipe_ends, 0);
    std::filesystem::create_directory("FOLDER.PIC");
    for (const char* name :
         {"TOFILE.PIC", "NOWHERE.PIC", "DANGLING.PIC", "PIPE.PIC", "FOLDER.PIC"}) {
        SCOPED_TRACE(name);
        HostFiles files(HostCharset(false));
        EXPECT_EQ(files.open_file(name, ACCESS_READ_WRITE).error, platform::DOS_ACCESS_DENIED);
        EXPECT_EQ(files.create_file(name, 0).error, platform::DOS_ACCESS_DENIED);
    }
    EXPECT_EQ(folder.read("kept.pic"), fixture::Bytes{5});
    EXPECT_FALSE(std::filesystem::exists("new.pic"));
    // Read, a link leads to its file as ever.
    HostFiles files(HostCharset(false));
    EXPECT_TRUE(files.open_file("TOFILE.PIC", ACCESS_READ).ok());
    ::close(pipe_ends);
}

// The run keeps what it has read of a folder while it makes file after file
// there; a name another program makes there in another case, between two of
// the run's files or between a file's failed open and its create, is still
// found and replaced, as it is when the run starts.
TEST(HostFiles, ANameAnotherProgramMakesBesideTheRunsFilesIsFound) {
    for (const bool between_open_and_create : {false, true}) {
        SCOPED_TRACE(between_open_and_create);
        TempFolder folder;
        const InFolder in(folder.path());
        HostFiles files(HostCharset(false));
        const std::uint8_t bytes[1] = {9};
        const auto make = [&](const char* name) {
            const platform::DosResult made = files.create_file(name, 0);
            ASSERT_TRUE(made.ok());
            EXPECT_EQ(files.write_file(made.value, bytes).value, 1);
            files.close_file(made.value);
        };
        // A change made in the clock tick of the run's own last look may
        // leave the folder's times as they were; it shows after the tick.
        const auto another_program_makes_shot03 = [&] {
            folder.write("shot03.pic", {1});
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        };
        for (const char* name : {"SHOT01.PIC", "SHOT02.PIC"}) {
            EXPECT_EQ(files.open_file(name, ACCESS_READ_WRITE).error, platform::DOS_FILE_NOT_FOUND);
            make(name);
        }
        if (between_open_and_create) {
            EXPECT_EQ(files.open_file("SHOT03.PIC", ACCESS_READ_WRITE).error,
                      platform::DOS_FILE_NOT_FOUND);
            another_program_makes_shot03();
        } else {
            another_program_makes_shot03();
            const platform::DosResult found = files.open_file("SHOT03.PIC", ACCESS_READ_WRITE);
            ASSERT_TRUE(found.ok());
            files.close_file(found.value);
        }
        make("SHOT03.PIC");
        EXPECT_EQ(folder.read("shot03.pic"), fixture::Bytes{9});
        EXPECT_FALSE(std::filesystem::exists("SHOT03.PIC"));
        EXPECT_EQ(folder.read("SHOT02.PIC"), fixture::Bytes{9});
    }
}

TEST(HostFiles, SeeksAndReadsUseThirtyTwoBitPositions) {
    TempFolder folder;
    folder.write("film.cap", {1, 2, 3, 4});
    const InFolder in(folder.path());
    HostFiles files(HostCharset(false));
    const std::uint16_t handle = files.open_file("film.cap", ACCESS_READ).value;
    EXPECT_EQ(files.move_file_pointer(handle, platform::SEEK_FROM_START, 2), 2U);
    EXPECT_EQ(files.move_file_pointer(handle, platform::SEEK_FROM_CURRENT, 1), 3U);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(files.read_file(handle, buffer).value, 1);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(files.move_file_pointer(handle, platform::SEEK_FROM_START, 0x80000000U), 0x80000000U);
    EXPECT_EQ(files.read_file(handle, buffer).value, 0);
}

// Every read gives the bytes at the caller's position, whatever seeks came
// between, in the pieces the record copy and the decoders read.
TEST(HostFiles, ReadsAndSeeksOfALargeFileGiveTheBytesWhereTheCallerStands) {
    fixture::Bytes content(700000);
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
    }
    TempFolder folder;
    folder.write("film.cap", content);
    const InFolder in(folder.path());
    HostFiles files(HostCharset(false));
    const std::uint16_t handle = files.open_file("film.cap", ACCESS_READ).value;
    std::uint32_t expected_position = 0;
    std::vector<std::uint8_t> buffer(65535);
    const auto read_and_check = [&](std::uint16_t count) {
        const platform::DosResult got = files.read_file(handle, std::span(buffer).first(count));
        const std::size_t available =
            content.size() - std::min<std::size_t>(expected_position, content.size());
        ASSERT_EQ(got.value, std::min<std::size_t>(count, available));
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + got.value,
                               content.begin() + expected_position));
        expected_position += got.value;
        EXPECT_EQ(files.move_file_pointer(handle, platform::SEEK_FROM_CURRENT, 0),
                  expected_position);
    };
    read_and_check(128);
    EXPECT_EQ(files.move_file_pointer(handle, platform::SEEK_FROM_START, 0), 0U);
    expected_position = 0;
    for (int piece = 0; piece < 12; ++piece) {
        read_and_check(32000);
    }
    EXPECT_EQ(files.move_file_pointer(handle, platform::SEEK_FROM_CURRENT,
                                      static_cast<std::uint32_t>(-5000)),
              expected_position - 5000);
    expected_position -= 5000;
    read_and_check(65535);
    read_and_check(65535);
    read_and_check(65535);  // past the end
    EXPECT_EQ(files.move_file_pointer(handle, platform::SEEK_FROM_START, 299999), 299999U);
    expected_position = 299999;
    read_and_check(1);
    read_and_check(40000);
}

// The host's copy moves other blocks than DOS's steps, but leaves both files
// as the steps would: the same bytes written, the same end, the source at
// the same place, also where the source runs out within a step or a block.
TEST(HostFiles, ACopyEndsAsTheDosStepsWouldEndIt) {
    fixture::Bytes content(3000000);
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<std::uint8_t>((i * 13) ^ (i >> 11));
    }
    TempFolder folder;
    folder.write("film.cap", content);
    const InFolder in(folder.path());
    struct CopyCase {
        std::uint32_t start;
        std::uint32_t count;
        platform::CopyEnd end;
    };
    const CopyCase cases[] = {
        {0, 0, platform::CopyEnd::DONE},
        {777, 1, platform::CopyEnd::DONE},
        {777, 32000, platform::CopyEnd::DONE},
        {128, 1024000, platform::CopyEnd::DONE},
        {128, 1024001, platform::CopyEnd::DONE},
        {5, 2999995, platform::CopyEnd::DONE},
        {5, 2999996, platform::CopyEnd::SOURCE_ENDED},      // one byte short
        {2936000, 64000, platform::CopyEnd::DONE},          // to the last byte
        {2936001, 64000, platform::CopyEnd::SOURCE_ENDED},  // within the second step
        {1000, 3100000, platform::CopyEnd::SOURCE_ENDED},   // within a later block
        {3000000, 10, platform::CopyEnd::SOURCE_ENDED},     // at the end
    };
    std::vector<std::uint8_t> buffer(39000);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.count);
        HostFiles files(HostCharset(false));
        const std::uint16_t source = files.open_file("film.cap", ACCESS_READ).value;
        struct Copy {
            platform::CopyEnd end;
            std::uint32_t source_position;
            fixture::Bytes written;
        };
        const auto copy = [&](const char* name, bool in_dos_steps) {
            files.move_file_pointer(source, platform::SEEK_FROM_START, c.start);
            const std::uint16_t target = files.create_file(name, 0).value;
            const std::span step = std::span(buffer).first(32000);
            const platform::CopyEnd end =
                in_dos_steps ? files.DosFiles::copy_bytes(source, target, c.count, step)
                             : files.copy_bytes(source, target, c.count, step);
            files.close_file(target);
            return Copy{end, files.move_file_pointer(source, platform::SEEK_FROM_CURRENT, 0),
                        folder.read(name)};
        };
        const Copy host = copy("host.pic", false);
        const Copy dos = copy("dos.pic", true);
        EXPECT_EQ(host.end, c.end);
        EXPECT_EQ(dos.end, c.end);
        EXPECT_EQ(host.source_position, dos.source_position);
        EXPECT_EQ(host.written.size(), dos.written.size());
        EXPECT_TRUE(host.written == dos.written);
        EXPECT_TRUE(std::equal(host.written.begin(), host.written.end(),
                               content.begin() + std::min<std::size_t>(c.start, content.size())));
    }
}

TEST(DosNames, SeparatorsRootsAndCodePage) {
    TempFolder folder;
    const InFolder in(folder.path());
    platform::host::DirectoryListings listings;
    EXPECT_EQ(resolve_dos_name("\\tmp", HostCharset(false), NameUse::OPEN, listings).path, "/tmp");
    EXPECT_EQ(resolve_dos_name("/tmp", HostCharset(false), NameUse::OPEN, listings).path, "/tmp");
    EXPECT_EQ(resolve_dos_name("NEW.PIC", HostCharset(false), NameUse::CREATE, listings).path,
              "NEW.PIC");
    // Code page 850 names go to the host as UTF-8 when the locale is UTF-8.
    EXPECT_EQ(resolve_dos_name("\x82t\x82.PIC", HostCharset(true), NameUse::CREATE, listings).path,
              "\xC3\xA9t\xC3\xA9.PIC");
}

TEST(DosNames, AFolderIsReadAgainOnceItChanged) {
    TempFolder folder;
    const InFolder in(folder.path());
    platform::host::DirectoryListings listings;
    EXPECT_EQ(resolve_dos_name("SHOT01.PIC", HostCharset(false), NameUse::OPEN, listings).error, 2);
    folder.write("shot01.pic", {1});
    EXPECT_EQ(resolve_dos_name("SHOT01.PIC", HostCharset(false), NameUse::OPEN, listings).path,
              "shot01.pic");
    std::filesystem::remove(folder.path() / "shot01.pic");
    folder.write("Shot01.pic", {1});
    EXPECT_EQ(resolve_dos_name("SHOT01.PIC", HostCharset(false), NameUse::CREATE, listings).path,
              "Shot01.pic");
}

}  // namespace
