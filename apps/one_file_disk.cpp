/*
 * Serves one host file as everything the run can see on disk: names are ignored, so whatever is
 * opened is source_. There is one handle, and run_has_it_open_ records whether the run holds it;
 * without it a read is refused and a seek gives 0. Creating and writing are refused in every case.
 * In a DosResult the first value is the result and the second the DOS error, 0 for none.
 */
#include "apps/one_file_disk.hpp"

#include <cerrno>

#include "platform/host/code_page.hpp"

namespace apps {

namespace {

constexpr std::uint8_t DOS_VERSION = 3;

}  // namespace

// source_ is handed listings_, so listings_ has to stay declared before it in the class.
OneFileDisk::OneFileDisk(const std::string& path)
    : source_(path, platform::host::Dash::STANDARD_INPUT, platform::host::HostCharset(),
              listings_) {}

platform::DosResult OneFileDisk::open_file(const char* /*name*/, std::uint8_t /*access*/) {
    if (source_.open_errno() != 0) {
        return {0, platform::host::dos_error_from_errno(source_.open_errno())};
    }
    // Opened again, the file reads from its start, which a stream still has
    // only while nothing of it has been passed over.
    if (run_has_it_open_ || source_.move(platform::SEEK_FROM_START, 0) != 0) {
        return {0, platform::DOS_TOO_MANY_OPEN_FILES};
    }
    run_has_it_open_ = true;
    return {HANDLE, 0};
}

platform::DosResult OneFileDisk::create_file(const char* /*name*/, std::uint8_t /*attribute*/) {
    return {0, platform::DOS_ACCESS_DENIED};  // nothing is ever written
}

void OneFileDisk::close_file(std::uint16_t handle) {
    if (handle == HANDLE) {
        // Only the flag changes: source_ stays open on the host, so the run may open it again if
        // it can still go back to its start.
        run_has_it_open_ = false;
    }
}

platform::DosResult OneFileDisk::read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    if (handle != HANDLE || !run_has_it_open_) {
        return {0, platform::DOS_ACCESS_DENIED};
    }
    const platform::DosResult read = source_.read(buffer);
    if (!read.ok()) {
        read_errno_ = errno;
    }
    return read;
}

platform::DosResult OneFileDisk::write_file(std::uint16_t /*handle*/,
                                            std::span<const std::uint8_t> /*buffer*/) {
    return {0, platform::DOS_ACCESS_DENIED};
}

std::uint32_t OneFileDisk::move_file_pointer(std::uint16_t handle, std::uint8_t method,
                                             std::uint32_t offset) {
    if (handle != HANDLE || !run_has_it_open_) {
        return 0;
    }
    return source_.move(method, offset);
}

std::uint8_t OneFileDisk::dos_major_version() {
    return DOS_VERSION;
}

}  // namespace apps
