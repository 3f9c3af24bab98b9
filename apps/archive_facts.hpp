// What reports for archives tell of a file beside the DOS type report: its
// size, its MIME type and its entry in the registries archives use, the
// bytes its identification rests on, and what in it does not fit its
// format (warnings). Found from the format the type report named, the
// records it walked and the file's own header bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_state.hpp"

namespace imgkind {

// The type of a file whose format has none of its own.
inline constexpr std::string_view UNKNOWN_MIME_TYPE = "application/octet-stream";

// A byte pattern the identification matched: `bytes` at `offset`.
struct SignatureMatch {
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

struct ArchiveWarning {
    // "extension-mismatch", "record-past-end", "trailing-bytes",
    // "header-field".
    std::string_view kind;
    std::string detail;
};

struct ArchiveFacts {
    std::uint64_t size = 0;
    // The file's time of last change, in seconds since 1970 (UTC); none for
    // a pipe, a FIFO or a socket, whose time says nothing of the bytes.
    std::optional<std::int64_t> modified;
    std::string_view mime_type;
    // The format's name and version as the format registries write them
    // ("Windows Bitmap", "3.0"), and its PRONOM identifier where the format
    // has one that the header settles; empty otherwise.
    std::string_view registry_name;
    std::string registry_version;
    std::string_view puid;
    std::vector<SignatureMatch> basis;
    std::vector<ArchiveWarning> warnings;
    bool extension_mismatch = false;
};

// Gathers the facts of one file from what the type report read of it.
class ArchiveFactFinder {
  public:
    // A capture record the report walked, in order: its header and where
    // it starts.
    void add_record(const core::HeaderBytes& header, std::uint32_t offset);

    // Once the report is over: the file's first 128 bytes (null when it has
    // fewer), its size and time of change, and `format`, the name reports
    // give the format ("capture", "pcx", ..., "unsupported").
    [[nodiscard]] ArchiveFacts finish(const core::HeaderBytes* first_header, std::uint64_t size,
                                      std::optional<std::int64_t> modified, std::string_view path,
                                      std::string_view format);

  private:
    void check_header(const core::HeaderBytes& header, std::string_view format);
    void check_pcx_header(const core::HeaderBytes& header);
    void check_bmp_header(const core::HeaderBytes& header);
    void check_tiff_header(const core::HeaderBytes& header);
    void check_name(std::string_view path, std::string_view format);
    void warn(std::string_view kind, std::string detail);

    ArchiveFacts facts_;
    std::vector<SignatureMatch> record_basis_;
    std::uint32_t records_ = 0;
    // The last record: only it can run past the end, since a record that
    // does leaves no header behind it to walk on to.
    std::uint32_t last_offset_ = 0;
    std::uint32_t last_size_ = 0;
};

// "2026-12-25T03:40:00Z": a time in seconds since 1970, in UTC.
std::string utc_time_text(std::int64_t seconds);
// "" for no time.
std::string utc_time_text(std::optional<std::int64_t> seconds);

// "cap", "PCX": the part of the name's last component after its last dot,
// if that dot is not the first character.
std::string_view name_extension(std::string_view path);

}  // namespace imgkind
