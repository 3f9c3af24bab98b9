// Code page 850 inside, UTF-8 outside: the programs keep names and texts in
// the code page of the DOS machines the files come from, and the host speaks
// UTF-8 when its locale says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host {

// The byte that stands for a character code page 850 does not have. It is
// not a valid DOS name character, and no host name is opened by it.
inline constexpr char UNMAPPABLE = 0x7F;

// True when the character set of the user's locale (setlocale and
// nl_langinfo(CODESET)) is UTF-8.
bool locale_is_utf8();

// Appends the UTF-8 form of one code page 850 byte.
void append_cp850_as_utf8(std::uint8_t byte, std::string& out);
// The whole text as UTF-8.
std::string cp850_to_utf8(std::string_view text);
// UTF-8 text in code page 850; characters it lacks become UNMAPPABLE, and
// bytes that are not UTF-8 stay as they are.
std::string utf8_to_cp850(std::string_view text);

}  // namespace platform::host
