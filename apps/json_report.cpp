#include "apps/json_report.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "apps/each_file.hpp"
#include "apps/one_file_disk.hpp"
#include "core/messages.hpp"
#include "core/picture_kinds.hpp"
#include "core/picture_record.hpp"
#include "core/utility_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/host/host_console.hpp"
#include "typeinfo/report_texts.hpp"

namespace {

using Json = nlohmann::ordered_json;

// The run names its source by this; the disk hands it the host file.
constexpr std::string_view SOURCE_TAIL = " SOURCE";

// Keeps what a run prints; the beep has no place in JSON.
class KeptConsole final : public platform::Console {
  public:
    void put_char(std::uint8_t byte) override { text += static_cast<char>(byte); }
    void sound_beep(std::uint16_t /*timer_divisor*/, std::uint16_t /*wait_loops*/) override {}

    std::string text;
};

// A message as a line: its bytes without the line ends.
std::string line_of(MessageText text) {
    std::string line;
    for (const char byte : text.text()) {
        if (byte != '\r' && byte != '\n') {
            line += byte;
        }
    }
    return line;
}

// What a run printed, line by line in UTF-8, without the empty lines.
std::vector<std::string> printed_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char byte : text) {
        if (byte == '\r' || byte == '\n') {
            if (!line.empty()) {
                lines.push_back(platform::host::cp850_to_utf8(line));
                line.clear();
            }
        } else {
            line += byte;
        }
    }
    if (!line.empty()) {
        lines.push_back(platform::host::cp850_to_utf8(line));
    }
    return lines;
}

struct FormatName {
    MessageText text;
    const char* name;
};

// The format texts of the report and the names scripts get for them.
const std::array<FormatName, 6> FORMAT_NAMES{{
    {FORMAT_VISTALOOM_LIVE, "capture"},
    {FORMAT_HALVEX, "halvex"},
    {FORMAT_PCX, "pcx"},
    {FORMAT_BMP, "bmp"},
    {FORMAT_TIFF, "tiff"},
    {FORMAT_PC_VISTALOOM, "pc-vistaloom"},
}};

// The report line's start for a format: "Picture is in PCX format: ".
std::string line_start(const FormatName& format) {
    return line_of(MSG_PICTURE_IS) + line_of(format.text);
}

bool starts_with(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The headers at the places the record loop walks to, taken from the bytes
// as the run reads them, so that a pipe, read once, tells them too.
class WalkedHeaders {
  public:
    void take(std::uint64_t position, std::span<const std::uint8_t> bytes) {
        while (next_ && position <= *next_ + filled_ &&
               *next_ + filled_ < position + bytes.size()) {
            const std::size_t from = *next_ + filled_ - position;
            const std::size_t count = std::min(bytes.size() - from, header_.size() - filled_);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), count,
                        header_.begin() + static_cast<std::ptrdiff_t>(filled_));
            filled_ += count;
            if (filled_ < header_.size()) {
                return;
            }
            headers_.push_back({static_cast<std::uint32_t>(*next_), header_});
            next_ = walk_on_position(static_cast<std::uint32_t>(*next_), PictureHeader(header_));
            filled_ = 0;
        }
    }

    struct Walked {
        std::uint32_t start;
        HeaderBytes bytes;
    };
    [[nodiscard]] const std::vector<Walked>& headers() const { return headers_; }

  private:
    std::optional<std::uint64_t> next_ = 0;
    std::size_t filled_ = 0;
    HeaderBytes header_{};
    std::vector<Walked> headers_;
};

// The records the report walked, one per report line of the capture format.
Json capture_records(const WalkedHeaders& walked, std::size_t count, std::uint64_t file_size) {
    Json records = Json::array();
    for (const WalkedHeaders::Walked& at : walked.headers()) {
        if (records.size() == count) {
            break;
        }
        const std::uint32_t start = at.start;
        const PictureHeader header(at.bytes);
        Json record;
        record["offset"] = start;
        record["size"] = header.record_size();
        record["signature"] = header.signature();
        if (const PictureKind* kind = find_picture_kind(header)) {
            record["width"] = kind->width;
            record["height"] = kind->height;
            record["colours"] = kind->colours;
        }
        record["truncated"] = std::uint64_t{start} + header.record_size() > file_size;
        records.push_back(std::move(record));
    }
    return records;
}

std::int32_t load_signed_dword(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int32_t>(load_dword(bytes, offset));
}

// What a PCX or BMP header states, before the report rounds it to a mode.
Json picture_header(const WalkedHeaders& walked, std::string_view format) {
    if (walked.headers().empty()) {
        return nullptr;
    }
    const HeaderBytes& bytes = walked.headers().front().bytes;
    Json header;
    if (format == "pcx") {
        // The picture's window: first and last column and line.
        header["width"] = load_word(bytes, 0x08) - load_word(bytes, 0x04) + 1;
        header["height"] = load_word(bytes, 0x0A) - load_word(bytes, 0x06) + 1;
        header["bits_per_pixel"] = bytes[0x03];
        header["planes"] = bytes[0x41];
    } else if (load_dword(bytes, 0x0E) == 12) {
        // An OS/2 core header: 16-bit sizes.
        header["width"] = load_word(bytes, 0x12);
        header["height"] = load_word(bytes, 0x14);
        header["bits_per_pixel"] = load_word(bytes, 0x18);
        header["planes"] = load_word(bytes, 0x16);
    } else {
        // A height below 0 stands for rows stored from the top.
        header["width"] = load_signed_dword(bytes, 0x12);
        header["height"] = load_signed_dword(bytes, 0x16);
        header["bits_per_pixel"] = load_word(bytes, 0x1C);
        header["planes"] = load_word(bytes, 0x1A);
    }
    return header;
}

// Why the DOS run could not read the file, in the host's words.
std::string host_reason(const OneFileDisk& disk) {
    const int error = disk.open_errno() != 0 ? disk.open_errno() : disk.read_errno();
    if (error != 0) {
        return std::strerror(error);  // NOLINT(concurrency-mt-unsafe): one thread
    }
    return "the file is shorter than the 128-byte header of a picture";
}

}  // namespace

std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

FileReporter::FileReporter(const DeliverableOf<TypeReportRun>& type_report)
    : type_report_(type_report), opening_(opening_text(type_report)) {}

FileFindings FileReporter::report(const std::string& path, const FileReportHooks& hooks,
                                  std::FILE* json, bool& written) {
    OneFileDisk disk(path);
    WalkedHeaders walked;
    disk.source().set_tap([&walked](std::uint64_t position, std::span<const std::uint8_t> bytes) {
        walked.take(position, bytes);
    });
    KeptConsole console;
    // The type report reads no keys; the host's keyboard stands by.
    platform::host::HostConsole no_output(platform::host::HostCharset(false));
    platform::host::HostKeyboard no_keys(no_output, platform::host::HostCharset(false));
    {
        TypeReportRun run(type_report_, {disk, console, no_keys}, SOURCE_TAIL);
        run_utility(run);
    }
    const std::string_view printed =
        std::string_view(console.text)
            .substr(starts_with(console.text, opening_) ? opening_.size() : 0);
    const std::vector<std::string> lines = printed_lines(printed);
    FileFindings findings;
    Json object;
    object["file"] = path;
    const std::string error_banner = line_of(ERROR_BANNER);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == error_banner) {
            findings.error = host_reason(disk);
            findings.message = i + 1 < lines.size() ? lines[i + 1] : "";
            object["error"] = *findings.error;
            object["message"] = findings.message;
            break;
        }
    }
    std::string more;
    if (!findings.error) {
        findings.format = "unsupported";
        if (!lines.empty()) {
            findings.first_line = lines.front();
            for (const FormatName& known : FORMAT_NAMES) {
                if (starts_with(lines.front(), line_start(known))) {
                    findings.format = known.name;
                }
            }
        }
        object["format"] = findings.format;
        object["report"] = lines;
        const std::uint64_t size = disk.source().size();
        if (findings.format == "capture") {
            const std::string capture_line = line_start(FORMAT_NAMES[0]);
            std::size_t count = 0;
            for (const std::string& line : lines) {
                count += starts_with(line, capture_line) ? 1 : 0;
            }
            object["records"] = capture_records(walked, count, size);
            findings.records = object["records"].size();
            for (std::size_t i = 0; i < findings.records && hooks.record; ++i) {
                const WalkedHeaders::Walked& at = walked.headers()[i];
                hooks.record(at.bytes, at.start);
            }
        } else if (findings.format == "pcx" || findings.format == "bmp") {
            object["header"] = picture_header(walked, findings.format);
        }
        if (hooks.more_members) {
            const HeaderBytes* first =
                walked.headers().empty() ? nullptr : &walked.headers().front().bytes;
            more = hooks.more_members(findings, {first, size, disk.source()});
        }
    }
    if (json == nullptr) {
        return findings;
    }
    std::string text = json_text(object);
    text.insert(text.size() - 1, more);
    text += '\n';
    written = std::fwrite(text.data(), 1, text.size(), json) == text.size() && written;
    return findings;
}
