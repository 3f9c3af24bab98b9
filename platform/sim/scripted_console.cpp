/*
 * Each write, beep and key read adds to one shared transcript, so their relative order survives,
 * while the output string takes written bytes alone and the key queue is emptied from the front.
 */
#include "platform/sim/scripted_console.hpp"

#include <cstdio>

namespace platform::sim {

void ScriptedConsole::add_keys(const std::string& keys) {
    for (const char key : keys) {
        keys_.push_back(static_cast<std::uint8_t>(key));
    }
}

void ScriptedConsole::put_char(std::uint8_t byte) {
    output_ += static_cast<char>(byte);
    transcript_ += static_cast<char>(byte);
}

void ScriptedConsole::sound_beep(std::uint16_t timer_divisor, std::uint16_t wait_loops) {
    ++beeps_;
    beep_divisor_ = timer_divisor;
    beep_wait_loops_ = wait_loops;
    transcript_ += "<beep>";
}

std::uint16_t ScriptedConsole::read_key() {
    constexpr std::uint8_t ESCAPE = 0x1B;
    std::uint8_t key = ESCAPE;
    if (!keys_.empty()) {
        key = keys_.front();
        keys_.pop_front();
    }
    ++keys_read_;
    // Space (0x20) falls outside the range and is logged by its code, 20, as Escape is by 1B; the
    // letter a is logged as itself.
    if (key > 0x20 && key < 0x7F) {
        transcript_ += std::string("<key:") + static_cast<char>(key) + ">";
    } else {
        char code[16];
        std::snprintf(code, sizeof code, "<key:%02X>", key);
        transcript_ += code;
    }
    return key;
}

}  // namespace platform::sim
