/*
 * Checks how the three programs answer --help and --version, and that imgkind and reelsnip treat
 * near misses of these words as file names. The first test goes through PROGRAMS and expects plain
 * LF text, status 0 and a silent standard error. The second expects the DOS banner with CR LF line
 * ends, the error message and status 1. The build has to define REEL_VERSION, or compilation
 * stops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/host_process.hpp"

#ifndef REEL_VERSION
#error "REEL_VERSION is the version of the build"
#endif

namespace {

using fixture::TempFolder;

struct ProgramCase {
    const char* program;
    std::string usage_line;  // the first line of --help
};

// The usage line is compared whole, so a new option in it has to be entered here too.
const ProgramCase PROGRAMS[] = {
    {"imgkind", "Usage: imgkind FILE..."},
    {"reelsnip", "Usage: reelsnip CAPTURE TARGET"},
    {"reelview", "Usage: reelview [--hardware NAME] [--png DIR [--force]] CAPTURE..."},
};

TEST(ProgramInfo, HelpAndVersionAreLfTextOnStandardOutput) {
    TempFolder folder;
    for (const ProgramCase& c : PROGRAMS) {
        SCOPED_TRACE(c.program);
        const auto help = fixture::run_program(c.program, {"--help"}, {folder.path()});
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.substr(0, help.out.find('\n')), c.usage_line);
        // A single "\r" would mean that the text went out through the DOS form.
        EXPECT_EQ(help.out.find('\r'), std::string::npos);
        EXPECT_EQ(help.out.back(), '\n');
        EXPECT_NE(help.out.find("--version"), std::string::npos);

        const auto version = fixture::run_program(c.program, {"--version"}, {folder.path()});
        EXPECT_EQ(version.exit_code, 0);
        EXPECT_EQ(version.err, "");
        // REEL_VERSION must be a string literal with its quotes, since it is joined to the
        // literals beside it at compile time.
        EXPECT_EQ(version.out, std::string(c.program) +
                                   " (Vistaloom picture utilities) " REEL_VERSION
                                   "\n"
                                   "Built from the DOS code of the utilities.\n");
    }
    // The short form is tested for reelview alone; to imgkind "-h" is a file name, as the next
    // test shows.
    const auto short_help = fixture::run_program("reelview", {"-h"}, {folder.path()});
    EXPECT_EQ(short_help.exit_code, 0);
    EXPECT_EQ(short_help.out, fixture::run_program("reelview", {"--help"}, {folder.path()}).out);
}

// imgkind and reelsnip take the two words only as the whole command line:
// anything else is a DOS command tail, read as the DOS utilities read it.
TEST(ProgramInfo, OtherCommandLinesStayDosCommandTails) {
    TempFolder folder;
    const std::string cannot_find =
        "********************* ERROR *********************\r\n"
        "Cannot find the source file.\r\n\n";
    struct TailCase {
        const char* program;
        std::vector<std::string> arguments;
        std::string out;  // after the banner and notice
    };
    const std::string imgkind_opening =
        "\rVistaloom Live! Get Picture Type Utility\r\n"
        "Linux host edition, built from the DOS code of the utilities.\r\n\n";
    const std::string reelsnip_opening =
        "\rVistaloom Live! Break .CAP File Utility\r\n"
        "Linux host edition, built from the DOS code of the utilities.\r\n\n";
    // Each case misses the exact command line by one thing: another spelling, capitals, a trailing
    // blank that belongs to the argument, or a second argument.
    const TailCase cases[] = {
        {"imgkind", {"-h"}, imgkind_opening + cannot_find},
        {"imgkind", {"--HELP"}, imgkind_opening + cannot_find},
        {"imgkind", {"--version "}, imgkind_opening + cannot_find},
        {"reelsnip", {"--help", "pics"}, reelsnip_opening + cannot_find},
        {"reelsnip", {"--version", "x"}, reelsnip_opening + cannot_find},
    };
    for (const TailCase& c : cases) {
        // front() needs at least one argument, so a case with an empty list cannot be added here
        // as it stands.
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments.front());
        const auto result = fixture::run_program(c.program, c.arguments, {folder.path()});
        EXPECT_EQ(result.exit_code, 1);  // no such file
        // Only the beginning is compared, which leaves open what a program prints after the
        // message.
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
    }
}

}  // namespace
