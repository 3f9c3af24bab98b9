// A 6845-style CRT controller: an index register at its base port selects
// one of its registers, which the data port one above reads and writes.
// Registers 0x0E and 0x0F hold the cursor location.
#pragma once

#include <array>
#include <cstdint>

namespace platform::sim {

class CrtController {
  public:
    explicit CrtController(std::uint16_t index_port) : index_port_(index_port) {}

    [[nodiscard]] bool has_port(std::uint16_t port) const {
        return port == index_port_ || port == index_port_ + 1;
    }
    [[nodiscard]] std::uint8_t port_in(std::uint16_t port) const;
    void port_out(std::uint16_t port, std::uint8_t value);

    [[nodiscard]] std::uint8_t index() const { return index_; }
    [[nodiscard]] std::uint8_t reg(std::uint8_t number) const {
        return registers_[number % REGISTER_COUNT];
    }

  private:
    static constexpr std::uint8_t REGISTER_COUNT = 32;  // the index register's 5 bits

    std::uint16_t index_port_;
    std::uint8_t index_ = 0;
    std::array<std::uint8_t, REGISTER_COUNT> registers_{};
};

}  // namespace platform::sim
