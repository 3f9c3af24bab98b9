/*
 * Checks how reelview's command line becomes options, without starting the program. Tables of
 * argument lists go through reelview::parse_options, and what comes back is held against the
 * expected settings and capture names, or against the exact error text. The last test covers the
 * words that stop a parse early, and that one call leaves nothing behind for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/reelview_options.hpp"

namespace {

using platform::sim::PcProfile;

TEST(ReelviewOptions, OptionsStandAnywhereUntilTheDoubleDash) {
    struct PositionCase {
        std::vector<std::string> arguments;
        std::string png;
        std::vector<std::string> captures;
        // Cases without --hardware expect ATI, so they pin down the default too.
        PcProfile profile;
        bool force;
    };
    const PositionCase cases[] = {
        {{"a.cap", "--png", "out"}, "out", {"a.cap"}, PcProfile::ATI, false},
        {{"a.cap", "--png=out", "b.cap"}, "out", {"a.cap", "b.cap"}, PcProfile::ATI, false},
        {{"--force", "a.cap", "--hardware=vga", "b.cap", "--png", "o"},
         "o",
         {"a.cap", "b.cap"},
         PcProfile::VGA,
         true},
        {{"a.cap", "--png", "o", "--", "--force", "-h"},
         "o",
         {"a.cap", "--force", "-h"},
         PcProfile::ATI,
         false},
        // A value is the next word, whatever it looks like.
        {{"--png", "--force", "a.cap"}, "--force", {"a.cap"}, PcProfile::ATI, false},
        // Unique beginnings of long options count, as with every GNU program.
        {{"--hard", "ega", "--pn", "o", "a.cap"}, "o", {"a.cap"}, PcProfile::EGA, false},
        {{"-", "a.cap"}, "", {"-", "a.cap"}, PcProfile::ATI, false},
    };
    for (const PositionCase& c : cases) {
        std::string line;
        for (const std::string& word : c.arguments) {
            line += word + " ";
        }
        // The cases share the same source lines, so the joined words tell which one failed.
        SCOPED_TRACE(line);
        const reelview::ParsedOptions parsed = reelview::parse_options(c.arguments);
        // A failure here leaves the test at once and skips the later cases; the EXPECT lines below
        // let the loop go on.
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.profile, c.profile);
        // An absent folder becomes "" here, which is what the case {"-", "a.cap"} expects. A
        // folder given as an empty name would look the same.
        EXPECT_EQ(parsed.options.png_folder.value_or(""), c.png);
        EXPECT_EQ(parsed.options.force, c.force);
        EXPECT_EQ(parsed.options.arguments, c.captures);
    }
}

TEST(ReelviewOptions, MistakesAreNamed) {
    struct MistakeCase {
        std::vector<std::string> arguments;
        std::string error;
    };
    const MistakeCase cases[] = {
        {{"a.cap", "--bogus"}, "unknown option '--bogus'"},
        {{"-x", "a.cap"}, "unknown option '-x'"},
        {{"a.cap", "--force=yes", "--png", "o"}, "option --force takes no value"},
        {{"a.cap", "--hardware"}, "option --hardware needs a value"},
        // A beginning of two long options names both.
        {{"--h", "a.cap"}, "option '--h' is ambiguous: --hardware or --help"},
        {{"a.cap", "--h=vga"}, "option '--h=vga' is ambiguous: --hardware or --help"},
        {{"a.cap", "--hardware=mono"},
         "unknown hardware 'mono' (choose vga, ega, ati, genoa, hires, cga)"},
    };
    for (const MistakeCase& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(reelview::parse_options(c.arguments).error, c.error);
    }
}

TEST(ReelviewOptions, HelpAndVersionEndTheParseWhereTheyStand) {
    // --bogus would be an error if it were read, so the empty error shows that the parse stopped
    // at -h.
    const reelview::ParsedOptions help = reelview::parse_options({"a.cap", "-h", "--bogus"});
    EXPECT_TRUE(help.options.help);
    EXPECT_EQ(help.error, "");
    const reelview::ParsedOptions version = reelview::parse_options({"a.cap", "--version"});
    EXPECT_TRUE(version.options.version);
    EXPECT_FALSE(version.options.help);
    // Parses do not share what an earlier one left behind.
    EXPECT_FALSE(reelview::parse_options({"a.cap"}).options.help);
    // The same unknown word is an error here, since nothing before it ends the parse.
    EXPECT_EQ(reelview::parse_options({"--bogus", "a.cap"}).error, "unknown option '--bogus'");
    EXPECT_EQ(reelview::parse_options({"a.cap", "--png", "o"}).options.arguments,
              std::vector<std::string>{"a.cap"});
}

}  // namespace
