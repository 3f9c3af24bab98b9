// imgkind's report of one file for scripts and archives: the DOS type report
// run on it, and what the file itself says: the records of a capture file,
// the header of a PCX or BMP picture. As JSON (one object per file and
// line, JSON Lines), and as the findings that the other reports render.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "apps/held_text.hpp"
#include "core/deliverable.hpp"
#include "core/program_state.hpp"
#include "platform/host/host_source.hpp"
#include "typeinfo/type_report_run.hpp"

// What the type report found in one file.
struct FileFindings {
    // "capture", "halvex", "pcx", "bmp", "tiff", "pc-vistaloom" or
    // "unsupported".
    std::string format;
    // The report's first line, in UTF-8.
    std::string first_line;
    // The capture records reported.
    std::size_t records = 0;
    // For a file that could not be read: why, in the host's words, and the
    // DOS message ("Cannot find the source file.").
    std::optional<std::string> error;
    std::string message;
};

// The file a report was made from, for what a report adds to it.
struct ReadFile {
    // Its first 128 bytes as the run read them; null when it has fewer.
    const HeaderBytes* first_header = nullptr;
    std::uint64_t size = 0;
    platform::host::HostSource& source;
};

// What a report adds to the JSON object of a file.
struct FileReportHooks {
    // Each capture record reported: its header and where it starts.
    std::function<void(const HeaderBytes& header, std::uint32_t offset)> record;
    // Once a file was read: the members its object holds after the
    // report's, as JSON text that starts with a comma.
    std::function<std::string(const FileFindings& findings, const ReadFile& file)> more_members;
};

// The type report's run over one file as the JSON report makes it.
class JsonReportRun;

// The reports of one file after another, with what is held for one.
class FileReporter {
  public:
    explicit FileReporter(const DeliverableOf<TypeReportRun>& type_report);
    ~FileReporter();
    FileReporter(const FileReporter&) = delete;
    FileReporter& operator=(const FileReporter&) = delete;

    // Runs the type report on `path`. With `json` it writes the file's
    // object there, rendered as the run reads the file in memory that
    // stays flat in the number of records (an object that cannot be held
    // whole is left out, and a line on standard error says so); `written`
    // turns false when a write fails.
    FileFindings report(const std::string& path, const FileReportHooks& hooks, std::FILE* json,
                        bool& written);

  private:
    DeliverableOf<JsonReportRun> json_report_;
    HeldText lines_;
    HeldText records_;
};

// A JSON value as text on one line; bytes that are not UTF-8 (names need
// not be) become U+FFFD.
std::string json_text(const nlohmann::ordered_json& value);
