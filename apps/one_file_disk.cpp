#include "apps/one_file_disk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/dos_names.hpp"
#include "platform/host/host_files.hpp"

namespace {

constexpr std::uint8_t DOS_VERSION = 3;

}  // namespace

OneFileDisk::OneFileDisk(const std::string& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
        open_errno_ = errno;
        return;
    }
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0 || S_ISDIR(info.st_mode)) {
        open_errno_ = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

OneFileDisk::~OneFileDisk() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

platform::DosResult OneFileDisk::open_file(const char* /*name*/, std::uint8_t /*access*/) {
    if (descriptor_ < 0) {
        return {0, platform::host::dos_error_from_errno(open_errno_)};
    }
    if (run_has_it_open_) {
        return {0, platform::DOS_TOO_MANY_OPEN_FILES};
    }
    run_has_it_open_ = true;
    ::lseek(descriptor_, 0, SEEK_SET);
    return {HANDLE, 0};
}

platform::DosResult OneFileDisk::create_file(const char* /*name*/, std::uint8_t /*attribute*/) {
    return {0, platform::DOS_ACCESS_DENIED};  // nothing is ever written
}

void OneFileDisk::close_file(std::uint16_t handle) {
    if (handle == HANDLE) {
        run_has_it_open_ = false;
    }
}

platform::DosResult OneFileDisk::read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    if (handle != HANDLE || !run_has_it_open_) {
        return {0, platform::DOS_ACCESS_DENIED};
    }
    const platform::DosResult read = platform::host::read_descriptor(descriptor_, buffer);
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
    return platform::host::move_descriptor(descriptor_, method, offset);
}

std::uint8_t OneFileDisk::dos_major_version() {
    return DOS_VERSION;
}
