// A console for tests: it records the bytes written, the beeps and the key
// reads in the order they happened, and answers key reads from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace platform::sim {

class ScriptedConsole final : public Console, public Keyboard {
  public:
    // Keys to answer with, in order: character codes, 0 for a key without
    // one. When the script runs out, every read gives Escape.
    void add_keys(const std::string& keys);

    void put_char(std::uint8_t byte) override;
    void sound_beep(std::uint16_t timer_divisor, std::uint16_t wait_loops) override;
    std::uint16_t read_key() override;

    // The bytes written, nothing else.
    [[nodiscard]] const std::string& output() const { return output_; }
    // Bytes written with "<beep>" where a beep sounded and "<key:c>" where a
    // key was read (c the key, or its code in hex when not printable).
    [[nodiscard]] const std::string& transcript() const { return transcript_; }
    [[nodiscard]] int beeps() const { return beeps_; }
    [[nodiscard]] int keys_read() const { return keys_read_; }
    [[nodiscard]] std::size_t keys_left() const { return keys_.size(); }
    // The timer divisor and wait of the last beep.
    [[nodiscard]] std::uint16_t beep_divisor() const { return beep_divisor_; }
    [[nodiscard]] std::uint16_t beep_wait_loops() const { return beep_wait_loops_; }

  private:
    std::deque<std::uint8_t> keys_;
    std::string output_;
    std::string transcript_;
    int beeps_ = 0;
    int keys_read_ = 0;
    std::uint16_t beep_divisor_ = 0;
    std::uint16_t beep_wait_loops_ = 0;
};

}  // namespace platform::sim
