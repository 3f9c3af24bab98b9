#include "apps/report_rows.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "apps/archive_facts.hpp"
#include "apps/csv_text.hpp"

namespace {

std::string text_of(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return "";
    }
    if (found->is_string()) {
        return valid_utf8(found->get<std::string>());
    }
    return found->dump();
}

// "84c1@1 0300@3": the bytes matched, in hex, at their offsets.
std::string basis_text(const Json& object) {
    std::string text;
    for (const Json& match : object.value("basis", Json::array())) {
        if (!text.empty()) {
            text += ' ';
        }
        text += match.at("bytes").get<std::string>() + '@' + match.at("offset").dump();
    }
    return text;
}

// One warning a line: "kind: what".
std::string warnings_text(const Json& object) {
    std::string text;
    for (const Json& warning : object.value("warnings", Json::array())) {
        if (!text.empty()) {
            text += '\n';
        }
        text += warning.at("warning").get<std::string>() + ": " +
                warning.at("detail").get<std::string>();
    }
    return text;
}

std::string lines_text(const Json& object) {
    std::string text;
    for (const Json& line : object.value("report", Json::array())) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line.get<std::string>();
    }
    return text;
}

std::string record_count(const Json& object) {
    const auto records = object.find("records");
    if (records != object.end()) {
        return std::to_string(records->size());
    }
    return object.contains("report") ? "0" : "";
}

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
        return "Access denied";
    }
    if (error == std::strerror(ENOENT)) {
        return "Not found";
    }
    // NOLINTEND(concurrency-mt-unsafe)
    return "Error";
}

std::vector<std::string> droid_start(const DroidEntry& entry) {
    return {std::to_string(entry.id), entry.parent_id ? std::to_string(*entry.parent_id) : "",
            valid_utf8(file_uri(entry.absolute_path)), valid_utf8(entry.absolute_path),
            valid_utf8(name_of(entry.absolute_path))};
}

}  // namespace

std::string csv_header_row(std::optional<DigestKind> digest) {
    std::vector<std::string> names{"file",    "format", "mime_type", "puid",     "size", "modified",
                                   "records", "report", "basis",     "warnings", "error"};
    if (digest) {
        names.emplace_back(digest_name(*digest));
    }
    return csv_row(names, CsvQuoting::WHERE_NEEDED);
}

std::string csv_file_row(const Json& object, std::optional<DigestKind> digest) {
    std::vector<std::string> fields{
        text_of(object, "file"), text_of(object, "format"), text_of(object, "mime_type"),
        text_of(object, "puid"), text_of(object, "size"),   text_of(object, "modified"),
        record_count(object),    lines_text(object),        basis_text(object),
        warnings_text(object),   text_of(object, "error")};
    if (digest) {
        fields.push_back(text_of(object, std::string(digest_name(*digest)).c_str()));
    }
    return csv_row(fields, CsvQuoting::WHERE_NEEDED);
}

std::string droid_header_row() {
    return csv_row({"ID", "PARENT_ID", "URI", "FILE_PATH", "NAME", "METHOD", "STATUS", "SIZE",
                    "TYPE", "EXT", "LAST_MODIFIED", "EXTENSION_MISMATCH", "HASH", "FORMAT_COUNT",
                    "PUID", "MIME_TYPE", "FORMAT_NAME", "FORMAT_VERSION"},
                   CsvQuoting::EVERY_FIELD);
}

std::string droid_folder_row(const DroidEntry& entry, std::int64_t modified) {
    std::vector<std::string> fields = droid_start(entry);
    fields.insert(fields.end(), {"", "Done", "", "Folder", "", utc_time_text(modified), "false", "",
                                 "", "", "", "", ""});
    return csv_row(fields, CsvQuoting::EVERY_FIELD);
}

std::string droid_file_row(const DroidEntry& entry, const Json& object) {
    std::vector<std::string> fields = droid_start(entry);
    if (object.contains("error")) {
        fields.insert(fields.end(), {"", droid_status(text_of(object, "error")), "", "File",
                                     valid_utf8(std::string(name_extension(entry.path))), "", "",
                                     "", "", "", "", "", ""});
        return csv_row(fields, CsvQuoting::EVERY_FIELD);
    }
    const bool identified = text_of(object, "format") != "unsupported";
    std::string hash;
    for (const DigestKind kind : {DigestKind::SHA256, DigestKind::SHA1, DigestKind::MD5}) {
        hash += text_of(object, std::string(digest_name(kind)).c_str());
    }
    const std::string mime_type = text_of(object, "mime_type");
    fields.insert(
        fields.end(),
        {identified ? "Signature" : "", "Done", text_of(object, "size"), "File",
         valid_utf8(std::string(name_extension(entry.path))), text_of(object, "modified"),
         object.value("extension_mismatch", false) ? "true" : "false", hash, identified ? "1" : "0",
         text_of(object, "puid"), mime_type == "application/octet-stream" ? "" : mime_type,
         text_of(object, "format_name"), text_of(object, "format_version")});
    return csv_row(fields, CsvQuoting::EVERY_FIELD);
}
