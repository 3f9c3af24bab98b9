// A run of the shared code on the simulated platform.
#pragma once

#include <optional>
#include <string>

#include "core/deliverable.hpp"
#include "core/utility_run.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "platform/sim/scripted_console.hpp"

namespace fixture {

// Banner and usage that tests recognise, for each mode.
const Deliverable& test_deliverable(UtilityMode mode);
// What every run prints first: the test banner and the notice line.
std::string run_opening(UtilityMode mode);
// A whole run of the utility of `mode` in the run type of that mode; only a
// display run is given `pc`.
std::optional<platform::EndOfRun> run_in_mode(UtilityMode mode, platform::Platform machine,
                                              platform::Pc& pc, const std::string& tail);

struct SimMachine {
    SimMachine() : SimMachine(platform::sim::PcProfile::VGA) {}
    // The machine of `profile` with its graphics adapter.
    explicit SimMachine(platform::sim::PcProfile profile)
        : pc(platform::sim::describe(profile), platform::sim::fitted_adapter(profile)) {}
    // A machine whose PC is `hardware`, without a graphics adapter.
    explicit SimMachine(const platform::sim::PcHardware& hardware) : pc(hardware) {}

    platform::sim::MemoryFiles files;
    platform::sim::ScriptedConsole console;
    platform::sim::SimPc pc;

    platform::Platform platform() { return {files, console, console}; }
    // Runs the utility of `mode` with the command tail `tail`.
    void run(UtilityMode mode, const std::string& tail);
    // The console output after the banner and notice line.
    [[nodiscard]] std::string output_after_opening(UtilityMode mode) const;
};

}  // namespace fixture
