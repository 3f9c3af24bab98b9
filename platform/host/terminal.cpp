#include "platform/host/terminal.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/host/code_page.hpp"
#include "platform/host/ending_signals.hpp"

namespace platform::host {

namespace {

// A signal handler can reach no object of the run, so the settings to give
// back live here: the one process-wide state of the programs, and only
// while a key is awaited.
struct TerminalState {
    termios cooked{};
    termios raw{};
    volatile std::sig_atomic_t is_raw = 0;
    volatile std::sig_atomic_t stopped_raw = 0;
    bool handlers_installed = false;
};
TerminalState terminal;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void give_back_settings() {
    if (terminal.is_raw != 0) {
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal.cooked);
        terminal.is_raw = 0;
    }
}

void on_continue(int signal_number);

void on_stop(int signal_number) {
    terminal.stopped_raw = terminal.is_raw;
    give_back_settings();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_continue(int /*signal_number*/) {
    std::signal(SIGTSTP, on_stop);
    if (terminal.stopped_raw != 0) {
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal.raw);
        terminal.is_raw = 1;
        terminal.stopped_raw = 0;
    }
}

void install_handlers() {
    if (terminal.handlers_installed) {
        return;
    }
    terminal.handlers_installed = true;
    restore_at_ending_signal(give_back_settings);
    std::signal(SIGTSTP, on_stop);
    std::signal(SIGCONT, on_continue);
}

// Reads one byte; `wait` false gives up after a tenth of a second, which
// is how a lone Escape is told from the start of an escape sequence.
std::optional<std::uint8_t> next_byte(bool wait) {
    termios settings = terminal.raw;
    settings.c_cc[VMIN] = wait ? 1 : 0;
    settings.c_cc[VTIME] = wait ? 0 : 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    return read_input_byte();
}

// The rest of an escape sequence, so that one key is one read.
void skip_escape_sequence(std::uint8_t introducer) {
    if (introducer == 'O') {
        next_byte(false);
        return;
    }
    if (introducer != '[') {
        return;  // Alt with a key
    }
    for (;;) {
        const std::optional<std::uint8_t> byte = next_byte(false);
        if (!byte || (*byte >= 0x40 && *byte <= 0x7E)) {
            return;
        }
    }
}

std::uint8_t decode_key(std::uint8_t lead, const HostCharset& charset) {
    constexpr std::uint8_t ESCAPE = 0x1B;
    if (lead == ESCAPE) {
        const std::optional<std::uint8_t> introducer = next_byte(false);
        if (!introducer) {
            return ESCAPE;
        }
        skip_escape_sequence(*introducer);
        return 0;
    }
    if (lead < 0xC0 || !charset.utf8()) {
        return lead;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::string sequence(1, static_cast<char>(lead));
    while (sequence.size() < length) {
        const std::optional<std::uint8_t> byte = next_byte(false);
        if (!byte) {
            break;
        }
        sequence += static_cast<char>(*byte);
    }
    const std::string key = utf8_to_cp850(sequence);
    return key.size() == 1 && key[0] != UNMAPPABLE ? static_cast<std::uint8_t>(key[0]) : 0;
}

}  // namespace

std::optional<std::uint8_t> read_input_byte() {
    std::uint8_t byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return std::nullopt;
    }
}

std::optional<std::uint8_t> read_terminal_key(const HostCharset& charset) {
    if (::tcgetattr(STDIN_FILENO, &terminal.cooked) != 0) {
        return std::nullopt;
    }
    install_handlers();
    terminal.raw = terminal.cooked;
    terminal.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    terminal.raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
    terminal.is_raw = 1;
    std::optional<std::uint8_t> key;
    if (const std::optional<std::uint8_t> lead = next_byte(true)) {
        key = decode_key(*lead, charset);
    }
    give_back_settings();
    return key;
}

}  // namespace platform::host
