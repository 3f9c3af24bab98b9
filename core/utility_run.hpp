// One run of a utility: the machine it talks to, the state records of the
// frame and the hooks of its mode. A program makes one in the run type of
// its mode, which adds the mode's own state, and hands it to run_utility; a
// test makes one per case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/deliverable.hpp"
#include "core/program_state.hpp"
#include "core/run_outcome.hpp"
#include "core/utility_mode.hpp"
#include "platform/platform.hpp"

namespace core {

// What a hook tells the run: go on, or end the run here.
enum class RunCourse : std::uint8_t { GO_ON, STOP };

class UtilityRun {
  public:
    virtual ~UtilityRun() = default;
    UtilityRun(const UtilityRun&) = delete;
    UtilityRun& operator=(const UtilityRun&) = delete;

    // The hooks of the mode, which the frame calls.
    // Before the source opens; STOP when the run ends there, the hook having
    // said why. A mode without a preparation goes on.
    virtual RunCourse prepare() { return RunCourse::GO_ON; }
    // The record in `record_header`, whose body follows in the source; STOP
    // when the run is to end at once.
    virtual RunCourse handle_record() = 0;
    // Before every byte of a message, its terminator included, and when a
    // key wait ends the run. A mode without one prints as it is.
    virtual void before_message() {}

    const Deliverable& deliverable;
    platform::Platform platform;
    const std::string_view command_tail;
    ProgramState state;
    RunOutcome outcome = RunOutcome::DONE;

  protected:
    // For the run type of `mode`. `command_tail` is the text after the
    // program name, as DOS keeps it in the program prefix: a blank, then
    // the arguments.
    UtilityRun(UtilityMode mode, const Deliverable& fixed, platform::Platform machine,
               std::string_view tail)
        : deliverable(fixed), platform(machine), command_tail(tail), state(mode) {}
};

// The main routine: banner, command tail, the mode's preparation, the record
// loop and the error exit. Returns when the run is over: with nothing when it
// came to its own end, or with the EndOfRun a key wait threw, once the source
// is closed and the mode's before-message hook has run (the screen is back
// in text mode).
std::optional<platform::EndOfRun> run_utility(UtilityRun& run);

}  // namespace core
