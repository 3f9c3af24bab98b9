#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/code_page.hpp"

namespace {

using platform::host::cp850_to_utf8;
using platform::host::UNMAPPABLE;
using platform::host::utf8_to_cp850;

TEST(CodePage, CharactersGoBothWays) {
    struct Pair {
        std::string cp850;
        std::string utf8;
    };
    const Pair pairs[] = {
        {"film.cap", "film.cap"},
        {"\x82t\x82", "\xC3\xA9t\xC3\xA9"},                        // été
        {"\x9A", "\xC3\x9C"},                                      // Ü
        {"\xE1", "\xC3\x9F"},                                      // ß
        {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // box corners
        {"\xF4", "\xC2\xB6"},                                      // the message terminator's glyph
        {"\xFF", "\xC2\xA0"},                                      // no-break space
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.utf8);
        EXPECT_EQ(cp850_to_utf8(pair.cp850), pair.utf8);
        EXPECT_EQ(utf8_to_cp850(pair.utf8), pair.cp850);
    }
}

TEST(CodePage, WhatCodePage850LacksBecomesTheUnmappableByte) {
    const std::string unmappable(1, UNMAPPABLE);
    EXPECT_EQ(utf8_to_cp850("\xE2\x82\xAC"), unmappable);                    // €
    EXPECT_EQ(utf8_to_cp850("a\xF0\x9F\x98\x80z"), "a" + unmappable + "z");  // emoji
}

// Names from old disks hold bytes of some 8-bit code page: they go in as
// they stand, so that the host name is found again.
TEST(CodePage, BytesThatAreNotUtf8StayAsTheyAre) {
    const std::string cases[] = {
        "caf\xE9.cap",               // Latin-1 e acute
        "\xC3",                      // cut short
        "\xC3x",                     // no continuation byte
        "\xFF-",                     // never UTF-8
        "\x80",                      // a continuation byte alone
        std::string("\xC0\x80", 2),  // an overlong zero, which would end the name
        "\xE0\x80\xAF",              // an overlong slash, which would split it
        "\xED\xA0\x80",              // a surrogate
        "\xF4\x90\x80\x80",          // past U+10FFFF
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(utf8_to_cp850(bytes), bytes);
    }
    // The valid characters around such a byte are still converted.
    EXPECT_EQ(utf8_to_cp850("\xC3\xA9-\xE9"), "\x82-\xE9");
}

TEST(CodePage, LocaleIsTheCharacterSetOfTheLocaleTheCLibraryTakes) {
    struct LocaleCase {
        const char* all;
        const char* ctype;
        const char* lang;
        bool utf8;
    };
    // C.UTF-8 is installed with every C library of the build's systems; the
    // other UTF-8 names are not installed locales, so the C library falls
    // back to "C", whatever their names say.
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, false},       {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "C.utf8", true},       {nullptr, "C", "C.UTF-8", false},
        {"C.UTF-8", "C", nullptr, true},          {"POSIX", nullptr, "C.UTF-8", false},
        {nullptr, nullptr, "xx_YY.UTF-8", false}, {nullptr, "C.UTF-8", "POSIX", true},
    };
    for (const LocaleCase& c : cases) {
        const auto set = [](const char* name, const char* value) {
            if (value != nullptr) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        };
        set("LC_ALL", c.all);
        set("LC_CTYPE", c.ctype);
        set("LANG", c.lang);
        EXPECT_EQ(platform::host::locale_is_utf8(), c.utf8)
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// Text in ASCII reads the same in both character sets, so it leaves the
// locale unasked; the first character outside ASCII asks it, once.
TEST(CodePage, TheHostCharsetAsksTheLocaleAtTheFirstCharacterOutsideAscii) {
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C.UTF-8", 1);
    const platform::host::HostCharset charset;
    EXPECT_EQ(charset.to_cp850("FILM.CAP"), "FILM.CAP");
    EXPECT_EQ(charset.to_host("PICS\\HOLIDA01.PIC"), "PICS\\HOLIDA01.PIC");
    // Had the ASCII names asked, the answer would still be UTF-8.
    setenv("LANG", "C", 1);
    EXPECT_EQ(charset.to_cp850("\xC3\xA9T\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
    setenv("LANG", "C.UTF-8", 1);
    EXPECT_FALSE(charset.utf8());
    EXPECT_EQ(charset.to_host("\x82"), "\x82");

    const platform::host::HostCharset asked;
    EXPECT_EQ(asked.to_host("\x82t\x82"), "\xC3\xA9t\xC3\xA9");
    setenv("LANG", "C", 1);
    EXPECT_EQ(asked.to_cp850("\xC3\xA9"), "\x82");
    unsetenv("LANG");
}

}  // namespace
