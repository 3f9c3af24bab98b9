/*
 * Renders report entries as CSV rows in two column sets, one of its own and one in DROID's layout.
 * Each row function collects its fields in a vector and passes it to csv_row, which gets no column
 * names to check against, so the number and order of fields must be kept in step with the matching
 * header function by hand. An entry without facts still fills every column, with empty text where
 * nothing is known.
 */
#include "apps/report_rows.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "apps/archive_facts.hpp"
#include "apps/csv_text.hpp"

namespace {

// "84c1@1 0300@3": the bytes matched, in hex, at their offsets.
std::string basis_text(const std::vector<SignatureMatch>& basis) {
    std::string text;
    for (const SignatureMatch& match : basis) {
        if (!text.empty()) {
            text += ' ';
        }
        text += hex_text(match.bytes) + '@' + std::to_string(match.offset);
    }
    return text;
}

// One warning a line: "kind: what".
std::string warnings_text(const std::vector<ArchiveWarning>& warnings) {
    std::string text;
    for (const ArchiveWarning& warning : warnings) {
        if (!text.empty()) {
            text += '\n';
        }
        text += std::string(warning.kind) + ": " + warning.detail;
    }
    return text;
}

// Trailing slashes are dropped first, so "/films/reel/" gives "reel". The size test keeps a lone
// "/" from being stripped to nothing; its name then comes out empty, as no text follows the slash.
std::string name_of(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "file:///home/ann/My%20Pictures/FILM.CAP": every byte outside the
// unreserved characters and '/' percent-encoded (RFC 3986, RFC 8089).
std::string file_uri(std::string_view absolute_path) {
    static constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolute_path) {
        // char may be signed, and a byte above 0x7F would then shift to a negative index into HEX.
        // As unsigned, 0xE9 gives HEX[14] and HEX[9], written as %E9.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') ||
                           std::string_view("-._~/").find(c) != std::string_view::npos;
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += HEX[byte >> 4];
            uri += HEX[byte & 0x0F];
        }
    }
    return uri;
}

// DROID's status of an entry it could not read.
std::string droid_status(const std::string& error) {
    // NOLINTBEGIN(concurrency-mt-unsafe): one thread
    if (error == std::strerror(EACCES)) {
        // The error arrives as text and not as a number, so it is compared with the whole wording
        // strerror gives. Text with anything added to it matches neither case and ends as "Error".
        return "Access denied";
    }
    if (error == std::strerror(ENOENT)) {
        return "Not found";
    }
    // NOLINTEND(concurrency-mt-unsafe)
    return "Error";
}

// The first five of the 18 DROID columns, ID to NAME, shared by folder and file rows; each caller
// adds the other 13. The URI is encoded from the raw bytes of the path, before valid_utf8 can
// alter them, so it keeps the name exactly.
std::vector<std::string> droid_start(const DroidPlace& place) {
    return {std::to_string(place.id), place.parent_id ? std::to_string(*place.parent_id) : "",
            valid_utf8(file_uri(place.absolute_path)), valid_utf8(place.absolute_path),
            valid_utf8(name_of(place.absolute_path))};
}

}  // namespace

// Gives 12 columns, or 13 with a digest. csv_entry_row has to be called with the same digest
// choice, or its rows will not line up with this header.
std::string csv_header_row(std::optional<DigestKind> digest) {
    std::vector<std::string> names{"file",  "format",   "mime_type", "puid",
                                   "size",  "modified", "records",   "report",
                                   "basis", "warnings", "error",     "skipped"};
    if (digest) {
        names.emplace_back(digest_name(*digest));
    }
    return csv_row(names, CsvQuoting::WHERE_NEEDED);
}

std::string csv_entry_row(const EntryRecord& entry, std::optional<DigestKind> digest) {
    const FileFindings& found = entry.findings;
    std::vector<std::string> fields{valid_utf8(entry.path), found.format};
    if (entry.facts) {
        const ArchiveFacts& facts = *entry.facts;
        fields.insert(fields.end(), {std::string(facts.mime_type), std::string(facts.puid),
                                     std::to_string(facts.size), utc_time_text(facts.modified),
                                     std::to_string(found.records), found.first_line,
                                     basis_text(facts.basis), warnings_text(facts.warnings)});
    } else {
        // Stands for the eight fields inserted above, from mime_type to warnings. With path and
        // format that makes 10, so error and skipped still land in columns 11 and 12. A field
        // added to one branch needs its match in the other.
        fields.resize(fields.size() + 8);
    }
    fields.push_back(found.error.value_or(""));
    fields.push_back(entry.skipped);
    // The column depends on what was asked for, not on the entry: one without a digest gets an
    // empty field, so the row keeps its length.
    if (digest) {
        fields.push_back(entry.digest.value_or(""));
    }
    return csv_row(fields, CsvQuoting::WHERE_NEEDED);
}

std::string droid_header_row() {
    return csv_row({"ID", "PARENT_ID", "URI", "FILE_PATH", "NAME", "METHOD", "STATUS", "SIZE",
                    "TYPE", "EXT", "LAST_MODIFIED", "EXTENSION_MISMATCH", "HASH", "FORMAT_COUNT",
                    "PUID", "MIME_TYPE", "FORMAT_NAME", "FORMAT_VERSION"},
                   CsvQuoting::EVERY_FIELD);
}

std::string droid_folder_row(const DroidPlace& place, std::int64_t modified) {
    std::vector<std::string> fields = droid_start(place);
    fields.insert(fields.end(), {"", "Done", "", "Folder", "", utc_time_text(modified), "false", "",
                                 "", "", "", "", ""});
    return csv_row(fields, CsvQuoting::EVERY_FIELD);
}

std::string droid_file_row(const DroidPlace& place, const EntryRecord& entry) {
    std::vector<std::string> fields = droid_start(place);
    const std::string extension = valid_utf8(name_extension(entry.path));
    // A file with no facts was not read, so only its status and extension are filled in. If it has
    // no error text either, as a skipped entry may not, droid_status receives an empty string and
    // answers "Error".
    if (!entry.facts) {
        fields.insert(fields.end(), {"", droid_status(entry.findings.error.value_or("")), "",
                                     "File", extension, "", "", "", "", "", "", "", ""});
        return csv_row(fields, CsvQuoting::EVERY_FIELD);
    }
    const ArchiveFacts& facts = *entry.facts;
    // A file that was read but not recognised is still "Done"; it shows as an empty METHOD and a
    // FORMAT_COUNT of 0.
    const bool identified = entry.findings.format != "unsupported";
    fields.insert(
        fields.end(),
        {identified ? "Signature" : "", "Done", std::to_string(facts.size), "File", extension,
         utc_time_text(facts.modified), facts.extension_mismatch ? "true" : "false",
         entry.digest.value_or(""), identified ? "1" : "0", std::string(facts.puid),
         facts.mime_type == UNKNOWN_MIME_TYPE ? "" : std::string(facts.mime_type),
         std::string(facts.registry_name), facts.registry_version});
    return csv_row(fields, CsvQuoting::EVERY_FIELD);
}
