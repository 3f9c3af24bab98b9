#include "split/prepare_split.hpp"

#include "core/file_access.hpp"
#include "core/messages.hpp"
#include "split/output_name.hpp"
#include "split/split_run.hpp"

namespace {

// The test open: the source opens, and closes again at once.
bool source_opens(SplitRun& run) {
    const OpenSource source(run);
    return source.is_open();
}

}  // namespace

PreparationResult prepare_split(SplitRun& run) {
    if (!source_opens(run)) {
        return {SplitPreparation::ERROR_EXIT, MSG_CANNOT_FIND_SOURCE};
    }
    if (const std::optional<MessageText> refusal = validate_output_name(run)) {
        return {SplitPreparation::ERROR_EXIT, refusal};
    }
    print_message(run, MSG_PICTURES_SAVED_IN);
    print_output_name(run);
    print_message(run, MSG_CONTINUE_PROMPT);
    if (!read_yes_no(run, OtherKeys::IGNORED)) {
        return {SplitPreparation::END_QUIETLY, std::nullopt};
    }
    put_char(run, KEY_LF);
    return {SplitPreparation::GO_ON, std::nullopt};
}
