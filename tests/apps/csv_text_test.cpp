/*
 * Pins down the exact bytes of the CSV output: where fields are quoted, how rows end, and how text
 * that is not valid UTF-8 is repaired.
 */
#include "apps/csv_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Comma, quote, line feed and carriage return each force quotes, and an inner quote is doubled.
// The empty last field stays bare when quoted by need, leaving a comma right before the CR LF.
TEST(CsvText, QuotesOnlyWhereRfc4180NeedsItOrWhereEveryFieldIsAsked) {
    const std::vector<std::string> fields{"plain", "a,b", "say \"hi\"", "two\nlines", "cr\r", ""};
    EXPECT_EQ(csv_row(fields, CsvQuoting::WHERE_NEEDED),
              "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\",\r\n");
    EXPECT_EQ(csv_row({"1", "", "x\"y"}, CsvQuoting::EVERY_FIELD), "\"1\",\"\",\"x\"\"y\"\r\n");
}

// Replacement goes byte by byte, not once per broken sequence: the cut-short E2 82 gives two
// replacement characters, and the four bytes past U+10FFFF give four.
TEST(CsvText, EverySequenceThatIsNotUtf8BecomesTheReplacementCharacter) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                 // two-byte
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},                           // three-byte
        {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},                   // four-byte
        {"caf\xE9", "caf" + replacement},                           // Latin-1
        {"\xC0\xAF", replacement + replacement},                    // overlong
        {"\xE0\x80\xAF", replacement + replacement + replacement},  // overlong
        {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
        {"\xF4\x90\x80\x80",
         replacement + replacement + replacement + replacement},  // past U+10FFFF
        {"\xE2\x82", replacement + replacement},                  // cut short
        {"\x80x", replacement + "x"},                             // a lone continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(valid_utf8(c.in), c.out);
    }
}

}  // namespace
