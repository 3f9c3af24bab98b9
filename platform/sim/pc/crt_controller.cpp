/*
 * Wraps the written index modulo 32, so data accesses stay inside the register array: 0x2E selects
 * register 0x0E.
 */
#include "platform/sim/pc/crt_controller.hpp"

namespace platform::sim {

std::uint8_t CrtController::port_in(std::uint16_t port) const {
    return port == index_port_ ? index_ : registers_[index_];
}

void CrtController::port_out(std::uint16_t port, std::uint8_t value) {
    if (port == index_port_) {
        index_ = value % REGISTER_COUNT;
    } else {
        registers_[index_] = value;
    }
}

}  // namespace platform::sim
