// A console that passes everything on and keeps the text written since it
// was last asked, so that the window can show what the run said (a picture
// the hardware refused) where the user looks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/platform.hpp"

namespace viewer {

class NotedConsole final : public platform::Console {
  public:
    explicit NotedConsole(platform::Console& console) : console_(console) {}

    void put_char(std::uint8_t byte) override {
        console_.put_char(byte);
        noted_ += static_cast<char>(byte);
    }
    void sound_beep(std::uint16_t timer_divisor, std::uint16_t wait_loops) override {
        console_.sound_beep(timer_divisor, wait_loops);
    }
    // The text written since the last call, in code page 850.
    std::string take() { return std::exchange(noted_, {}); }

  private:
    platform::Console& console_;
    std::string noted_;
};

}  // namespace viewer
