// The rows of imgkind --csv and --droid, rendered from what the type report
// found in a file and the facts archives ask for: the same record as the
// JSON object, in another form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "apps/archive_facts.hpp"
#include "apps/file_digest.hpp"
#include "apps/json_report.hpp"

// One entry of the report as its rows render it.
struct EntryRecord {
    // As given on the command line or reached by the walk.
    std::string path;
    // `error` set for an entry that could not be read.
    FileFindings findings;
    // For a file that was read.
    std::optional<ArchiveFacts> facts;
    std::optional<std::string> digest;
    // Why an entry was not read: "not a regular file".
    std::string skipped;
};

// imgkind --csv: the header row, and one row per entry.
std::string csv_header_row(std::optional<DigestKind> digest);
std::string csv_entry_row(const EntryRecord& entry, std::optional<DigestKind> digest);

// imgkind --droid: the column set of DROID's CSV export, every field quoted.
// Folders get rows of their own, and every entry the ID of the folder that
// holds it; names given on the command line have none.
std::string droid_header_row();

struct DroidPlace {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> parent_id;
    // The entry's absolute path.
    std::string absolute_path;
};

// The row of a folder; `modified` its time of last change.
std::string droid_folder_row(const DroidPlace& place, std::int64_t modified);
// The row of a file.
std::string droid_file_row(const DroidPlace& place, const EntryRecord& entry);
