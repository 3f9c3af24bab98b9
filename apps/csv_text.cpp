/*
 * Builds CSV rows and repairs text that is not UTF-8. The two jobs are separate: csv_row copies
 * bytes as they come, so a caller that needs valid UTF-8 passes its fields through valid_utf8
 * first.
 */
#include "apps/csv_text.hpp"

#include <cstdint>

namespace {

void append_field(std::string& row, std::string_view field, CsvQuoting quoting) {
    const bool quoted = quoting == CsvQuoting::EVERY_FIELD ||
                        field.find_first_of(",\"\r\n") != std::string_view::npos;
    if (!quoted) {
        row += field;
        return;
    }
    // A field of a"b comes out as "a""b".
    row += '"';
    for (const char c : field) {
        if (c == '"') {
            row += '"';
        }
        row += c;
    }
    row += '"';
}

// The length of the UTF-8 sequence at the start of `text`, 0 when it is
// not one (cut short, overlong, a surrogate, or past U+10FFFF).
std::size_t sequence_length(std::string_view text) {
    // The text must not be empty, since its first byte is read unchecked; the loop in valid_utf8
    // sees to that.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte has a narrower range: E0 80 would be overlong, ED A0 a surrogate,
        // and F4 90 past U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string csv_row(const std::vector<std::string>& fields, CsvQuoting quoting) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            row += ',';
        }
        append_field(row, fields[i], quoting);
    }
    row += "\r\n";
    return row;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequence_length(text);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Drops one byte, not the whole expected length, so what follows a cut sequence
            // survives: E2 82 41 gives U+FFFD twice, then A.
            text.remove_prefix(1);
        } else {
            out += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return out;
}
