#include <gtest/gtest.h>

#include <string>

#include "platform/host/shown_names.hpp"

namespace {

using platform::host::quoted_name;
using platform::host::shown_name;

// Names as they are shown, and as `ls --quoting-style=shell-escape` quotes
// those with control characters in them.
TEST(ShownNames, ControlCharactersAreQuotedForTheShell) {
    struct NameCase {
        std::string name;
        std::string shown;
    };
    const NameCase cases[] = {
        {"film.cap", "film.cap"},
        {"My Pictures/FILM.CAP", "My Pictures/FILM.CAP"},
        {"it's.cap", "it's.cap"},
        {"\xC3\xA9t\xC3\xA9.cap", "\xC3\xA9t\xC3\xA9.cap"},  // été: printable UTF-8
        {"caf\xE9.cap", "caf\xE9.cap"},                      // Latin-1: not UTF-8, but no control
        {"ctl\x01\x1B[31m.cap", "'ctl'$'\\001\\033''[31m.cap'"},
        {"tab\there", "'tab'$'\\t''here'"},
        {"it's\nx", "'it'\\''s'$'\\n''x'"},
        {"a\ab\rc\bd\fe\vf\x7Fg", "'a'$'\\a''b'$'\\r''c'$'\\b''d'$'\\f''e'$'\\v''f'$'\\177''g'"},
        {"x\x1B", "'x'$'\\033'"},
        {"\x1Bx", "$'\\033''x'"},
        {"c1\xC2\x9Bx", "'c1'$'\\302\\233''x'"},  // CSI as a C1 control in UTF-8
        {"c1\x9B[2Jx", "'c1'$'\\233''[2Jx'"},     // CSI of an 8-bit terminal
        {"\xE9\x01", "$'\\351\\001'"},            // with a control, every stray byte too
        {"\xC3\xA9\x01", "'\xC3\xA9'$'\\001'"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_name(c.name), c.shown);
    }
}

TEST(ShownNames, QuotedNamesAlwaysGetQuotes) {
    EXPECT_EQ(quoted_name("film.cap"), "'film.cap'");
    EXPECT_EQ(quoted_name("it's"), "'it'\\''s'");
    EXPECT_EQ(quoted_name(""), "''");
}

}  // namespace
