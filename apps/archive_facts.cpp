/*
 * Gathers what an archive wants to know of one file: size, time, MIME type, registry name and
 * identifier, the bytes its format was known by, and warnings. add_record is called for the
 * capture records in file order, then finish once. finish looks the format up in a table, compares
 * the name's extension, checks the header's fields and, for a capture, measures the last record
 * against the file's size. All of it collects in facts_, which finish moves out, so a finder
 * serves one file. A failed check adds a warning and the rest still runs.
 */
#include "apps/archive_facts.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <span>

#include "core/picture_kinds.hpp"
#include "core/picture_record.hpp"

namespace imgkind {

namespace {

// What is known of each format the type report names.
struct FormatFacts {
    // These views point at string literals, so the facts can keep and hand them out without a
    // copy. A new row needs text that lives as long as the program too.
    std::string_view format;
    std::string_view mime_type;
    std::string_view registry_name;
    // The extensions files of the format carry, lower case; none where no
    // name is usual.
    std::array<std::string_view, 2> extensions;
};

// The last row is also the answer for a name not in the table, so new formats go above it. An
// extension slot left out is an empty view. A format with one extension needs it in the first
// slot, the only one check_name looks at to tell whether the format has any.
constexpr std::array<FormatFacts, 7> FORMATS{{
    {"capture", "image/x-vistaloom-capture", "Vistaloom Live! capture", {"cap", "pic"}},
    {"halvex", UNKNOWN_MIME_TYPE, "Halvex picture", {}},
    {"pcx", "image/vnd.zbrush.pcx", "PCX", {"pcx"}},
    {"bmp", "image/bmp", "Windows Bitmap", {"bmp", "dib"}},
    {"tiff", "image/tiff", "Tagged Image File Format", {"tif", "tiff"}},
    {"pc-vistaloom", UNKNOWN_MIME_TYPE, "PC Vistaloom picture", {}},
    {"unsupported", UNKNOWN_MIME_TYPE, "", {}},
}};

// A capture record alone in a file of its own, as the splitter writes it:
// the desktop's type for such files goes by the name.
constexpr std::string_view PICTURE_MIME_TYPE = "image/x-vistaloom-picture";

const FormatFacts& facts_of(std::string_view format) {
    for (const FormatFacts& facts : FORMATS) {
        if (facts.format == format) {
            return facts;
        }
    }
    return FORMATS.back();
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, and a name's bytes above 0x7F are negative where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The format whose files carry this extension, if one does.
const FormatFacts* format_of_extension(std::string_view extension) {
    // Must not be given an empty extension: it would equal the unused slots and find Halvex, the
    // first row that has one. check_name returns before that.
    const std::string wanted = lower(extension);
    for (const FormatFacts& facts : FORMATS) {
        if (std::find(facts.extensions.begin(), facts.extensions.end(), wanted) !=
            facts.extensions.end()) {
            return &facts;
        }
    }
    return nullptr;
}

// Copies the bytes, so the match does not depend on the header afterwards. The range is not
// checked here: offset plus count has to stay within the header.
SignatureMatch match_at(const core::HeaderBytes& header, std::uint32_t offset, std::size_t count) {
    return {offset, {header.begin() + offset, header.begin() + offset + count}};
}

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

// The PCX versions' PRONOM identifiers, by the version byte.
std::string_view pcx_puid(std::uint8_t version) {
    // An unlisted version, such as 1, gives an empty view, which check_pcx_header takes as its
    // sign to warn.
    switch (version) {
        case 0:
            return "fmt/86";
        case 2:
            return "fmt/87";
        case 3:
            return "fmt/88";
        case 4:
            return "fmt/89";
        case 5:
            return "fmt/90";
        default:
            return "";
    }
}

}  // namespace

std::string utc_time_text(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r gives null when the year does not fit its int field.
    if (::gmtime_r(&time, &parts) == nullptr) {
        return "";
    }
    std::array<char, 32> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return {text.data(), length};
}

std::string utc_time_text(std::optional<std::int64_t> seconds) {
    return seconds ? utc_time_text(*seconds) : std::string();
}

std::string_view name_extension(std::string_view path) {
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole path is
    // the name. The result is a view into the caller's text.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // .profile has no extension, .old.pcx has pcx, and a name that ends in a dot gives an empty
    // view as well.
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return name.substr(dot + 1);
}

void ArchiveFactFinder::check_name(std::string_view path, std::string_view format) {
    const FormatFacts& facts = facts_of(format);
    facts_.mime_type = facts.mime_type;
    facts_.registry_name = facts.registry_name;
    const std::string_view extension = name_extension(path);
    // Whole captures and lone records are one format here, so the name alone tells them apart; PIC
    // counts like pic.
    if (format == "capture" && lower(extension) == "pic") {
        facts_.mime_type = PICTURE_MIME_TYPE;
    }
    if (extension.empty()) {
        return;
    }
    const FormatFacts* named = format_of_extension(extension);
    // A BMP named x.txt is a mismatch, since BMP has usual extensions. A Halvex picture named
    // x.txt is not, but one named x.pcx is. Unsupported content follows the same rule as Halvex.
    const bool fits = named != nullptr && named->format == format;
    // A name says nothing against a format that has no usual extension,
    // unless it is that of another format.
    if (!fits && (named != nullptr || !facts.extensions.front().empty())) {
        facts_.extension_mismatch = true;
        warn("extension-mismatch",
             "the name ends in ." + std::string(extension) + ", the content is " +
                 (format == "unsupported" ? std::string("no picture format known here")
                                          : std::string(format)));
    }
}

// The kind is kept as a view, so it has to be a literal; the detail is owned by the warning.
void ArchiveFactFinder::warn(std::string_view kind, std::string detail) {
    facts_.warnings.push_back({kind, std::move(detail)});
}

void ArchiveFactFinder::check_header(const core::HeaderBytes& header, std::string_view format) {
    if (format == "halvex") {
        facts_.basis = {match_at(header, 0, 4), match_at(header, 0x0A, 2)};
    } else if (format == "pc-vistaloom") {
        facts_.basis = {match_at(header, 0, 6), match_at(header, 0x07, 1)};
    } else if (format == "pcx") {
        check_pcx_header(header);
    } else if (format == "bmp") {
        check_bmp_header(header);
    } else if (format == "tiff") {
        check_tiff_header(header);
    }
}

void ArchiveFactFinder::check_pcx_header(const core::HeaderBytes& header) {
    facts_.basis = {match_at(header, 0, 1)};
    const std::uint8_t version = header[0x01];
    facts_.registry_version = number(version);
    facts_.puid = pcx_puid(version);
    if (facts_.puid.empty()) {
        warn("header-field", "version " + number(version) + " at byte 1 is none of 0, 2, 3, 4, 5");
    }
    if (header[0x02] > 1) {
        warn("header-field", "encoding " + number(header[0x02]) + " at byte 2 is neither 0 nor 1");
    }
    const std::uint8_t bits = header[0x03];
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
        warn("header-field", "bits per pixel " + number(bits) + " at byte 3 is none of 1, 2, 4, 8");
    }
    if (header[0x41] < 1 || header[0x41] > 4) {
        warn("header-field",
             "plane count " + number(header[0x41]) + " at byte 65 is outside 1 to 4");
    }
    // Equal start and end are accepted, since the window includes its last pixel: 0 to 0 is one
    // pixel wide.
    if (core::load_word(header, 0x08) < core::load_word(header, 0x04) ||
        core::load_word(header, 0x0A) < core::load_word(header, 0x06)) {
        warn("header-field", "the picture's window at bytes 4 to 11 ends before it starts");
    }
}

void ArchiveFactFinder::check_bmp_header(const core::HeaderBytes& header) {
    facts_.basis = {match_at(header, 0, 2)};
    const std::uint32_t info_size = core::load_dword(header, 0x0E);
    // The 12-byte header stores width and height as words, the longer ones as dwords. That puts
    // planes and bits per pixel four bytes earlier, and there is no compression field, so it
    // counts as 0.
    const bool core_header = info_size == 12;
    const std::uint16_t planes = core::load_word(header, core_header ? 0x16 : 0x1A);
    const std::uint16_t bits = core::load_word(header, core_header ? 0x18 : 0x1C);
    const std::uint32_t compression = core_header ? 0 : core::load_dword(header, 0x1E);
    struct Version {
        std::uint32_t info_size;
        std::string_view version;
    };
    static constexpr std::array<Version, 4> VERSIONS{
        {{12, "2.0"}, {40, "3.0"}, {108, "4.0"}, {124, "5.0"}}};
    for (const Version& known : VERSIONS) {
        if (known.info_size == info_size) {
            facts_.registry_version = known.version;
        }
    }
    // Empty here means that no row matched. Sizes 52, 56 and 64 are accepted without a version, so
    // they leave it empty but raise no warning.
    if (facts_.registry_version.empty() && info_size != 52 && info_size != 56 && info_size != 64) {
        warn("header-field",
             "header size " + number(info_size) + " at byte 14 is no size of a BMP header");
    }
    if (planes != 1) {
        warn("header-field", "plane count " + number(planes) + " is not 1");
    }
    static constexpr std::array<std::uint16_t, 8> BITS{0, 1, 2, 4, 8, 16, 24, 32};
    if (std::find(BITS.begin(), BITS.end(), bits) == BITS.end()) {
        warn("header-field",
             "bits per pixel " + number(bits) + " is none of 0, 1, 2, 4, 8, 16, 24, 32");
    }
    if (compression > 6) {
        warn("header-field", "compression " + number(compression) + " at byte 30 is above 6");
    }
    // Narrower than the checks above: 16 bits per pixel or a compression of 3 to 6 raises no
    // warning, yet gets no identifier. A 40-byte header with one plane, 24 bits and compression 0
    // gets fmt/116.
    const bool plain_version_3 = info_size == 40 && compression <= 2 && planes == 1 &&
                                 (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
    if (core_header && planes == 1) {
        facts_.puid = "fmt/115";
    } else if (plain_version_3) {
        facts_.puid = "fmt/116";
    }
    const std::uint32_t stated_size = core::load_dword(header, 0x02);
    if (stated_size > facts_.size) {
        warn("record-past-end", "the header states " + number(stated_size) +
                                    " bytes at byte 2; the file has " + number(facts_.size));
    }
    const std::uint32_t data_offset = core::load_dword(header, 0x0A);
    // An offset equal to the size is already outside: the last byte of a 54-byte file is byte 53.
    if (data_offset >= facts_.size) {
        warn("header-field", "the picture data's offset " + number(data_offset) +
                                 " at byte 10 lies past the end of the file");
    }
}

void ArchiveFactFinder::check_tiff_header(const core::HeaderBytes& header) {
    facts_.basis = {match_at(header, 0, 2)};
    // The first byte settles the byte order for the words that follow: 4D 4D 00 2A and 49 49 2A 00
    // both give 42 at byte 2.
    const bool big_endian = header[0] == 'M';
    const auto word = [&](std::size_t at) {
        return big_endian ? static_cast<std::uint16_t>(header[at] << 8 | header[at + 1])
                          : core::load_word(header, at);
    };
    if (word(2) != 42) {
        warn("header-field", "the number at byte 2 is " + number(word(2)) + ", not 42");
    } else {
        facts_.puid = "fmt/353";
    }
}

void ArchiveFactFinder::add_record(const core::HeaderBytes& header, std::uint32_t offset) {
    ++records_;
    const core::PictureHeader picture(header);
    // Only the first record supplies the basis. It stays out of facts_ until finish knows that the
    // format is a capture.
    if (records_ == 1) {
        record_basis_ = {match_at(header, core::HEADER_SIGNATURE, 2)};
        if (picture.signature() == core::SIGNATURE_MODE_WORD) {
            record_basis_.push_back(match_at(header, core::HEADER_MODE, 2));
        }
    }
    const std::uint32_t size = picture.record_size();
    if (const core::PictureKind* kind = find_picture_kind(picture);
        kind != nullptr && size < body_start(*kind)) {
        warn("header-field", "record " + number(records_) + " at byte " + number(offset) +
                                 " states " + number(size) + " bytes, fewer than the " +
                                 number(body_start(*kind)) + " its header and blocks take");
    }
    // Each record overwrites these, so after the walk they describe the last one.
    last_offset_ = offset;
    last_size_ = size;
}

ArchiveFacts ArchiveFactFinder::finish(const core::HeaderBytes* first_header, std::uint64_t size,
                                       std::optional<std::int64_t> modified, std::string_view path,
                                       std::string_view format) {
    // Set before the checks, since check_bmp_header compares the header's sizes with facts_.size.
    facts_.size = size;
    facts_.modified = modified;
    // The records' warnings come first, as the report met them.
    std::vector<ArchiveWarning> record_warnings = std::move(facts_.warnings);
    // A moved-from vector may hold anything, so it is emptied before check_name adds to it.
    facts_.warnings.clear();
    check_name(path, format);
    // Without a header the file still has its MIME type and registry name, but no basis from here
    // and no field checks.
    if (first_header != nullptr && format != "capture" && format != "unsupported") {
        check_header(*first_header, format);
    }
    facts_.warnings.insert(facts_.warnings.end(), record_warnings.begin(), record_warnings.end());
    if (format == "capture" && records_ > 0) {
        facts_.basis = record_basis_;
        // Added in 64 bits, as two 32-bit values can sum past 4 GiB. A last record at byte 1000
        // that states 500 bytes ends at 1500: a file of 1400 bytes is 100 short, one of 1600 has
        // 100 trailing bytes.
        const std::uint64_t end = std::uint64_t{last_offset_} + last_size_;
        if (end > size) {
            warn("record-past-end", "record " + number(records_) + " at byte " +
                                        number(last_offset_) + " states " + number(last_size_) +
                                        " bytes, " + number(end - size) +
                                        " past the end of the file");
        } else if (end < size) {
            warn("trailing-bytes",
                 number(size - end) + " bytes after the last record, from byte " + number(end));
        }
    }
    return std::move(facts_);
}

}  // namespace imgkind
