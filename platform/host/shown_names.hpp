// File names as the host form of the programs prints them: a name with a
// control character in it (ESC would recolour the terminal, CR would
// overwrite the line) is quoted the way GNU tools quote it for the shell
// (`ls --quoting-style=shell-escape`), so that what is shown is harmless and
// can be pasted back into a command line. Every other name is shown as it
// stands.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// True when `name` holds a control character: a byte below 0x20, DEL, a
// C1 control (U+0080 to U+009F) in UTF-8, or a byte 0x80 to 0x9F outside
// UTF-8, which an 8-bit terminal and Latin-1 text take as a C1 control.
bool has_control_characters(std::string_view name);

// `name` in single quotes for the shell: a quote as \', and each run of
// control characters and bytes that are not UTF-8 as $'...' with C escapes
// (\t, \n, \033, ...). The result is printable UTF-8 throughout:
// ctl<SOH><ESC>[31m.cap becomes 'ctl'$'\001\033''[31m.cap'.
std::string quoted_name(std::string_view name);

// `name` as it stands, or quoted_name(name) when it has control characters.
std::string shown_name(std::string_view name);

}  // namespace platform::host
