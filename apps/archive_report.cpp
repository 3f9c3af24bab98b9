#include "apps/archive_report.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/archive_facts.hpp"
#include "apps/each_file.hpp"
#include "apps/folder_walk.hpp"
#include "apps/json_report.hpp"
#include "apps/report_rows.hpp"
#include "apps/walk_progress.hpp"
#include "core/messages.hpp"

namespace {

constexpr std::size_t OUTPUT_CHUNK = 64 * 1024;

// Standard output in chunks; remembers whether every write worked.
class ReportOutput {
  public:
    void put(const std::string& text) {
        held_ += text;
        if (held_.size() >= OUTPUT_CHUNK) {
            send();
        }
    }
    bool finish() {
        send();
        return written_ && std::fflush(stdout) == 0;
    }

  private:
    void send() {
        written_ = std::fwrite(held_.data(), 1, held_.size(), stdout) == held_.size() && written_;
        held_.clear();
    }

    std::string held_;
    bool written_ = true;
};

Json basis_json(const std::vector<SignatureMatch>& basis) {
    static constexpr std::string_view HEX = "0123456789abcdef";
    Json matches = Json::array();
    for (const SignatureMatch& match : basis) {
        std::string bytes;
        for (const std::uint8_t byte : match.bytes) {
            bytes += HEX[byte >> 4];
            bytes += HEX[byte & 0x0F];
        }
        matches.push_back({{"offset", match.offset}, {"bytes", bytes}});
    }
    return matches;
}

Json text_or_null(std::string_view text) {
    return text.empty() ? Json(nullptr) : Json(std::string(text));
}

// The facts archives ask for, added to the object of a file that was read.
void add_facts(Json& object, int descriptor, std::optional<DigestKind> digest) {
    const std::string path = object.at("file").get<std::string>();
    ArchiveFactFinder finder(descriptor, path, object.at("format").get<std::string>());
    for (const Json& record : object.value("records", Json::array())) {
        finder.add_record(record.at("offset").get<std::uint32_t>(),
                          record.at("size").get<std::uint32_t>());
    }
    const ArchiveFacts facts = finder.finish();
    object["size"] = facts.size;
    object["modified"] = utc_time_text(facts.modified);
    object["mime_type"] = facts.mime_type;
    object["format_name"] = text_or_null(facts.registry_name);
    object["format_version"] = text_or_null(facts.registry_version);
    object["puid"] = text_or_null(facts.puid);
    object["basis"] = basis_json(facts.basis);
    Json warnings = Json::array();
    for (const ArchiveWarning& warning : facts.warnings) {
        warnings.push_back({{"warning", warning.kind}, {"detail", warning.detail}});
    }
    object["warnings"] = std::move(warnings);
    object["extension_mismatch"] = facts.extension_mismatch;
    if (digest) {
        int error = 0;
        const std::optional<std::string> value = file_digest(descriptor, *digest, error);
        // null when a read fails on the way.
        object[std::string(digest_name(*digest))] = value ? Json(*value) : Json(nullptr);
    }
}

std::string absolute_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::string text = error ? path : absolute.lexically_normal().string();
    // "/media/box/." is "/media/box".
    while (text.size() > 1 && text.ends_with('/')) {
        text.pop_back();
    }
    return text;
}

std::int64_t modified_time(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : 0;
}

class ArchiveReport {
  public:
    ArchiveReport(const DeliverableOf<TypeReportRun>& type_report, const ImgkindOptions& options)
        : type_report_(type_report),
          options_(options),
          opening_(opening_text(type_report)),
          progress_(options.recursive && !options.quiet) {}

    int run() {
        if (options_.form == ReportForm::CSV) {
            output_.put(csv_header_row(options_.digest));
        } else if (options_.form == ReportForm::DROID) {
            output_.put(droid_header_row());
        }
        if (options_.recursive) {
            walk_folders(options_.names, {options_.follow_links},
                         [this](const WalkEntry& entry) { walked(entry); });
        } else {
            for (const std::string& name : options_.names) {
                file(name, 0);
            }
        }
        const bool written = output_.finish();
        return every_file_read_ && written ? 0 : 1;
    }

  private:
    void walked(const WalkEntry& entry) {
        switch (entry.kind) {
            case WalkEntry::Kind::REGULAR:
                file(entry.path, entry.depth);
                break;
            case WalkEntry::Kind::FOLDER:
                folder(entry.path, entry.depth);
                break;
            case WalkEntry::Kind::LINK:
                not_read(entry, "a symbolic link, not followed without -L");
                break;
            case WalkEntry::Kind::SPECIAL:
                not_read(entry, "not a regular file");
                break;
            case WalkEntry::Kind::UNREADABLE:
                every_file_read_ = false;
                // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread
                render({{"file", entry.path}, {"error", std::strerror(entry.error)}}, entry.path,
                       entry.depth);
                break;
        }
    }

    void file(const std::string& path, int depth) {
        progress_.count_file();
        const Json object = json_file_object(
            type_report_, opening_, path,
            [this](Json& found, int descriptor) { add_facts(found, descriptor, options_.digest); });
        every_file_read_ = every_file_read_ && !object.contains("error");
        render(object, path, depth);
    }

    void folder(const std::string& path, int depth) {
        // Only DROID lists folders, as rows the entries in them point to.
        if (options_.form != ReportForm::DROID) {
            return;
        }
        const DroidEntry entry = droid_entry(path, depth);
        parents_.resize(static_cast<std::size_t>(depth));
        parents_.push_back(entry.id);
        output_.put(droid_folder_row(entry, modified_time(path)));
    }

    void not_read(const WalkEntry& entry, const char* why) {
        // DROID's export has no row for what it does not read.
        if (options_.form == ReportForm::DROID) {
            return;
        }
        render({{"file", entry.path}, {"skipped", why}}, entry.path, entry.depth);
    }

    void render(const Json& object, const std::string& path, int depth) {
        switch (options_.form) {
            case ReportForm::JSON:
                output_.put(json_line(object));
                break;
            case ReportForm::CSV:
                output_.put(csv_file_row(object, options_.digest));
                break;
            case ReportForm::DROID:
                output_.put(droid_file_row(droid_entry(path, depth), object));
                break;
            case ReportForm::DOS:
                break;
        }
    }

    DroidEntry droid_entry(const std::string& path, int depth) {
        DroidEntry entry;
        entry.id = ++last_id_;
        if (depth > 0 && static_cast<std::size_t>(depth) <= parents_.size()) {
            entry.parent_id = parents_[static_cast<std::size_t>(depth) - 1];
        }
        entry.path = path;
        entry.absolute_path = absolute_path(path);
        return entry;
    }

    const DeliverableOf<TypeReportRun>& type_report_;
    const ImgkindOptions& options_;
    const std::string opening_;
    WalkProgress progress_;
    ReportOutput output_;
    bool every_file_read_ = true;
    std::uint64_t last_id_ = 0;
    // The IDs of the folders above the entry being walked, from the top.
    std::vector<std::uint64_t> parents_;
};

}  // namespace

int run_archive_report(const DeliverableOf<TypeReportRun>& type_report,
                       const ImgkindOptions& options) {
    if (options.form == ReportForm::DOS) {
        // The DOS report of each file the walk finds, as for several names.
        // What cannot be read is named on standard error, outside the report.
        std::vector<std::string> files;
        bool every_entry_read = true;
        walk_folders(options.names, {options.follow_links}, [&](const WalkEntry& entry) {
            if (entry.kind == WalkEntry::Kind::REGULAR) {
                files.push_back(entry.path);
            } else if (entry.kind == WalkEntry::Kind::UNREADABLE) {
                every_entry_read = false;
                std::fprintf(stderr, "imgkind: %s: %s\n", entry.path.c_str(),
                             std::strerror(entry.error));  // NOLINT(concurrency-mt-unsafe)
            }
        });
        if (!files.empty()) {
            run_each_on_host(type_report, files);
        }
        return every_entry_read ? 0 : 1;
    }
    return ArchiveReport(type_report, options).run();
}
