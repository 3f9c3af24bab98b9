// The rows of imgkind --csv and --droid, rendered from a file's JSON object
// (apps/json_report.hpp with the facts of apps/archive_facts.hpp): the same
// record in another form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "apps/file_digest.hpp"
#include "apps/json_report.hpp"

// imgkind --csv: the header row, and one row per file.
std::string csv_header_row(std::optional<DigestKind> digest);
std::string csv_file_row(const Json& object, std::optional<DigestKind> digest);

// imgkind --droid: the column set of DROID's CSV export, every field quoted.
// Folders get rows of their own, and every entry the ID of the folder that
// holds it; names given on the command line have none.
std::string droid_header_row();

struct DroidEntry {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> parent_id;
    // The entry's path as reached, and its absolute form.
    std::string path;
    std::string absolute_path;
};

// The row of a folder; `modified` its time of last change.
std::string droid_folder_row(const DroidEntry& entry, std::int64_t modified);
// The row of a file, from its JSON object.
std::string droid_file_row(const DroidEntry& entry, const Json& object);
