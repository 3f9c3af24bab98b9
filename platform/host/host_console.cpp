#include "platform/host/host_console.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/host/code_page.hpp"
#include "platform/host/terminal.hpp"

namespace platform::host {

namespace {

void write_all(int descriptor, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(descriptor, bytes, count);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;  // nobody reads the console any more
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
}

constexpr std::uint16_t ESCAPE_KEY = 0x011B;

}  // namespace

HostConsole::HostConsole(HostCharset charset) : charset_(charset) {
    std::signal(SIGPIPE, SIG_IGN);
}

HostConsole::~HostConsole() {
    flush();
}

void HostConsole::put_char(std::uint8_t byte) {
    if (byte >= 0x80 && charset_.utf8()) {
        append_cp850_as_utf8(byte, pending_);
    } else {
        pending_ += static_cast<char>(byte);
    }
    // Each line goes out when it is complete, so that output sent to a file
    // or a pipe tells how far the run got, also when it is stopped.
    if (byte == '\n' || pending_.size() >= BUFFER_LIMIT) {
        flush();
    }
}

void HostConsole::put_host_text(std::string_view text) {
    pending_ += text;
    if (pending_.size() >= BUFFER_LIMIT) {
        flush();
    }
}

void HostConsole::sound_beep(std::uint16_t /*timer_divisor*/, std::uint16_t /*wait_loops*/) {
    flush();
    write_all(STDERR_FILENO, "\a", 1);
}

void HostConsole::flush() {
    write_all(STDOUT_FILENO, pending_.data(), pending_.size());
    pending_.clear();
}

std::uint16_t HostKeyboard::read_key() {
    console_.flush();
    if (::isatty(STDIN_FILENO) == 0) {
        return read_input_byte().value_or(ESCAPE_KEY);
    }
    const std::optional<std::uint8_t> key = read_terminal_key(charset_);
    return key ? *key : ESCAPE_KEY;
}

}  // namespace platform::host
