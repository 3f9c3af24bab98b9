// What identification found in one record, as a value: the format, the mode
// the DOS report names, and the numbers behind it. The DOS report prints it;
// the reports for scripts render it. It holds no text but the report's own
// (code page 850, CR LF), so that any report can render it in its own way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/message_text.hpp"

enum class PictureFormat : std::uint8_t { CAPTURE, HALVEX, PCX, BMP, TIFF, PC_VISTALOOM };

// A capture record: where it lies and what its signature and mode word say
// it holds.
struct CaptureRecord {
    std::uint32_t offset = 0;
    // As the header states it: the record may run past the end of the file.
    std::uint32_t size = 0;
    std::uint16_t signature = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t colours = 0;
};

// What a PCX or BMP header states, before the report rounds it to a screen
// mode. A BMP height below 0 stands for rows stored from the top.
struct StatedHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bits_per_pixel = 0;
    std::uint16_t planes = 0;
};

// The report's mode text: whole ("640x350 16 color mode." and its line end,
// for a capture record) or, for the formats whose header gives them apart,
// the resolution and, after a blank, the colours ("640x480", "16 colors
// mode" and its line end).
struct FoundMode {
    MessageText text;
    std::optional<MessageText> colours;
};

struct FoundPicture {
    PictureFormat format = PictureFormat::CAPTURE;
    FoundMode mode;
    // For a capture record.
    std::optional<CaptureRecord> record;
    // For a PCX or BMP picture.
    std::optional<StatedHeader> header;
};

// The report's text for the format: "in PCX format: ".
MessageText format_text(PictureFormat format);
// The DOS report's line for what was found, without its line end:
// "Picture is in PCX format: 640x480 16 colors mode" (code page 850).
std::string report_line(const FoundPicture& found);
// A text of the report (the refusal) as a line: its bytes without the line
// ends.
std::string report_line(MessageText text);
// The name reports for scripts give the format: "capture", "halvex", "pcx",
// "bmp", "tiff", "pc-vistaloom".
std::string_view format_name(PictureFormat format);
