// The graphics adapter fitted in each named machine.
#pragma once

#include <memory>

#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

// A VGA in the `vga` and `hires` machines (its planes and palette registers
// also serve the `ega`), ATI's and Genoa's banked VGAs in `ati` and
// `genoa`; none in `cga` and `mono` (their BIOS answers, but nothing lies
// behind the window at 0xA000).
std::unique_ptr<VideoAdapter> fitted_adapter(PcProfile profile);

}  // namespace platform::sim
