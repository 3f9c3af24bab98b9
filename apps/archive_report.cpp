/*
 * Writes the JSON, CSV and DROID reports, and the DOS report over walked folders. For the first
 * three, each name or walked entry goes through ArchiveReport: the reporter reads the file, one
 * hook passes capture records to an ArchiveFactFinder, and another finishes the facts and takes
 * the digest. JSON goes to stdout through the reporter, while CSV and DROID rows are built once it
 * returns. Two flags, one for reads and one for writes, last over the run and settle its exit
 * status, so a bad file does not stop the rest. The DOS form finishes its walk before it reports
 * on any file.
 */
#include "apps/archive_report.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/archive_facts.hpp"
#include "apps/each_file.hpp"
#include "apps/folder_walk.hpp"
#include "apps/json_report.hpp"
#include "apps/report_rows.hpp"
#include "apps/walk_progress.hpp"
#include "platform/host/shown_names.hpp"

namespace imgkind {

namespace {

using Json = nlohmann::ordered_json;

Json text_or_null(std::string_view text) {
    return text.empty() ? Json(nullptr) : Json(std::string(text));
}

// The members the facts add to a file's JSON object, as text that starts
// with a comma.
std::string facts_members(const ArchiveFacts& facts, std::optional<DigestKind> digest_kind,
                          const std::optional<std::string>& digest) {
    // The ordered JSON type keeps members as they are set, so the order of these statements is
    // their order in the report.
    Json members;
    members["size"] = facts.size;
    members["modified"] = facts.modified ? Json(utc_time_text(*facts.modified)) : Json(nullptr);
    members["mime_type"] = facts.mime_type;
    members["format_name"] = text_or_null(facts.registry_name);
    members["format_version"] = text_or_null(facts.registry_version);
    members["puid"] = text_or_null(facts.puid);
    // Starts as an array because a default Json is null: a file without a basis has to show an
    // empty list.
    Json basis = Json::array();
    for (const SignatureMatch& match : facts.basis) {
        basis.push_back({{"offset", match.offset}, {"bytes", hex_text(match.bytes)}});
    }
    members["basis"] = std::move(basis);
    Json warnings = Json::array();
    for (const ArchiveWarning& warning : facts.warnings) {
        warnings.push_back({{"warning", warning.kind}, {"detail", warning.detail}});
    }
    members["warnings"] = std::move(warnings);
    members["extension_mismatch"] = facts.extension_mismatch;
    // With no digest asked for, the member is left out altogether. One that was asked for but not
    // taken, as for a pipe, is written as null.
    if (digest_kind) {
        // null when a read fails on the way.
        members[std::string(digest_name(*digest_kind))] = digest ? Json(*digest) : Json(nullptr);
    }
    // The braces are cut off so that the text can go inside another object: {"size":12} becomes
    // ,"size":12 here. The members set above mean the comma has something after it.
    std::string text = json_text(members);
    text.front() = ',';
    text.pop_back();
    return text;
}

std::string absolute_path(const std::string& path) {
    // Normalising works on the text alone, so a .. after a symbolic link is folded without
    // following the link. If no absolute path can be made, the path stays as given. The loop's
    // size test keeps the root from becoming empty.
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

// None for a source that is not a file on a disk (a pipe, FIFO or socket).
std::optional<std::int64_t> modified_time(int descriptor) {
    struct stat info {};
    // Asks the open descriptor and not the path, so the time belongs to the file that was read
    // even if the name has since come to mean another.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return info.st_mtim.tv_sec;
}

// One run in the JSON, CSV or DROID form; run_archive_report deals with the DOS form before it
// gets here. The options are held by reference and have to outlive the object.
class ArchiveReport {
  public:
    ArchiveReport(const core::DeliverableOf<typeinfo::TypeReportRun>& type_report,
                  const ImgkindOptions& options)
        : options_(options),
          reporter_(type_report),
          progress_(options.recursive && !options.quiet) {}

    int run() {
        if (options_.form == ReportForm::CSV) {
            put(csv_header_row(options_.digest));
        } else if (options_.form == ReportForm::DROID) {
            put(droid_header_row());
        }
        if (options_.recursive) {
            walk_folders(options_.names, {options_.follow_links},
                         [this](const WalkEntry& entry) { walked(entry); });
        } else {
            for (const std::string& name : options_.names) {
                file(name, 0);
            }
        }
        // Text may still sit in stdio's buffer, so a full disk can show as late as this. The flush
        // stands before the && so that it happens even after a failed write.
        written_ = std::fflush(stdout) == 0 && written_;
        return every_file_read_ && written_ ? 0 : 1;
    }

  private:
    void put(const std::string& text) {
        // In this order a failed write does not keep later text from being tried, and the flag,
        // once false, stays false.
        written_ = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && written_;
    }

    // An unreadable entry makes the exit status 1; links and special files that are passed over do
    // not.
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
            case WalkEntry::Kind::UNREADABLE: {
                every_file_read_ = false;
                EntryRecord record{entry.path};
                // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread
                record.findings.error = std::strerror(entry.error);
                if (options_.form == ReportForm::JSON) {
                    put(json_text(Json{{"file", entry.path}, {"error", *record.findings.error}}) +
                        '\n');
                } else {
                    render_row(record, entry.depth);
                }
                break;
            }
        }
    }

    void file(const std::string& path, int depth) {
        progress_.count_file();
        EntryRecord record{path};
        // The hooks hold this finder and the record by reference, so they may not be kept beyond
        // this call. A finder for each file keeps one file's records out of the next one's facts.
        ArchiveFactFinder finder;
        const FileReportHooks hooks{
            [&](const core::HeaderBytes& header, std::uint32_t offset) {
                finder.add_record(header, offset);
            },
            [&](const FileFindings& findings, const ReadFile& file) {
                record.facts =
                    finder.finish(file.first_header, file.size,
                                  modified_time(file.source.descriptor()), path, findings.format);
                // A pipe's bytes are gone once read: no digest of them.
                if (options_.digest && file.source.positionable()) {
                    int error = 0;
                    record.digest = file_digest(file.source.descriptor(), *options_.digest, error);
                }
                return facts_members(*record.facts, options_.digest, record.digest);
            }};
        std::FILE* json = options_.form == ReportForm::JSON ? stdout : nullptr;
        // The hooks fill in the record's facts and digest during this call, so the row can only be
        // rendered after it.
        record.findings = reporter_.report(path, hooks, json, written_);
        every_file_read_ = every_file_read_ && !record.findings.error;
        if (json == nullptr) {
            render_row(record, depth);
        }
    }

    void folder(const std::string& path, int depth) {
        // Only DROID lists folders, as rows the entries in them point to.
        if (options_.form != ReportForm::DROID) {
            return;
        }
        const DroidPlace place = droid_place(path, depth);
        // Cuts off the folders of a branch the walk has left. With parents_ at 1, 5, 9, a new
        // folder with ID 12 at depth 1 leaves 1, 12. This needs the walk to give a folder before
        // its contents.
        parents_.resize(static_cast<std::size_t>(depth));
        parents_.push_back(place.id);
        put(droid_folder_row(place, modified_time(path)));
    }

    void not_read(const WalkEntry& entry, const char* why) {
        if (options_.form == ReportForm::JSON) {
            put(json_text(Json{{"file", entry.path}, {"skipped", why}}) + '\n');
        } else if (options_.form == ReportForm::CSV) {
            EntryRecord record{entry.path};
            record.skipped = why;
            render_row(record, entry.depth);
        }
        // DROID's export has no row for what it does not read.
    }

    void render_row(const EntryRecord& record, int depth) {
        // Whatever is not CSV becomes a DROID row, so callers have to handle JSON themselves
        // first.
        if (options_.form == ReportForm::CSV) {
            put(csv_entry_row(record, options_.digest));
        } else {
            put(droid_file_row(droid_place(record.path, depth), record));
        }
    }

    DroidPlace droid_place(const std::string& path, int depth) {
        DroidPlace place;
        // Each call uses up an ID, so it is made once for each row. IDs start at 1.
        place.id = ++last_id_;
        // Names at depth 0 keep the default parent. An entry at depth 2 finds its folder's ID at
        // index 1.
        if (depth > 0 && static_cast<std::size_t>(depth) <= parents_.size()) {
            place.parent_id = parents_[static_cast<std::size_t>(depth) - 1];
        }
        place.absolute_path = absolute_path(path);
        return place;
    }

    const ImgkindOptions& options_;
    FileReporter reporter_;
    WalkProgress progress_;
    bool every_file_read_ = true;
    bool written_ = true;
    std::uint64_t last_id_ = 0;
    // The IDs of the folders above the entry being walked, from the top.
    std::vector<std::uint64_t> parents_;
};

}  // namespace

int run_archive_report(const core::DeliverableOf<typeinfo::TypeReportRun>& type_report,
                       const ImgkindOptions& options) {
    if (options.form == ReportForm::DOS) {
        // The DOS report of each file the walk finds, as for several names;
        // what cannot be read is named on standard error, outside the report.
        std::vector<std::string> files;
        bool every_entry_read = true;
        // The files are collected first because run_each_on_host takes them as one list and prints
        // the banner once for all. Links and special files are passed over without a message.
        walk_folders(options.names, {options.follow_links}, [&](const WalkEntry& entry) {
            if (entry.kind == WalkEntry::Kind::REGULAR) {
                files.push_back(entry.path);
            } else if (entry.kind == WalkEntry::Kind::UNREADABLE) {
                every_entry_read = false;
                std::fprintf(stderr, "imgkind: %s: %s\n",
                             platform::host::shown_name(entry.path).c_str(),
                             std::strerror(entry.error));  // NOLINT(concurrency-mt-unsafe)
            }
        });
        // With no files the run would print its banner and nothing else.
        if (!files.empty()) {
            apps::run_each_on_host(type_report, files, platform::host::Dash::FILE_NAMED_DASH);
        }
        return every_entry_read ? 0 : 1;
    }
    return ArchiveReport(type_report, options).run();
}

}  // namespace imgkind
