#include "apps/json_report.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "apps/held_text.hpp"
#include "apps/one_file_disk.hpp"
#include "core/messages.hpp"
#include "core/utility_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/host/host_console.hpp"
#include "typeinfo/found_picture.hpp"
#include "typeinfo/picture_type.hpp"
#include "typeinfo/report_texts.hpp"

namespace {

using Json = nlohmann::ordered_json;

// The run names its source by this; the disk hands it the host file.
constexpr std::string_view SOURCE_TAIL = " SOURCE";

// What a run prints after the last record it identified, kept for the error
// report that may follow; the beep has no place in JSON.
class RecentText final : public platform::Console {
  public:
    void put_char(std::uint8_t byte) override { text += static_cast<char>(byte); }
    void sound_beep(std::uint16_t /*timer_divisor*/, std::uint16_t /*wait_loops*/) override {}

    std::string text;
};

// The message after the error banner in what a run printed, if there is one.
std::optional<std::string> error_message(std::string_view printed) {
    const std::string_view banner = ERROR_BANNER.text();
    const std::size_t at = printed.find(banner);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = printed.substr(at + banner.size());
    rest.remove_prefix(std::min(rest.find_first_not_of("\r\n"), rest.size()));
    return platform::host::cp850_to_utf8(rest.substr(0, rest.find_first_of("\r\n")));
}

Json capture_record_json(const CaptureRecord& record, std::uint64_t file_size) {
    Json object;
    object["offset"] = record.offset;
    object["size"] = record.size;
    object["signature"] = record.signature;
    object["width"] = record.width;
    object["height"] = record.height;
    object["colours"] = record.colours;
    object["truncated"] = std::uint64_t{record.offset} + record.size > file_size;
    return object;
}

Json stated_header_json(const StatedHeader& header) {
    Json object;
    object["width"] = header.width;
    object["height"] = header.height;
    object["bits_per_pixel"] = header.bits_per_pixel;
    object["planes"] = header.planes;
    return object;
}

// The object of one file, made as the run identifies its records: the
// report lines and the records are held until the run ends, since an error
// makes the object one of its own.
class FileObject {
  public:
    FileObject(HeldText& lines, HeldText& records, const FileReportHooks& hooks)
        : lines_(lines), records_(records), hooks_(hooks) {
        lines_.clear();
        records_.clear();
    }

    // What the type report found in a record whose header is `header`, or
    // nothing with the refusal on the first record.
    void add(const std::optional<FoundPicture>& found, const HeaderBytes& header,
             bool first_record) {
        if (first_record) {
            first_header_ = header;
        }
        if (!found) {
            if (first_record) {
                add_line(report_line(MSG_NOT_SUPPORTED_FORMAT));
            }
            return;
        }
        if (!first_found_) {
            first_found_ = found;
        }
        add_line(report_line(*found));
        if (first_found_->format == PictureFormat::CAPTURE && found->record) {
            // A record with a whole header after it lies wholly in the file;
            // only the last one may run past its end, which a stream tells
            // only once it is read through.
            if (last_record_) {
                add_item(records_, json_text(capture_record_json(*last_record_, UINT64_MAX)));
            }
            last_record_ = found->record;
            ++findings_.records;
            if (hooks_.record) {
                hooks_.record(header, found->record->offset);
            }
        }
    }

    // What was found, once the run is over.
    const FileFindings& findings() {
        findings_.format = first_found_ ? format_name(first_found_->format) : "unsupported";
        return findings_;
    }
    // The first record's header as the run read it.
    [[nodiscard]] const HeaderBytes* first_header() const {
        return first_header_ ? &*first_header_ : nullptr;
    }

    // errno of the first text that could not be held, 0 when all was: the
    // object is not whole then, and is not written.
    [[nodiscard]] int hold_error() const { return hold_error_; }

    // The last record, once the run is over and the file's size known.
    void finish(std::uint64_t file_size) {
        if (last_record_) {
            add_item(records_, json_text(capture_record_json(*last_record_, file_size)));
            last_record_.reset();
        }
    }

    // Writes the object to `out`, with `more` after the report's members;
    // false when a write fails.
    bool write_to(std::FILE* out, const std::string& path, const std::string& more) {
        const bool capture = first_found_ && first_found_->format == PictureFormat::CAPTURE;
        const std::string_view format =
            first_found_ ? format_name(first_found_->format) : "unsupported";
        bool written = put(out, R"({"file":)") && put(out, json_text(path)) &&
                       put(out, R"(,"format":)") && put(out, json_text(format)) &&
                       put(out, R"(,"report":[)") && lines_.write_to(out) && put(out, "]");
        if (capture) {
            written =
                put(out, R"(,"records":[)") && records_.write_to(out) && put(out, "]") && written;
        } else if (first_found_ && first_found_->header) {
            written = put(out, R"(,"header":)") &&
                      put(out, json_text(stated_header_json(*first_found_->header))) && written;
        }
        return put(out, more) && put(out, "}\n") && written;
    }

  private:
    static bool put(std::FILE* out, std::string_view text) {
        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    }

    void add_line(const std::string& cp850_line) {
        const std::string line = platform::host::cp850_to_utf8(cp850_line);
        if (lines_.empty()) {
            findings_.first_line = line;
        }
        add_item(lines_, json_text(Json(line)));
    }

    // One more item of a JSON array.
    void add_item(HeldText& items, const std::string& json) {
        if (hold_error_ == 0 && !((items.empty() || items.add(",")) && items.add(json))) {
            hold_error_ = errno != 0 ? errno : EIO;
        }
    }

    HeldText& lines_;
    HeldText& records_;
    const FileReportHooks& hooks_;
    std::optional<FoundPicture> first_found_;
    std::optional<CaptureRecord> last_record_;
    std::optional<HeaderBytes> first_header_;
    FileFindings findings_;
    int hold_error_ = 0;
};

// Why the DOS run could not read the file, in the host's words.
std::string host_reason(const OneFileDisk& disk) {
    const int error = disk.open_errno() != 0 ? disk.open_errno() : disk.read_errno();
    if (error != 0) {
        return std::strerror(error);  // NOLINT(concurrency-mt-unsafe): one thread
    }
    return "the file is shorter than the 128-byte header of a picture";
}

}  // namespace

// The type report's run over one file, which hands what it found in each
// record to the file's object.
class JsonReportRun final : public UtilityRun {
  public:
    JsonReportRun(const DeliverableOf<JsonReportRun>& fixed, platform::Platform machine,
                  FileObject& object, RecentText& recent)
        : UtilityRun(UtilityMode::TYPE_REPORT, fixed, machine, SOURCE_TAIL),
          object_(object),
          recent_(recent) {}

    // report_picture_type, its finding handed on; it never stops the run.
    RunCourse handle_record() override {
        object_.add(report_picture_type(*this), state.record_header, state.first_record);
        recent_.text.clear();
        return RunCourse::GO_ON;
    }

  private:
    FileObject& object_;
    RecentText& recent_;
};

std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

FileReporter::FileReporter(const DeliverableOf<TypeReportRun>& type_report)
    : json_report_{{type_report.banner, type_report.usage}} {}

FileReporter::~FileReporter() = default;

FileFindings FileReporter::report(const std::string& path, const FileReportHooks& hooks,
                                  std::FILE* json, bool& written) {
    OneFileDisk disk(path);
    FileObject object(lines_, records_, hooks);
    RecentText recent;
    // The type report reads no keys; the host's keyboard stands by.
    platform::host::HostConsole no_output(platform::host::HostCharset(false));
    platform::host::HostKeyboard no_keys(no_output, platform::host::HostCharset(false));
    {
        JsonReportRun run(json_report_, {disk, recent, no_keys}, object, recent);
        run_utility(run);
    }
    if (const std::optional<std::string> message = error_message(recent.text)) {
        FileFindings unread;
        unread.error = host_reason(disk);
        unread.message = *message;
        if (json != nullptr) {
            Json error;
            error["file"] = path;
            error["error"] = *unread.error;
            error["message"] = unread.message;
            const std::string text = json_text(error) + '\n';
            written = std::fwrite(text.data(), 1, text.size(), json) == text.size() && written;
        }
        return unread;
    }
    const std::uint64_t size = disk.source().size();
    object.finish(size);
    const FileFindings& findings = object.findings();
    const std::string more =
        hooks.more_members
            ? hooks.more_members(findings, {object.first_header(), size, disk.source()})
            : std::string();
    if (json == nullptr) {
        return findings;
    }
    if (object.hold_error() != 0) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread
        std::fprintf(stderr, "imgkind: %s: cannot hold the report: %s\n", path.c_str(),
                     std::strerror(object.hold_error()));
        written = false;
        return findings;
    }
    written = object.write_to(json, path, more) && written;
    return findings;
}
