// The simulated machine of the fuzz targets that never reach the display:
// a fresh disk and console per input, and one PC for the whole fuzzing
// session, since building a PC's memory for every input would cost more
// than the run itself and those runs never touch it.
#pragma once

#include <string>

#include "core/utility_run.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "platform/sim/scripted_console.hpp"
#include "tests/support/sim_run.hpp"

namespace fuzzing {

struct FileMachine {
    platform::sim::MemoryFiles files;
    platform::sim::ScriptedConsole console;

    void run(UtilityMode mode, const std::string& tail) {
        static platform::sim::SimPc untouched_pc(
            platform::sim::describe(platform::sim::PcProfile::VGA));
        UtilityRun run(fixture::test_deliverable(mode), {files, console, console, untouched_pc},
                       tail);
        run_utility(run);
    }
};

}  // namespace fuzzing
