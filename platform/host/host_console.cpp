/*
 * Collects teletype output in a fixed buffer and writes it to standard output when flushed, and
 * reads keys from standard input. Bytes pass through append(), which flush() empties by way of
 * write_all(). The buffer, its length and the writing flag are shared with the ending-signal
 * handler, so the order in which they are stored matters.
 */
#include "platform/host/host_console.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/host/code_page.hpp"
#include "platform/host/ending_signals.hpp"
#include "platform/host/terminal.hpp"

namespace platform::host {

namespace {

// A short write moves on and tries again: if 4 of 10 bytes go out, 6 remain. An error other than
// EINTR drops the rest silently.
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

// The console whose output an ending signal writes out: the first one made.
std::atomic<HostConsole*> console_at_signal{
    nullptr};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// An atomic built on a lock could hang the handler if the signal interrupted the lock's holder.
static_assert(std::atomic<std::size_t>::is_always_lock_free, "the handler reads the length");

}  // namespace

HostConsole::HostConsole(HostCharset charset, ConsoleFlushing flushing)
    : charset_(charset),
      line_at_a_time_(flushing == ConsoleFlushing::EACH_LINE || ::isatty(STDOUT_FILENO) != 0) {
    std::signal(SIGPIPE, SIG_IGN);
    HostConsole* none = nullptr;
    // A console made while another holds the place is not registered, so its buffer is not written
    // at a signal.
    if (console_at_signal.compare_exchange_strong(none, this)) {
        restore_at_ending_signal(flush_at_ending_signal);
    }
}

HostConsole::~HostConsole() {
    flush();
    // The exchange clears the place only if this console holds it.
    HostConsole* self = this;
    console_at_signal.compare_exchange_strong(self, nullptr);
}

void HostConsole::append(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t length = length_.load(std::memory_order_relaxed);
        if (length == buffer_.size()) {
            flush();
            length = 0;
        }
        // With 65530 bytes held, 10 new ones split: 6 fill the buffer, and 4 follow after the
        // flush.
        const std::size_t taken = std::min(bytes.size(), buffer_.size() - length);
        std::copy_n(bytes.data(), taken, buffer_.data() + length);
        // The bytes are in place before the handler can count them.
        length_.store(length + taken, std::memory_order_release);
        bytes.remove_prefix(taken);
    }
}

void HostConsole::put_char(std::uint8_t byte) {
    if (byte >= 0x80 && charset_.utf8()) {
        utf8_.clear();
        append_cp850_as_utf8(byte, utf8_);
        append(utf8_);
    } else {
        const char text = static_cast<char>(byte);
        append({&text, 1});
    }
    if (byte == '\n' && line_at_a_time_) {
        flush();
    }
}

// A newline in this text does not cause a flush, even when writing line by line.
void HostConsole::put_host_text(std::string_view text) {
    append(text);
}

void HostConsole::sound_beep(std::uint16_t /*timer_divisor*/, std::uint16_t /*wait_loops*/) {
    flush();
    write_all(STDERR_FILENO, "\a", 1);
}

void HostConsole::flush() {
    if (length_.load() == 0) {
        return;
    }
    // An ending signal that comes meanwhile finds the buffer taken and
    // leaves it: no byte goes out twice.
    writing_.store(true);
    write_all(STDOUT_FILENO, buffer_.data(), length_.load());
    // The length is zeroed before the flag is cleared; the other way round, the handler could
    // write the same bytes again.
    length_.store(0);
    writing_.store(false);
}

void HostConsole::flush_at_ending_signal() {
    HostConsole* console = console_at_signal.load();
    if (console != nullptr && !console->writing_.load()) {
        write_all(STDOUT_FILENO, console->buffer_.data(),
                  console->length_.load(std::memory_order_acquire));
    }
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
