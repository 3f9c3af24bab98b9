#include "core/file_access.hpp"

#include "core/messages.hpp"
#include "core/utility_run.hpp"

platform::DosResult open_source(UtilityRun& run) {
    return run.platform.files.open_file(run.state.source_name.data(), platform::ACCESS_READ);
}

std::uint16_t read_source(UtilityRun& run, std::span<std::uint8_t> buffer) {
    ProgramState& state = run.state;
    const platform::DosResult result = run.platform.files.read_file(
        state.source_handle, first_bytes(buffer, state.transfer_count));
    if (!result.ok()) {
        fatal_file_error(MSG_CANNOT_READ_SOURCE);
    }
    return result.value;
}

void write_target(UtilityRun& run, std::span<const std::uint8_t> buffer) {
    ProgramState& state = run.state;
    const platform::DosResult result = run.platform.files.write_file(
        state.target_handle, first_bytes(buffer, state.transfer_count));
    if (!result.ok()) {
        fatal_file_error(MSG_CANNOT_WRITE_TARGET);
    }
    if (result.value < state.transfer_count) {
        fatal_file_error(MSG_TARGET_DRIVE_FULL);
    }
}

std::uint32_t seek_source(UtilityRun& run, std::uint32_t offset) {
    ProgramState& state = run.state;
    const std::uint8_t method = state.seek_origin;
    state.seek_origin = platform::SEEK_FROM_START;
    const std::uint32_t position =
        run.platform.files.move_file_pointer(state.source_handle, method, offset);
    // On DOS a seek of an open file cannot fail. A host source that cannot
    // be positioned (a pipe) would otherwise be read from the wrong place
    // and its bytes copied as another record's.
    if (method == platform::SEEK_FROM_START && position != offset) {
        fatal_file_error(MSG_CANNOT_READ_SOURCE);
    }
    return position;
}

void fatal_file_error(MessageText message) {
    throw FatalFileError{message};
}
