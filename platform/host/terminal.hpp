// Single keys from a terminal: raw and without echo for the time of the
// read, the terminal's own settings back afterwards, also when a signal
// ends or stops the program while it waits.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/code_page.hpp"

namespace platform::host {

// One key from the terminal on standard input: its code page 850 character
// code, 0 for a key that sends an escape sequence (arrow and function keys),
// 0x1B for a lone Escape. Nothing at the end of the input. A character in
// UTF-8 (when the host's `charset` is) reads as one key.
std::optional<std::uint8_t> read_terminal_key(const HostCharset& charset);

// One byte of standard input as it stands (a read interrupted by a signal
// is tried again); nothing at the end of the input or on an error.
std::optional<std::uint8_t> read_input_byte();

}  // namespace platform::host
