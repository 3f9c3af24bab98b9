/*
 * Checks the source first and the target second, and returns at the first failure, before the user
 * is asked anything. The outcome tells the caller whether to go on, end quietly or report the
 * message.
 */
#include "split/prepare_split.hpp"

#include "core/file_access.hpp"
#include "core/messages.hpp"
#include "split/output_name.hpp"
#include "split/split_run.hpp"

namespace split {

namespace {

// The test open: the source opens, and closes again at once.
bool source_opens(SplitRun& run) {
    const core::OpenSource source(run);
    return source.is_open();
}

}  // namespace

PreparationResult prepare_split(SplitRun& run) {
    if (!source_opens(run)) {
        return {SplitPreparation::ERROR_EXIT, core::MSG_CANNOT_FIND_SOURCE};
    }
    if (const std::optional<core::MessageText> refusal = validate_output_name(run)) {
        return {SplitPreparation::ERROR_EXIT, refusal};
    }
    // Must follow validate_output_name, which has put the first output name into target_name.
    print_message(run, core::MSG_PICTURES_SAVED_IN);
    print_output_name(run);
    print_message(run, core::MSG_CONTINUE_PROMPT);
    if (!read_yes_no(run, core::OtherKeys::IGNORED)) {
        return {SplitPreparation::END_QUIETLY, std::nullopt};
    }
    put_char(run, core::KEY_LF);
    return {SplitPreparation::GO_ON, std::nullopt};
}

}  // namespace split
