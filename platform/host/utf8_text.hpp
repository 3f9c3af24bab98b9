// UTF-8 as the host's names and texts hold it: shortest forms only, no
// surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::host {

// The length of the UTF-8 character at `at`, or 0 when the bytes there are
// not one.
std::size_t utf8_length(std::string_view text, std::size_t at);

// True for text that is UTF-8 throughout.
bool is_utf8(std::string_view text);

}  // namespace platform::host
