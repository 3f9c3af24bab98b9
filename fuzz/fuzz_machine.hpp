// The simulated machines of the fuzz targets: a fresh disk and console for
// every input, and one PC of each profile for the whole fuzzing session,
// with its call log off. Building a PC's display memory for every input
// would cost more than most runs; each display run ends back in text mode,
// and the next mode set clears the display memory again.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "core/utility_run.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "platform/sim/scripted_console.hpp"
#include "tests/support/sim_run.hpp"

namespace fuzzing {

// The session's PC of `profile`, for a new run: the far addresses the last
// run's buffers were given are gone with them.
inline platform::sim::SimPc& session_pc(platform::sim::PcProfile profile) {
    static std::array<std::unique_ptr<platform::sim::SimPc>, platform::sim::ALL_PROFILES.size()>
        machines;
    std::unique_ptr<platform::sim::SimPc>& pc = machines.at(static_cast<std::size_t>(profile));
    if (!pc) {
        pc = std::make_unique<platform::sim::SimPc>(platform::sim::describe(profile),
                                                    platform::sim::fitted_adapter(profile));
        pc->log().set_recording(false);
    }
    pc->memory().unmap_areas();
    return *pc;
}

struct FileMachine {
    platform::sim::MemoryFiles files;
    platform::sim::ScriptedConsole console;

    [[nodiscard]] platform::Platform platform(platform::sim::SimPc& pc) {
        return {files, console, console, pc};
    }
    // A whole run of the utility of `mode`, on the session's `vga` PC.
    void run(UtilityMode mode, const std::string& tail) {
        UtilityRun run(fixture::test_deliverable(mode),
                       platform(session_pc(platform::sim::PcProfile::VGA)), tail);
        run_utility(run);
    }
};

}  // namespace fuzzing
