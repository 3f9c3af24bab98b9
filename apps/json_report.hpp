// imgkind --json: for scripts and archives, one JSON object per file and
// line (JSON Lines). Each object holds the report lines of the DOS type
// report on that file, the format they name, and what the file itself
// says: the records of a capture file, the header of a PCX or BMP picture.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/deliverable.hpp"
#include "typeinfo/type_report_run.hpp"

using Json = nlohmann::ordered_json;

// Adds members to the object of a file that was read, given the open file.
using FileObjectMore = std::function<void(Json& object, int descriptor)>;

// The object of one file: the DOS type report run on it (after its
// `opening`), and what the file itself says. A file that cannot be read
// gets "error" (the host's reason) and "message" (the DOS one) instead.
Json json_file_object(const DeliverableOf<TypeReportRun>& type_report, const std::string& opening,
                      const std::string& path, const FileObjectMore& add_more);

// The object as one line of JSON text, its line end included.
std::string json_line(const Json& object);
