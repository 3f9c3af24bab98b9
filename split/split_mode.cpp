/*
 * Passes the frame's calls on to the splitter; the reference casts throw std::bad_cast when the
 * run is not a SplitRun.
 */
#include "split/split_mode.hpp"

#include "core/messages.hpp"
#include "split/extract_record.hpp"
#include "split/prepare_split.hpp"
#include "split/split_run.hpp"

bool prepare_split_routine(UtilityRun& run) {
    const PreparationResult preparation = prepare_split(dynamic_cast<SplitRun&>(run));
    if (preparation.outcome == SplitPreparation::ERROR_EXIT) {
        // ERROR_EXIT comes with a message, which this dereference relies on.
        report_error(run, *preparation.message);
    }
    return preparation.outcome == SplitPreparation::GO_ON;
}

bool extract_record_routine(UtilityRun& run) {
    return extract_record(dynamic_cast<SplitRun&>(run));
}
