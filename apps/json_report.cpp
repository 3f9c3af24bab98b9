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

// Names need not be UTF-8; JSON text must be, so such bytes become U+FFFD.
std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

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
    FileObject(HeldText& lines, HeldText& records) : lines_(lines), records_(records) {
        lines_.clear();
        records_.clear();
    }

    // What the type report found in a record, or nothing with the refusal
    // on the first record.
    void add(const std::optional<FoundPicture>& found, bool first_record) {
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
        }
    }

    // Whether finishing the object needs the size of the whole file.
    [[nodiscard]] bool needs_file_size() const { return last_record_.has_value(); }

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

    // Writes the object to `out`; false when a write fails.
    bool write_to(std::FILE* out, const std::string& path) {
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
        return put(out, "}\n") && written;
    }

  private:
    static bool put(std::FILE* out, std::string_view text) {
        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    }

    void add_line(const std::string& cp850_line) {
        add_item(lines_, json_text(platform::host::cp850_to_utf8(cp850_line)));
    }

    // One more item of a JSON array.
    void add_item(HeldText& items, const std::string& json) {
        if (hold_error_ == 0 && !((items.empty() || items.add(",")) && items.add(json))) {
            hold_error_ = errno != 0 ? errno : EIO;
        }
    }

    HeldText& lines_;
    HeldText& records_;
    std::optional<FoundPicture> first_found_;
    std::optional<CaptureRecord> last_record_;
    int hold_error_ = 0;
};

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
        object_.add(report_picture_type(*this), state.first_record);
        recent_.text.clear();
        return RunCourse::GO_ON;
    }

  private:
    FileObject& object_;
    RecentText& recent_;
};

// Why the DOS run could not read the file, in the host's words.
std::string host_reason(const OneFileDisk& disk) {
    const int error = disk.open_errno() != 0 ? disk.open_errno() : disk.read_errno();
    if (error != 0) {
        return std::strerror(error);  // NOLINT(concurrency-mt-unsafe): one thread
    }
    return "the file is shorter than the 128-byte header of a picture";
}

// The type report run on one file, its object written to standard output;
// false when the file could not be read.
bool report_file(const DeliverableOf<JsonReportRun>& json_report, const std::string& path,
                 HeldText& lines, HeldText& records, bool& written) {
    OneFileDisk disk(path);
    FileObject object(lines, records);
    RecentText recent;
    // The type report reads no keys; the host's keyboard stands by.
    platform::host::HostConsole no_output(platform::host::HostCharset(false));
    platform::host::HostKeyboard no_keys(no_output, platform::host::HostCharset(false));
    {
        JsonReportRun run(json_report, {disk, recent, no_keys}, object, recent);
        run_utility(run);
    }
    if (const std::optional<std::string> message = error_message(recent.text)) {
        Json error;
        error["file"] = path;
        error["error"] = host_reason(disk);
        error["message"] = *message;
        const std::string text = json_text(error) + '\n';
        written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && written;
        return false;
    }
    object.finish(object.needs_file_size() ? disk.source().size() : 0);
    if (object.hold_error() != 0) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread
        std::fprintf(stderr, "imgkind: %s: cannot hold the report: %s\n", path.c_str(),
                     std::strerror(object.hold_error()));
        written = false;
        return true;
    }
    written = object.write_to(stdout, path) && written;
    return true;
}

}  // namespace

int run_json_report(const DeliverableOf<TypeReportRun>& type_report,
                    const std::vector<std::string>& paths) {
    // The type report with each record's findings handed to its file's object.
    const DeliverableOf<JsonReportRun> json_report{{type_report.banner, type_report.usage}};
    HeldText lines;
    HeldText records;
    bool every_file_read = true;
    bool written = true;
    for (const std::string& path : paths) {
        every_file_read =
            report_file(json_report, path, lines, records, written) && every_file_read;
    }
    written = std::fflush(stdout) == 0 && written;
    return every_file_read && written ? 0 : 1;
}
