#include "platform/sim/pc/fitted_adapters.hpp"

#include "platform/sim/pc/vga.hpp"

namespace platform::sim {

std::unique_ptr<VideoAdapter> fitted_adapter(PcProfile profile) {
    switch (profile) {
        case PcProfile::VGA:
        case PcProfile::HIRES:
            return std::make_unique<Vga>();
        default:
            return nullptr;
    }
}

}  // namespace platform::sim
