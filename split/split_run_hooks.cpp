// The hooks of the split run: they call the splitter, whose files take the
// run, so they live apart from the run's class.

#include "core/messages.hpp"
#include "split/extract_record.hpp"
#include "split/prepare_split.hpp"
#include "split/split_run.hpp"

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
