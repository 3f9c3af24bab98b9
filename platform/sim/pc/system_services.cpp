// The services of the simulated PC outside the video BIOS: the multitasker
// call of interrupt 0x15, the DOS vector query, and the resident interface
// of a high-resolution adapter behind interrupt 0x7F.
#include "platform/sim/pc/sim_pc.hpp"

namespace platform::sim {

std::uint16_t SimPc::multitasker_version() {
    log_.add("multitasker_version");
    return multitasker_version_;
}

FarAddress SimPc::interrupt_vector(std::uint8_t number) {
    log_.add([&] { return "interrupt_vector " + hex(number, 2); });
    const auto slot = static_cast<std::uint16_t>(number * 4);
    return {memory_.read_word({0, static_cast<std::uint16_t>(slot + 2)}),
            memory_.read_word({0, slot})};
}

std::optional<FarAddress> SimPc::adapter_entry_query() {
    log_.add("adapter_entry_query");
    return resident_ != nullptr ? resident_->entry_table() : std::nullopt;
}

FarAddress SimPc::far_address_of(std::span<std::uint8_t> area) {
    const FarAddress address = memory_.map_area(area);
    log_.add([&] { return "far_address_of " + hex(address) + " " + std::to_string(area.size()); });
    return address;
}

void SimPc::far_call(FarAddress entry, FarAddress block) {
    log_.add([&] { return "far_call " + hex(entry) + " " + hex(block); });
    // Without a resident driver nothing lies at the entry; the program only
    // calls there after the entry query has answered.
    if (resident_ != nullptr) {
        resident_->far_call(entry, block, memory_);
    }
}

}  // namespace platform::sim
