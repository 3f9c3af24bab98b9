#include "core/file_access.hpp"

#include <limits>

#include "core/messages.hpp"
#include "core/utility_run.hpp"

namespace core {

namespace {

// The byte count of a DOS transfer of `buffer`, which fits in 16 bits.
std::uint16_t transfer_count(std::span<const std::uint8_t> buffer) {
    if (buffer.size() > std::numeric_limits<std::uint16_t>::max()) {
        std::abort();
    }
    return static_cast<std::uint16_t>(buffer.size());
}

}  // namespace

OpenSource::OpenSource(UtilityRun& run) : run_(run) {
    const platform::DosResult opened =
        run.platform.files.open_file(run.state.source_name.data(), platform::ACCESS_READ);
    if (opened.ok()) {
        run.state.source_handle = opened.value;
        open_ = true;
    }
}

OpenSource::~OpenSource() {
    if (open_) {
        run_.platform.files.close_file(run_.state.source_handle);
    }
}

std::uint16_t read_source(UtilityRun& run, std::span<std::uint8_t> buffer) {
    const std::uint16_t count = transfer_count(buffer);
    const platform::DosResult result =
        run.platform.files.read_file(run.state.source_handle, buffer.first(count));
    if (!result.ok()) {
        fatal_file_error(MSG_CANNOT_READ_SOURCE);
    }
    return result.value;
}

void write_target(UtilityRun& run, std::span<const std::uint8_t> buffer) {
    const std::uint16_t count = transfer_count(buffer);
    const platform::DosResult result =
        run.platform.files.write_file(run.state.target_handle, buffer.first(count));
    if (!result.ok()) {
        fatal_file_error(MSG_CANNOT_WRITE_TARGET);
    }
    if (result.value < count) {
        fatal_file_error(MSG_TARGET_DRIVE_FULL);
    }
}

std::uint32_t seek_source(UtilityRun& run, SeekFrom origin, std::uint32_t offset) {
    const std::uint32_t position = run.platform.files.move_file_pointer(
        run.state.source_handle, static_cast<std::uint8_t>(origin), offset);
    // On DOS a seek of an open file cannot fail. A host source that cannot
    // be positioned (a pipe) would otherwise be read from the wrong place
    // and its bytes copied as another record's.
    if (origin == SeekFrom::START && position != offset) {
        fatal_file_error(MSG_CANNOT_READ_SOURCE);
    }
    return position;
}

void fatal_file_error(MessageText message) {
    throw FatalFileError{message};
}

}  // namespace core
