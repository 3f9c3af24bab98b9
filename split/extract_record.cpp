#include "split/extract_record.hpp"

#include <optional>
#include <span>

#include "core/file_access.hpp"
#include "core/messages.hpp"
#include "core/picture_record.hpp"
#include "split/output_name.hpp"
#include "split/split_run.hpp"

namespace split {

static_assert(COPY_CHUNK_BYTES <= core::IO_BUFFER_BYTES, "a chunk goes through the IoBuffer");

namespace {

enum class Overwrite : std::uint8_t { YES, NO };

// The overwrite prompt: a beep, then keys until a yes or a no; every other
// key beeps again.
Overwrite ask_overwrite(SplitRun& run) {
    print_message(run, core::MSG_OVERWRITE_PROMPT);
    beep(run);
    return read_yes_no(run, core::OtherKeys::BEEP) ? Overwrite::YES : Overwrite::NO;
}

// The whole record from its first header byte, in chunks through the
// IoBuffer. A record that ends early is fatal; so are read and write errors.
void copy_record(SplitRun& run) {
    core::ProgramState& state = run.state;
    seek_source(run, core::SeekFrom::START, state.record_start);
    const platform::CopyEnd end =
        run.platform.files.copy_bytes(state.source_handle, state.target_handle,
                                      core::PictureHeader(state.record_header).record_size(),
                                      core::first_bytes(state.io_buffer, COPY_CHUNK_BYTES));
    switch (end) {
        case platform::CopyEnd::DONE:
            return;
        case platform::CopyEnd::SOURCE_ENDED:
            fatal_file_error(core::MSG_INCOMPLETE_PICTURE);
        case platform::CopyEnd::READ_FAILED:
            fatal_file_error(core::MSG_CANNOT_READ_SOURCE);
        case platform::CopyEnd::WRITE_FAILED:
            fatal_file_error(core::MSG_CANNOT_WRITE_TARGET);
        case platform::CopyEnd::DISK_FULL:
            fatal_file_error(core::MSG_TARGET_DRIVE_FULL);
    }
}

// After the 99th file: whether a capture record follows, one that would
// have been split. Its header is read where the record loop would read it;
// a short read or a record of another kind is the quiet end the loop would
// have come to.
bool capture_record_follows(SplitRun& run) {
    core::ProgramState& state = run.state;
    const std::optional<std::uint32_t> next =
        walk_on_position(state.record_start, core::PictureHeader(state.record_header));
    if (!next) {
        return false;
    }
    seek_source(run, core::SeekFrom::START, *next);
    core::HeaderBytes header{};
    const platform::DosResult read = run.platform.files.read_file(state.source_handle, header);
    return read.ok() && read.value == core::PICTURE_HEADER_SIZE &&
           core::PictureHeader(header).is_capture_record();
}

}  // namespace

core::RunCourse extract_record(SplitRun& run) {
    core::ProgramState& state = run.state;
    platform::DosFiles& files = run.platform.files;
    state.more_records = true;
    if (!core::PictureHeader(state.record_header).is_capture_record()) {
        if (state.first_record) {
            run.outcome = core::RunOutcome::FAILED;
            print_message(run, core::MSG_NOT_CAP_FORMAT);
            beep(run);
        }
        return core::RunCourse::STOP;
    }
    print_message(run, run.split.saving_message());
    print_output_name(run);
    put_char(run, core::KEY_CR);
    put_char(run, core::KEY_LF);

    const platform::DosResult existing =
        files.open_file(state.target_name.data(), platform::ACCESS_READ_WRITE);
    if (existing.ok()) {
        files.close_file(existing.value);
        if (ask_overwrite(run) == Overwrite::NO) {
            return core::RunCourse::STOP;
        }
    } else if (existing.error != platform::DOS_FILE_NOT_FOUND) {
        report_error(run, core::MSG_CANNOT_ACCESS_TARGET);
        return core::RunCourse::STOP;
    }
    const platform::DosResult created = files.create_file(state.target_name.data(), 0);
    if (!created.ok()) {
        report_error(run, core::MSG_CANNOT_ACCESS_TARGET);
        return core::RunCourse::STOP;
    }
    state.target_handle = created.value;
    copy_record(run);
    files.close_file(state.target_handle);
    if (advance_name_counter(run)) {
        return core::RunCourse::GO_ON;
    }
    if (capture_record_follows(run)) {
        run.outcome = core::RunOutcome::FAILED;
        print_message(run, core::MSG_PICTURES_NOT_SAVED);
        beep(run);
    }
    return core::RunCourse::STOP;
}

bool advance_name_counter(SplitRun& run) {
    core::FileName& name = run.state.target_name;
    char& tens_digit = name.at(run.state.name_digits);
    char& units_digit = name.at(run.state.name_digits + 1);
    if (tens_digit == '9' && units_digit == '9') {
        return false;
    }
    if (units_digit == '9') {
        ++tens_digit;
        units_digit = '0';
    } else {
        ++units_digit;
    }
    char& tens = run.split.counter_tens();
    char& units = run.split.counter_units();
    if (units == '9') {
        units = '0';
        tens = tens == ' ' ? '1' : static_cast<char>(tens + 1);
    } else {
        ++units;
    }
    return true;
}

}  // namespace split
