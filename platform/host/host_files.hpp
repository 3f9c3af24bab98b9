// DOS file services on the host's own files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/dos_names.hpp"
#include "platform/host/ending_signals.hpp"
#include "platform/platform.hpp"

namespace platform::host {

// DOS function 0x3F on a host descriptor: `buffer` filled, less of it at
// the end of the file; a failure leaves errno as the host set it.
DosResult read_descriptor(int descriptor, std::span<std::uint8_t> buffer);
// DOS function 0x42 on a host descriptor: the new position.
std::uint32_t move_descriptor(int descriptor, std::uint8_t method, std::uint32_t offset);

class HostFiles final : public DosFiles {
  public:
    explicit HostFiles(HostCharset names) : names_(names) {}
    ~HostFiles() override;
    HostFiles(const HostFiles&) = delete;
    HostFiles& operator=(const HostFiles&) = delete;

    DosResult open_file(const char* name, std::uint8_t access) override;
    DosResult create_file(const char* name, std::uint8_t attribute) override;
    void close_file(std::uint16_t handle) override;
    DosResult read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
    DosResult write_file(std::uint16_t handle, std::span<const std::uint8_t> buffer) override;
    std::uint32_t move_file_pointer(std::uint16_t handle, std::uint8_t method,
                                    std::uint32_t offset) override;
    std::uint8_t dos_major_version() override;
    // The bytes go in blocks of up to COPY_BLOCK_BYTES, whole steps and
    // whole pages, through a buffer of this object's own.
    CopyEnd copy_bytes(std::uint16_t source, std::uint16_t target, std::uint32_t count,
                       std::span<std::uint8_t> buffer) override;

    static constexpr std::size_t COPY_BLOCK_BYTES = std::size_t{1} << 20;

  private:
    struct OpenFile {
        int descriptor;
        bool created;  // only files this run created are ever written
        // A file being written goes again if the user stops the run (Ctrl-C,
        // SIGTERM, a closed terminal): cut short, it would look whole.
        std::unique_ptr<RemovedIfInterrupted> in_progress;
        // A plain file that is read is read where this says, so that a seek
        // costs no system call; -1 for the descriptor's own position.
        off_t position = -1;
    };

    struct Read {
        std::size_t count = 0;  // fewer than asked at the end of the file
        int error = 0;          // errno of a read that failed after `count`
    };
    // Reads into `buffer` from where `file` stands, moving it on.
    static Read read_on(OpenFile& file, std::span<std::uint8_t> buffer);

    // `created_path`: the host path of a file this run created, or null.
    DosResult keep(int descriptor, const std::string* created_path);
    [[nodiscard]] OpenFile* find(std::uint16_t handle);
    [[nodiscard]] bool is_open(dev_t device, ino_t inode) const;

    HostCharset names_;
    DirectoryListings listings_;
    std::vector<OpenFile> open_;
    std::unique_ptr<std::uint8_t[]> copy_block_;
};

}  // namespace platform::host
