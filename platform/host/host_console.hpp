// The console on a host: teletype bytes to standard output, the beep as a
// BEL byte on standard error, keys from standard input.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/code_page.hpp"
#include "platform/platform.hpp"

namespace platform::host {

// When the console writes out what it holds, besides key waits, beeps, a
// full buffer, the end and an ending signal: at each line end too, or not
// (on a terminal always at each line end).
enum class ConsoleFlushing : std::uint8_t { EACH_LINE, WHEN_FULL };

class HostConsole final : public Console {
  public:
    // Bytes of 0x80 and above go out as the UTF-8 form of their code page
    // 850 character when the host's `charset` is UTF-8.
    // Output that nobody reads any more ends nothing: a run goes on when the
    // reader of its output stops (SIGPIPE is ignored), since the files it
    // writes matter more than its messages.
    explicit HostConsole(HostCharset charset,
                         ConsoleFlushing flushing = ConsoleFlushing::EACH_LINE);
    ~HostConsole() override;
    HostConsole(const HostConsole&) = delete;
    HostConsole& operator=(const HostConsole&) = delete;

    void put_char(std::uint8_t byte) override;
    // Text of the host's own, such as a file name as the user gave it: its
    // bytes go out as they stand, in order with the teletype's.
    void put_host_text(std::string_view text);
    void sound_beep(std::uint16_t timer_divisor, std::uint16_t wait_loops) override;
    // Writes out what is buffered: before every key read, before every beep
    // (so that standard output and standard error keep their order), when
    // the buffer is full, at the end, and when an ending signal stops the
    // program; with EACH_LINE or on a terminal, each line as it is complete.
    void flush();

  private:
    static constexpr std::size_t BUFFER_BYTES = 65536;

    void append(std::string_view bytes);
    // What the signal handler does: writes out what is buffered, unless
    // flush() is doing so just then.
    static void flush_at_ending_signal();

    HostCharset charset_;
    bool line_at_a_time_;
    // Only the first length_ bytes are ever read: left unset, its pages
    // are touched only as far as the output goes.
    std::array<char, BUFFER_BYTES> buffer_;
    std::atomic<std::size_t> length_{0};
    std::atomic<bool> writing_{false};
    std::string utf8_;
};

// Keys one at a time, without echo and without waiting for Enter. On a
// terminal a key without a character code (an escape sequence) reads as 0;
// elsewhere each byte is one key. At the end of the input every read gives
// Escape, so a prompt nobody can answer ends the run.
class HostKeyboard final : public Keyboard {
  public:
    HostKeyboard(HostConsole& console, HostCharset charset)
        : console_(console), charset_(charset) {}

    std::uint16_t read_key() override;

  private:
    HostConsole& console_;
    HostCharset charset_;
};

}  // namespace platform::host
