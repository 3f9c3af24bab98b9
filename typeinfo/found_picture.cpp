/*
 * Builds the report's text lines and looks up format names. Both report_line overloads go through
 * append_line_part, and format_text and format_name read one table indexed by the PictureFormat
 * value, so its rows must keep the enum's order.
 */
#include "typeinfo/found_picture.hpp"

#include <array>

#include "typeinfo/report_texts.hpp"

namespace {

struct FormatTexts {
    MessageText report;
    std::string_view name;
};

// In the order of PictureFormat.
constexpr std::array<FormatTexts, 6> FORMAT_TEXTS{{
    {.report = FORMAT_VISTALOOM_LIVE, .name = "capture"},
    {.report = FORMAT_HALVEX, .name = "halvex"},
    {.report = FORMAT_PCX, .name = "pcx"},
    {.report = FORMAT_BMP, .name = "bmp"},
    {.report = FORMAT_TIFF, .name = "tiff"},
    {.report = FORMAT_PC_VISTALOOM, .name = "pc-vistaloom"},
}};
// The last enumerator's value, 5, plus 1 must equal the table's 6 rows; the order of the rows is
// not checked.
static_assert(FORMAT_TEXTS.size() == static_cast<std::size_t>(PictureFormat::PC_VISTALOOM) + 1);

// A text as part of a line: its bytes without the line ends.
void append_line_part(std::string& line, MessageText text) {
    for (const char byte : text.text()) {
        if (byte != '\r' && byte != '\n') {
            line += byte;
        }
    }
}

}  // namespace

std::string report_line(const FoundPicture& found) {
    std::string line;
    append_line_part(line, MSG_PICTURE_IS);
    append_line_part(line, format_text(found.format));
    append_line_part(line, found.mode.text);
    // Only modes made by TypeReport::mode_of carry separate colours; the blank belongs to neither
    // text, so it is added here.
    if (found.mode.colours) {
        line += ' ';
        append_line_part(line, *found.mode.colours);
    }
    return line;
}

std::string report_line(MessageText text) {
    std::string line;
    append_line_part(line, text);
    return line;
}

MessageText format_text(PictureFormat format) {
    return FORMAT_TEXTS[static_cast<std::size_t>(format)].report;
}

std::string_view format_name(PictureFormat format) {
    return FORMAT_TEXTS[static_cast<std::size_t>(format)].name;
}
