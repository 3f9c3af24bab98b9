#include <optional>
#include <utility>

#include "core/command_tail.hpp"
#include "core/file_access.hpp"
#include "core/messages.hpp"
#include "core/picture_record.hpp"
#include "core/utility_run.hpp"

namespace {

void close_source(UtilityRun& run) {
    run.platform.files.close_file(run.state.source_handle);
}

// The record loop: runs with the source open and closes it at the end.
void walk_records(UtilityRun& run) {
    ProgramState& state = run.state;
    for (;;) {
        state.more_records = false;
        state.seek_origin = platform::SEEK_FROM_CURRENT;
        state.record_start = seek_source(run, 0);
        const platform::DosResult header =
            run.platform.files.read_file(state.source_handle, state.record_header);
        if (!header.ok() || header.value < PICTURE_HEADER_SIZE) {
            close_source(run);
            if (state.first_record) {
                report_error(run, MSG_CANNOT_READ_SOURCE);
            }
            return;
        }
        const bool stop_run = run.deliverable.routines.handle_record(run);
        if (stop_run) {
            close_source(run);
            return;
        }
        state.first_record = false;
        const std::optional<std::uint32_t> next =
            walk_on_position(state.record_start, PictureHeader(state.record_header));
        if (!state.more_records || !next) {
            close_source(run);
            return;
        }
        seek_source(run, *next);
    }
}

// Banner, command tail, preparation, then the record loop with the source
// open; a fatal file error ends the loop through the error exit.
void run_steps(UtilityRun& run, bool& source_open) {
    print_message(run, run.deliverable.banner);
    print_message(run, MSG_NOTICE);
    if (!parse_command_tail(run)) {
        run.outcome = RunOutcome::USAGE;
        print_message(run, run.deliverable.usage);
        beep(run);
        return;
    }
    const ModeRoutines& routines = run.deliverable.routines;
    if (routines.prepare != nullptr && !routines.prepare(run)) {
        return;
    }
    const platform::DosResult source = open_source(run);
    if (!source.ok()) {
        report_error(run, MSG_CANNOT_FIND_SOURCE);
        return;
    }
    run.state.source_handle = source.value;
    source_open = true;
    try {
        walk_records(run);
    } catch (const FatalFileError& error) {
        report_error(run, error.message);
    }
    source_open = false;
}

}  // namespace

std::optional<platform::EndOfRun> run_utility(UtilityRun& run) {
    bool source_open = false;
    try {
        run_steps(run, source_open);
    } catch (platform::EndOfRun& end) {
        if (source_open) {
            close_source(run);
        }
        if (run.deliverable.routines.before_message != nullptr) {
            run.deliverable.routines.before_message(run);
        }
        return std::move(end);
    }
    return std::nullopt;
}
