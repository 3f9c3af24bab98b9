// The simulated machines of the fuzz targets: a fresh disk and console for
// every input, and one PC of each profile for the whole fuzzing session,
// with its call log off. Building a PC's display memory for every input
// would cost more than most runs; each display run ends back in text mode,
// and the next mode set clears the display memory again.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/utility_run.hpp"
#include "fixtures/sim_run.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/hires_interface.hpp"
#include "platform/sim/pc/pc_hardware.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "platform/sim/scripted_console.hpp"

namespace fuzzing {

// The session's PC of `profile`, for a new run: the far addresses the last
// run's buffers were given are gone with them, and a resident driver starts
// afresh, answering as `driver` says (by default as the profile's does).
inline platform::sim::SimPc& session_pc(
    platform::sim::PcProfile profile,
    std::optional<platform::sim::AdapterInterfaceHardware> driver = std::nullopt) {
    struct SessionPc {
        std::unique_ptr<platform::sim::SimPc> pc;
        std::optional<platform::sim::AdapterInterfaceHardware> driver;
    };
    static std::array<SessionPc, platform::sim::ALL_PROFILES.size()> machines;
    SessionPc& session = machines.at(static_cast<std::size_t>(profile));
    if (!session.pc) {
        const platform::sim::PcHardware hardware = platform::sim::describe(profile);
        session.pc = std::make_unique<platform::sim::SimPc>(hardware,
                                                            platform::sim::fitted_adapter(profile));
        session.pc->log().set_recording(false);
        session.driver = hardware.adapter_interface;
    }
    session.pc->memory().unmap_areas();
    if (auto* resident =
            dynamic_cast<platform::sim::HiresInterface*>(session.pc->resident_interface())) {
        resident->restart(driver.value_or(*session.driver));
    }
    return *session.pc;
}

struct FileMachine {
    platform::sim::MemoryFiles files;
    platform::sim::ScriptedConsole console;

    [[nodiscard]] platform::Platform platform() { return {files, console, console}; }
    // A whole run of the utility of `mode`; a display run is on the
    // session's `vga` PC.
    void run(core::UtilityMode mode, const std::string& tail) {
        fixture::run_in_mode(mode, platform(), session_pc(platform::sim::PcProfile::VGA), tail);
    }
};

}  // namespace fuzzing
