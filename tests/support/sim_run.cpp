/*
 * Runs a utility on a simulated machine, with short banners and usage texts in place of real ones.
 * SimMachine::run passes its platform and PC to run_in_mode, which picks the run type for the mode
 * and drives it through run_utility. Tests then read the console through output_after_opening,
 * which strips the text that run_opening expects at the start.
 */
#include "tests/support/sim_run.hpp"

#include "core/messages.hpp"
#include "display/display_run.hpp"
#include "split/split_run.hpp"
#include "typeinfo/picture_type.hpp"

namespace fixture {

namespace {

constexpr Deliverable TYPE_REPORT{UtilityMode::TYPE_REPORT, "\rBANNER 1\r\n\xF4",
                                  "USAGE 1\r\n\n\xF4", TYPE_REPORT_ROUTINES};
constexpr Deliverable DISPLAY{UtilityMode::DISPLAY, "\rBANNER 2\r\n\xF4", "USAGE 2\r\n\n\xF4",
                              DISPLAY_ROUTINES};
constexpr Deliverable SPLIT{UtilityMode::SPLIT, "\rBANNER 3\r\n\xF4", "USAGE 3\r\n\n\xF4",
                            SPLIT_ROUTINES};

// The text has no stored length, so it must contain MESSAGE_END. The cast matters where char is
// signed: 0xF4 would otherwise read as -12.
std::string text_of(MessageText text) {
    std::string out;
    for (const char* p = text.bytes(); static_cast<std::uint8_t>(*p) != MESSAGE_END; ++p) {
        out += *p;
    }
    return out;
}

}  // namespace

// SPLIT is returned behind the switch, so the function has a result on each path without a default
// case.
const Deliverable& test_deliverable(UtilityMode mode) {
    switch (mode) {
        case UtilityMode::TYPE_REPORT:
            return TYPE_REPORT;
        case UtilityMode::DISPLAY:
            return DISPLAY;
        case UtilityMode::SPLIT:
            break;
    }
    return SPLIT;
}

std::string run_opening(UtilityMode mode) {
    return text_of(test_deliverable(mode).banner) + text_of(MSG_NOTICE);
}

std::optional<platform::EndOfRun> run_in_mode(UtilityMode mode, platform::Platform machine,
                                              platform::Pc& pc, const std::string& tail) {
    const Deliverable& deliverable = test_deliverable(mode);
    switch (mode) {
        case UtilityMode::TYPE_REPORT: {
            UtilityRun run(deliverable, machine, tail);
            return run_utility(run);
        }
        case UtilityMode::SPLIT: {
            SplitRun run(deliverable, machine, tail);
            return run_utility(run);
        }
        case UtilityMode::DISPLAY:
            break;
    }
    // The display run is built here, behind the switch, and is the one that gets `pc`.
    DisplayRun run(deliverable, machine, pc, tail);
    return run_utility(run);
}

void SimMachine::run(UtilityMode mode, const std::string& tail) {
    run_in_mode(mode, platform(), pc, tail);
    // The run object is already destroyed when run_in_mode returns, so the areas are not unmapped
    // under it.
    pc.memory().unmap_areas();  // the run's memory is gone
}

std::string SimMachine::output_after_opening(UtilityMode mode) const {
    const std::string opening = run_opening(mode);
    const std::string& output = console.output();
    // Output shorter than the opening also fails the comparison. It comes back whole behind a
    // marker, so a failing test shows what was printed.
    return output.compare(0, opening.size(), opening) == 0 ? output.substr(opening.size())
                                                           : "<no opening>" + output;
}

}  // namespace fixture
