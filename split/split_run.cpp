/*
 * Joins the run's hooks to the splitter: a refusal is reported here, and both a refusal and a no
 * from the user become STOP.
 */
#include "split/split_run.hpp"

#include "core/messages.hpp"
#include "split/extract_record.hpp"
#include "split/prepare_split.hpp"

RunCourse SplitRun::prepare() {
    const PreparationResult preparation = prepare_split(*this);
    if (preparation.outcome == SplitPreparation::ERROR_EXIT) {
        report_error(*this, *preparation.message);
    }
    return preparation.outcome == SplitPreparation::GO_ON ? RunCourse::GO_ON : RunCourse::STOP;
}

RunCourse SplitRun::handle_record() {
    return extract_record(*this);
}
