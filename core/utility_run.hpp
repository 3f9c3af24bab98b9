// One run of a utility: the machine it talks to and the state records of
// the frame. A program makes one (the run type of its mode, which adds the
// mode's own state) and hands it to run_utility; a test makes one per case.
#pragma once

#include <optional>
#include <string_view>

#include "core/deliverable.hpp"
#include "core/program_state.hpp"
#include "core/run_outcome.hpp"
#include "platform/platform.hpp"

class UtilityRun {
  public:
    // `command_tail` is the text after the program name, as DOS keeps it in
    // the program prefix: a blank, then the arguments.
    UtilityRun(const Deliverable& fixed, platform::Platform machine, std::string_view tail)
        : deliverable(fixed), platform(machine), command_tail(tail), state(fixed.mode) {}
    virtual ~UtilityRun() = default;
    UtilityRun(const UtilityRun&) = delete;
    UtilityRun& operator=(const UtilityRun&) = delete;

    const Deliverable& deliverable;
    platform::Platform platform;
    const std::string_view command_tail;
    ProgramState state;
    RunOutcome outcome = RunOutcome::DONE;
};

// The main routine: banner, command tail, the mode's preparation, the record
// loop and the error exit. Returns when the run is over: with nothing when it
// came to its own end, or with the EndOfRun a key wait threw, once the source
// is closed and the screen is back in text mode.
std::optional<platform::EndOfRun> run_utility(UtilityRun& run);
