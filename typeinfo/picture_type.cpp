/*
 * Works out which picture format a record header holds and prints the DOS report for it.
 * report_picture_type makes a fresh TypeReport and passes it to identify, which tests the header's
 * signatures in turn and leaves the mode to a helper for the format. The helpers keep state in
 * that TypeReport: match_resolution has to run before mode_of, and set_directory_count before
 * find_directory_entry. The header must already be in run.state.record_header; the HALVEX branch
 * alone reads more of the source, through the shared scratch buffer.
 */
#include "typeinfo/picture_type.hpp"

#include <algorithm>
#include <cstring>

#include "core/file_access.hpp"
#include "core/messages.hpp"
#include "core/picture_kinds.hpp"
#include "core/utility_run.hpp"
#include "typeinfo/report_texts.hpp"

namespace {

// Compares without the terminating zero, so `magic` must be no longer than the header.
bool starts_with(const HeaderBytes& header, const char* magic) {
    return std::memcmp(header.data(), magic, std::strlen(magic)) == 0;
}

// Reads `count` bytes at `offset` of the source into the scratch buffer. A
// directory or descriptor that lies partly or wholly past the end of the file
// reads as zeros there, so stale bytes can never pass for a match.
std::span<const std::uint8_t> read_scratch(UtilityRun& run, std::uint32_t offset,
                                           std::uint16_t count) {
    ProgramState& state = run.state;
    seek_source(run, SeekFrom::START, offset);
    const std::span<std::uint8_t> area = first_bytes(state.scratch_buffer, count);
    const std::uint16_t got = read_source(run, area);
    std::fill(area.begin() + got, area.end(), 0);
    // The span points into the scratch buffer, so the next call overwrites what it shows.
    return area;
}

// Follows the file in two steps: the directory entry tagged HALVEX_PICTURE_TAG gives the
// descriptor's offset, and the descriptor's word at 0x10 gives the mode. A missing entry or an
// unlisted mode yields nothing.
std::optional<MessageText> halvex_mode_text(UtilityRun& run, TypeReport& report) {
    const HeaderBytes& header = run.state.record_header;
    report.set_directory_count(load_word(header, 0x16));
    const std::span<const std::uint8_t> directory =
        read_scratch(run, HALVEX_DIRECTORY_OFFSET, HALVEX_DIRECTORY_BYTES);
    const std::optional<std::size_t> entry =
        report.find_directory_entry(directory, HALVEX_PICTURE_TAG);
    if (!entry) {
        return std::nullopt;
    }
    // Taken out before the second read, which reuses the buffer that `directory` looks into.
    const std::uint32_t descriptor_offset = load_dword(directory, *entry + 0x14);
    const std::span<const std::uint8_t> descriptor =
        read_scratch(run, descriptor_offset, HALVEX_DESCRIPTOR_BYTES);
    switch (load_word(descriptor, 0x10)) {
        case 0x0013:
            return MODE_320X200_256;
        case 0x0012:
            return MODE_640X480_16;
        case 0x0411:
            return MODE_640X480_256;
        default:
            return std::nullopt;
    }
}

// Tries three pairs of words until one is a known resolution: the screen size at 0x46, the last
// column and line plus one (639 and 479 give 640x480), then the words at 0x0C. If none fits,
// mode_of uses the resolution text the report already had.
FoundMode report_pcx(const HeaderBytes& header, TypeReport& report) {
    if (!report.match_resolution(load_word(header, 0x46), load_word(header, 0x48)) &&
        !report.match_resolution(static_cast<std::uint16_t>(load_word(header, 0x08) + 1),
                                 static_cast<std::uint16_t>(load_word(header, 0x0A) + 1))) {
        report.match_resolution(load_word(header, 0x0C), load_word(header, 0x0E));
    }
    return report.mode_of(header[0x03], header[0x41]);
}

// Compares 16-bit values only: for the longer header these are the low halves of its 32-bit width
// and height. stated_bmp_header gives the full numbers.
FoundMode report_bmp(const HeaderBytes& header, TypeReport& report) {
    constexpr std::uint16_t CORE_HEADER_SIZE = 12;
    const bool core_header = load_word(header, 0x0E) == CORE_HEADER_SIZE;
    const std::uint16_t width = load_word(header, 0x12);
    const std::uint16_t height = load_word(header, core_header ? 0x14 : 0x16);
    const std::uint16_t bits = load_word(header, core_header ? 0x18 : 0x1C);
    report.match_resolution(width, height);
    return report.mode_of(bits, 1);
}

std::optional<MessageText> pc_vistaloom_mode_text(const HeaderBytes& header) {
    switch (header[0x07]) {
        case 4:
            return MODE_320X200_4;
        case 6:
            return MODE_640X200_2;
        default:
            return std::nullopt;
    }
}

// Keeps the sign of a BMP height: 0xFFFFFE20 becomes -480, rows stored from the top.
std::int32_t load_signed_dword(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int32_t>(load_dword(bytes, offset));
}

// Unlike report_pcx, this subtracts the window's origin: columns 0 to 639 give 640. The sum is
// done in int, so a window whose last column lies before its first gives zero or a negative width
// instead of wrapping.
StatedHeader stated_pcx_header(const HeaderBytes& header) {
    // The picture's window: first and last column and line.
    return {.width = load_word(header, 0x08) - load_word(header, 0x04) + 1,
            .height = load_word(header, 0x0A) - load_word(header, 0x06) + 1,
            .bits_per_pixel = header[0x03],
            .planes = header[0x41]};
}

StatedHeader stated_bmp_header(const HeaderBytes& header) {
    if (load_dword(header, 0x0E) == 12) {
        // An OS/2 core header: 16-bit sizes.
        return {.width = load_word(header, 0x12),
                .height = load_word(header, 0x14),
                .bits_per_pixel = load_word(header, 0x18),
                .planes = load_word(header, 0x16)};
    }
    return {.width = load_signed_dword(header, 0x12),
            .height = load_signed_dword(header, 0x16),
            .bits_per_pixel = load_word(header, 0x1C),
            .planes = load_word(header, 0x1A)};
}

std::optional<FoundPicture> identify_capture_record(UtilityRun& run) {
    ProgramState& state = run.state;
    const PictureHeader picture(state.record_header);
    const PictureKind* kind = find_picture_kind(picture);
    if (kind == nullptr) {
        return std::nullopt;
    }
    // Set only once the kind is known; no other format here sets it.
    state.more_records = true;
    // The size comes from the record's own header, but width, height and colours come from the
    // table entry for its kind.
    return FoundPicture{.format = PictureFormat::CAPTURE,
                        .mode = {kind->report_text},
                        .record = CaptureRecord{.offset = state.record_start,
                                                .size = picture.record_size(),
                                                .signature = picture.signature(),
                                                .width = kind->width,
                                                .height = kind->height,
                                                .colours = kind->colours}};
}

// The first signature that fits decides. If its mode is then unknown, the result is empty at once
// and the later formats are not tried.
std::optional<FoundPicture> identify(UtilityRun& run, TypeReport& report) {
    const HeaderBytes& header = run.state.record_header;
    if (PictureHeader(header).is_capture_record()) {
        return identify_capture_record(run);
    }
    if (starts_with(header, "+Q+Z") && load_word(header, 0x0A) == HALVEX_PICTURE_TAG) {
        const std::optional<MessageText> mode = halvex_mode_text(run, report);
        if (!mode) {
            return std::nullopt;
        }
        return FoundPicture{.format = PictureFormat::HALVEX, .mode = {*mode}};
    }
    // One byte is enough for PCX here, as the signatures tested below all start with letters.
    if (header[0] == 0x0A) {
        return FoundPicture{.format = PictureFormat::PCX,
                            .mode = report_pcx(header, report),
                            .header = stated_pcx_header(header)};
    }
    if (starts_with(header, "BM")) {
        return FoundPicture{.format = PictureFormat::BMP,
                            .mode = report_bmp(header, report),
                            .header = stated_bmp_header(header)};
    }
    if (starts_with(header, "II") || starts_with(header, "MM")) {
        // No TIFF tags are read: each such file is reported as 640x480 with the colours of 8 bits
        // in 1 plane, and the result carries no stated header.
        report.match_resolution(640, 480);
        return FoundPicture{.format = PictureFormat::TIFF, .mode = report.mode_of(8, 1)};
    }
    if (starts_with(header, "EP_CAP")) {
        const std::optional<MessageText> mode = pc_vistaloom_mode_text(header);
        if (!mode) {
            return std::nullopt;
        }
        return FoundPicture{.format = PictureFormat::PC_VISTALOOM, .mode = {*mode}};
    }
    return std::nullopt;
}

}  // namespace

// Only an exact pair counts. On a miss the stored text stays as it was, which lets report_pcx try
// several pairs in a row.
bool TypeReport::match_resolution(std::uint16_t width, std::uint16_t height) {
    struct Pair {
        std::uint16_t width;
        std::uint16_t height;
        MessageText text;
    };
    static constexpr std::array<Pair, 4> PAIRS{{
        {320, 200, RESOLUTION_320X200},
        {640, 200, RESOLUTION_640X200},
        {640, 350, RESOLUTION_640X350},
        {640, 480, RESOLUTION_640X480},
    }};
    for (const Pair& pair : PAIRS) {
        if (pair.width == width && pair.height == height) {
            resolution_text_ = pair.text;
            return true;
        }
    }
    return false;
}

FoundMode TypeReport::mode_of(std::uint16_t bits, std::uint16_t planes) const {
    // Bits times planes is the colour depth, and depth 1 is the table's first text: 1 bit in 4
    // planes gives 4, so index 3. Products beyond the table get the RGB text, as 0 does.
    const auto product = static_cast<std::uint16_t>(bits * planes);
    // A product of 0 has no text of its own. BMP files that carry a JPEG or
    // PNG picture store a bit count of 0, and their colours are full RGB.
    const MessageText colours = product >= 1 && product <= COLOUR_TEXTS.size()
                                    ? COLOUR_TEXTS[product - 1]
                                    : COLOUR_TEXT_RGB;
    return {resolution_text_, colours};
}

std::optional<std::size_t> TypeReport::find_directory_entry(std::span<const std::uint8_t> directory,
                                                            std::uint16_t tag) const {
    // The count comes from the file, so it is capped at the whole entries the span holds; a larger
    // count cannot lead the loop past the end.
    const std::size_t entries =
        std::min<std::size_t>(directory_count_, directory.size() / HALVEX_ENTRY_BYTES);
    for (std::size_t index = 0; index < entries; ++index) {
        const std::size_t entry = index * HALVEX_ENTRY_BYTES;
        if (load_word(directory, entry) == tag) {
            // A byte offset into the directory, not an index, so callers add field offsets to it
            // directly.
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<FoundPicture> report_picture_type(UtilityRun& run) {
    TypeReport report;
    std::optional<FoundPicture> found = identify(run, report);
    if (!found) {
        // Only the first record gets the refusal; a later one that is not recognised returns empty
        // without printing.
        if (run.state.first_record) {
            print_message(run, MSG_NOT_SUPPORTED_FORMAT);
        }
        return found;
    }
    // The same pieces in the same order as report_line joins them, but printed with their line
    // ends; a change to one needs the same change in the other.
    print_message(run, MSG_PICTURE_IS);
    print_message(run, format_text(found->format));
    print_message(run, found->mode.text);
    if (found->mode.colours) {
        put_char(run, ' ');
        print_message(run, *found->mode.colours);
    }
    return found;
}
