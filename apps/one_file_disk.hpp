// The DOS files of a run on one host file given by its whole host path, or
// "-" for standard input: whatever name the run opens, it gets that file,
// for reading only. This is how a host path with blanks, or longer than the
// DOS name field, reaches the DOS program, whose command tail then names the
// source by a short name of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/host/dos_names.hpp"
#include "platform/host/host_source.hpp"
#include "platform/platform.hpp"

namespace apps {

class OneFileDisk final : public platform::DosFiles {
  public:
    // Opens `path`; open_errno() tells whether that worked.
    explicit OneFileDisk(const std::string& path);

    // errno of the failed open (EISDIR for a folder), 0 when the file is open.
    [[nodiscard]] int open_errno() const { return source_.open_errno(); }
    // errno of the last read that failed, 0 when none did.
    [[nodiscard]] int read_errno() const { return read_errno_; }
    // The file, for what the host reads of it beside the run.
    platform::host::HostSource& source() { return source_; }

    platform::DosResult open_file(const char* name, std::uint8_t access) override;
    platform::DosResult create_file(const char* name, std::uint8_t attribute) override;
    void close_file(std::uint16_t handle) override;
    platform::DosResult read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
    platform::DosResult write_file(std::uint16_t handle,
                                   std::span<const std::uint8_t> buffer) override;
    std::uint32_t move_file_pointer(std::uint16_t handle, std::uint8_t method,
                                    std::uint32_t offset) override;
    std::uint8_t dos_major_version() override;

  private:
    static constexpr std::uint16_t HANDLE = 5;  // the first one DOS gives a program

    platform::host::DirectoryListings listings_;
    platform::host::HostSource source_;
    int read_errno_ = 0;
    bool run_has_it_open_ = false;
};

}  // namespace apps
