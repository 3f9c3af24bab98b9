// The machines the tests and the programs run on, each described by what
// its BIOS and hardware answer.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/sim/pc/pc_hardware.hpp"

namespace platform::sim {

enum class PcProfile { VGA, EGA, ATI, GENOA, HIRES, CGA, MONO };

inline constexpr std::array ALL_PROFILES{PcProfile::VGA,   PcProfile::EGA,   PcProfile::ATI,
                                         PcProfile::GENOA, PcProfile::HIRES, PcProfile::CGA,
                                         PcProfile::MONO};

// "vga", "ega", "ati", "genoa", "hires", "cga", "mono".
std::string_view profile_name(PcProfile profile);
std::optional<PcProfile> find_profile(std::string_view name);

// The BIOS side of the machine: services, data bytes, ROM, controllers and
// the state it is found in. The graphics adapter and the resident interface
// are devices attached to the SimPc built from it.
PcHardware describe(PcProfile profile);

}  // namespace platform::sim
