#include <optional>
#include <utility>

#include "core/command_tail.hpp"
#include "core/file_access.hpp"
#include "core/messages.hpp"
#include "core/picture_record.hpp"
#include "core/utility_run.hpp"

namespace core {

namespace {

// The record loop, with the source open. Gives what the error exit is to
// say, if anything, once the source is closed.
std::optional<MessageText> walk_records(UtilityRun& run) {
    ProgramState& state = run.state;
    for (;;) {
        state.more_records = false;
        state.record_start = seek_source(run, SeekFrom::CURRENT, 0);
        const platform::DosResult header =
            run.platform.files.read_file(state.source_handle, state.record_header);
        if (!header.ok() || header.value < PICTURE_HEADER_SIZE) {
            if (state.first_record) {
                return MSG_CANNOT_READ_SOURCE;
            }
            return std::nullopt;
        }
        if (run.handle_record() == RunCourse::STOP) {
            return std::nullopt;
        }
        state.first_record = false;
        const std::optional<std::uint32_t> next =
            walk_on_position(state.record_start, PictureHeader(state.record_header));
        if (!state.more_records || !next) {
            return std::nullopt;
        }
        seek_source(run, SeekFrom::START, *next);
    }
}

// The source opened and its records walked; a fatal file error ends the
// walk. Gives what the error exit is to say, if anything, once the source
// is closed again.
std::optional<MessageText> walk_source(UtilityRun& run) {
    const OpenSource source(run);
    if (!source.is_open()) {
        return MSG_CANNOT_FIND_SOURCE;
    }
    try {
        return walk_records(run);
    } catch (const FatalFileError& error) {
        return error.message;
    }
}

// Banner, command tail, preparation, then the record loop and the error
// exit.
void run_steps(UtilityRun& run) {
    print_message(run, run.deliverable.banner);
    print_message(run, MSG_NOTICE);
    if (!parse_command_tail(run)) {
        run.outcome = RunOutcome::USAGE;
        print_message(run, run.deliverable.usage);
        beep(run);
        return;
    }
    if (run.prepare() == RunCourse::STOP) {
        return;
    }
    if (const std::optional<MessageText> failure = walk_source(run)) {
        report_error(run, *failure);
    }
}

}  // namespace

std::optional<platform::EndOfRun> run_utility(UtilityRun& run) {
    try {
        run_steps(run);
    } catch (platform::EndOfRun& end) {
        // The source closed itself on the way out.
        run.before_message();
        return std::move(end);
    }
    return std::nullopt;
}

}  // namespace core
