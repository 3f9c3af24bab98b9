// The resident interface of a high-resolution adapter as the simulated PC
// reaches it: a driver loaded before the program, behind interrupt 0x7F,
// whose entry table holds far routines that take the far address of a
// parameter block in the program's memory.
#pragma once

#include <optional>

#include "platform/pc.hpp"
#include "platform/sim/pc/pc_memory.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

class ResidentInterface {
  public:
    virtual ~ResidentInterface() = default;

    // Loads the driver into `memory`: its routines and entry table.
    virtual void install(PcMemory& memory) = 0;
    // Where the driver put its interrupt 0x7F handler.
    [[nodiscard]] virtual FarAddress handler() const = 0;
    // Interrupt 0x7F, AX = 0x0105: the far address of the entry table, or
    // nothing (carry set).
    virtual std::optional<FarAddress> entry_table() = 0;
    // A far call of the routine at `entry` with the block at `block`; the
    // driver reads and writes the program's memory through `memory`.
    virtual void far_call(FarAddress entry, FarAddress block, PcMemory& memory) = 0;
    // What the adapter's own display shows, while it is in use.
    [[nodiscard]] virtual std::optional<ScreenImage> screen() const = 0;
};

}  // namespace platform::sim
