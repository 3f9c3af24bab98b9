// DOS file services on the host's own files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/dos_names.hpp"
#include "platform/host/ending_signals.hpp"
#include "platform/host/host_source.hpp"
#include "platform/platform.hpp"

namespace platform::host {

// DOS function 0x3F on a host descriptor: `buffer` filled, less of it at
// the end of the file; a failure leaves errno as the host set it.
DosResult read_descriptor(int descriptor, std::span<std::uint8_t> buffer);
// DOS function 0x42 on a host descriptor: the new position.
std::uint32_t move_descriptor(int descriptor, std::uint8_t method, std::uint32_t offset);

// The name by which a run opens its source, whatever host path the user
// gave: no output name can be spelt so, for "<" is no DOS name character.
inline constexpr char SOURCE_NAME[] = "<source>";

class HostFiles final : public DosFiles {
  public:
    explicit HostFiles(HostCharset names) : names_(names) {}

    // The source of the next run: SOURCE_NAME opens `argument`, a host path
    // or "-" (see HostSource). A file opens anew each time; a stream is
    // opened once and held until another source is named, so that it is
    // read by one reader from its first byte on.
    void name_source(const std::string& argument, Dash dash);
    // Where names without a root are made and found: the working directory
    // unless a host path named the folder of the output files.
    void set_output_folder(const std::string& folder) {
        unfound_.reset();
        output_folder_ = folder;
    }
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

    // The read-ahead of the source while the run has it open (see
    // HostSource::read_ahead); none otherwise.
    std::shared_ptr<ReadAhead> source_read_ahead();

  private:
    struct OpenFile {
        int descriptor;
        bool created;  // only files this run created are ever written
        // A file being written goes again if the user stops the run (Ctrl-C,
        // SIGTERM, a closed terminal): cut short, it would look whole.
        std::unique_ptr<RemovedIfInterrupted> in_progress;
    };

    // Makes the file of `host`, new; nothing when a name stands there. With
    // `listing_current` (the folder as its listing has it until just
    // before), the listing takes the new name.
    std::optional<DosResult> make_new_file(const HostPath& host, bool listing_current);
    // `created_path`: the host path of a file this run created, or null.
    DosResult keep(int descriptor, const std::string* created_path);
    [[nodiscard]] const OpenFile* find(std::uint16_t handle) const;
    [[nodiscard]] bool is_open(dev_t device, ino_t inode) const;

    // The source and whether the run has it open.
    [[nodiscard]] bool is_source(std::uint16_t handle) const;
    DosResult open_source();

    HostCharset names_;
    DirectoryListings listings_;
    // The name the last file call, an open, found no file for, and where a
    // file of that name would be made. Any other file call drops it.
    struct Unfound {
        std::string dos_name;
        HostPath host;
    };
    std::optional<Unfound> unfound_;
    std::vector<OpenFile> open_;
    std::string source_argument_;
    Dash source_dash_ = Dash::FILE_NAMED_DASH;
    std::unique_ptr<HostSource> source_;
    bool source_open_ = false;
    std::string output_folder_ = ".";
    std::vector<std::uint8_t> copy_block_;
};

}  // namespace platform::host
