// What the programs read and where they write, as files come off old disks
// and out of archives: read-only sources, and names whose bytes are not
// UTF-8 although the locale is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "tests/support/host_process.hpp"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::ProcessOptions;
using fixture::TempFolder;

const Bytes FIRST = fixture::picture_record(0xC184, 3, 5000, 1);
const Bytes SECOND = fixture::picture_record(0xC185, 0, 3000, 2);
const Bytes FILM = fixture::capture_file({FIRST, SECOND});
const std::string REPORT =
    "Picture is in Vistaloom Live! format: 640x350 16 color mode.\r\n"
    "Picture is in Vistaloom Live! format: 320x200 256 color mode.\r\n";

std::string after_opening(const std::string& out) {
    // The banner and the maker's line, then what the run printed.
    const std::size_t opening = out.find("\r\n\n");
    return opening == std::string::npos ? out : out.substr(opening + 3);
}

// A source that is never written opens whatever its permissions: a file
// marked read-only, in a folder the user cannot write either.
TEST(SourceFiles, ReadOnlySourcesAreRead) {
    TempFolder folder;
    fs::create_directory(folder.path() / "archive");
    folder.write("archive/FILM.CAP", FILM);
    fs::permissions(folder.path() / "archive" / "FILM.CAP",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder.path() / "archive", fs::perms::owner_read | fs::perms::owner_exec);

    const auto report =
        fixture::run_program("imgkind", {"archive/film.cap"}, ProcessOptions{folder.path()});
    EXPECT_EQ(after_opening(report.out), REPORT);
    EXPECT_EQ(report.err, "");

    ProcessOptions split_options{folder.path()};
    split_options.standard_input = "y";
    const auto split =
        fixture::run_program("reelsnip", {"archive/film.cap", "snip"}, split_options);
    EXPECT_EQ(split.err, "");
    EXPECT_EQ(folder.read("SNIP01.PIC"), FIRST);
    EXPECT_EQ(folder.read("SNIP02.PIC"), SECOND);
    EXPECT_EQ(folder.read("archive/FILM.CAP"), FILM);
}

// In a UTF-8 locale, a name holding a byte that is no UTF-8 (0xE9, an e
// acute in Latin-1) still names its file and its folder.
TEST(SourceFiles, NamesThatAreNotUtf8AreFound) {
    const std::string latin1_name = "caf\xE9";
    for (const char* locale : {"LANG=C.UTF-8", "LANG=C"}) {
        SCOPED_TRACE(locale);
        TempFolder folder;
        folder.write(latin1_name + ".cap", FILM);
        fs::create_directory(folder.path() / latin1_name);
        ProcessOptions options{folder.path()};
        options.environment = {locale};

        const auto report = fixture::run_program("imgkind", {latin1_name + ".cap"}, options);
        EXPECT_EQ(after_opening(report.out), REPORT);

        options.standard_input = "y";
        const auto split =
            fixture::run_program("reelsnip", {latin1_name + ".cap", latin1_name + "/x"}, options);
        EXPECT_EQ(split.err, "");
        EXPECT_EQ(folder.read(latin1_name + "/X01.PIC"), FIRST);
        EXPECT_EQ(folder.read(latin1_name + "/X02.PIC"), SECOND);
    }
}

}  // namespace
