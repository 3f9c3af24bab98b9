#include "platform/sim/pc/fitted_adapters.hpp"

#include "platform/sim/pc/banked_vga.hpp"
#include "platform/sim/pc/vga.hpp"

namespace platform::sim {

std::unique_ptr<VideoAdapter> fitted_adapter(PcProfile profile) {
    switch (profile) {
        // The EGA's planes and palette registers work as the VGA's; its
        // BIOS offers only the EGA modes, and the colours a VGA's DAC holds
        // by default in those modes are the ones an EGA monitor shows.
        case PcProfile::EGA:
        case PcProfile::VGA:
        case PcProfile::HIRES:
            return std::make_unique<Vga>();
        case PcProfile::ATI:
            return make_ati_vga_wonder();
        case PcProfile::GENOA:
            return make_genoa_super_vga();
        default:
            return nullptr;
    }
}

}  // namespace platform::sim
