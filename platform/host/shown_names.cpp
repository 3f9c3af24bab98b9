/*
 * Decides whether a file name can be printed as it stands and quotes it for the shell if not.
 * shown_name() ties the two steps together: has_control_characters() scans the name, and only a
 * hit sends it through quoted_name(). Both walk the name by utf8_length(), taking a length of 0 as
 * a single byte outside UTF-8.
 */
#include "platform/host/shown_names.hpp"

#include <cstddef>
#include <cstdint>

#include "platform/host/utf8_text.hpp"

namespace platform::host {

namespace {

bool is_control(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Whether the UTF-8 character of `length` bytes at `at` is a C1 control:
// C2 80 to C2 9F.
bool is_c1_in_utf8(std::string_view text, std::size_t at, std::size_t length) {
    return length == 2 && static_cast<std::uint8_t>(text[at]) == 0xC2 &&
           static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
}

// One byte as the shell's $'...' writes it.
void append_escaped(std::uint8_t byte, std::string& out) {
    constexpr std::string_view CONTROLS = "\a\b\t\n\v\f\r";
    constexpr std::string_view LETTERS = "abtnvfr";
    out += '\\';
    const std::size_t named = CONTROLS.find(static_cast<char>(byte));
    if (named != std::string_view::npos) {
        out += LETTERS[named];
        return;
    }
    // Three octal digits, two bits and then three and three: 0x9B gives \233, and NUL, which is
    // not among CONTROLS, gives \000.
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7U));
    out += static_cast<char>('0' + (byte & 7U));
}

}  // namespace

bool has_control_characters(std::string_view name) {
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t length = utf8_length(name, at);
        if (length == 0) {
            // Outside UTF-8 only control values count, so a lone 0xE9 does not cause quoting by
            // itself, though quoted_name() escapes it once something else does.
            if (is_control(static_cast<std::uint8_t>(name[at]))) {
                return true;
            }
            ++at;
            continue;
        }
        if ((length == 1 && is_control(static_cast<std::uint8_t>(name[at]))) ||
            is_c1_in_utf8(name, at, length)) {
            return true;
        }
        at += length;
    }
    return false;
}

std::string quoted_name(std::string_view name) {
    enum class Part : std::uint8_t { NONE, PLAIN, ESCAPED };
    std::string out;
    Part open = Part::NONE;
    // Closes the open quotes and opens the next kind only when the kind changes, so a run of like
    // characters shares one pair.
    const auto enter = [&](Part part) {
        if (open == part) {
            return;
        }
        if (open != Part::NONE) {
            out += '\'';
        }
        if (part == Part::ESCAPED) {
            out += "$'";
        } else if (part == Part::PLAIN) {
            out += '\'';
        }
        open = part;
    };
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t length = utf8_length(name, at);
        const auto byte = static_cast<std::uint8_t>(name[at]);
        if (length == 0 || (length == 1 && is_control(byte)) || is_c1_in_utf8(name, at, length)) {
            // A C1 control in UTF-8 is escaped byte by byte, as is a byte
            // that is no character.
            const std::size_t bytes = length == 0 ? 1 : length;
            enter(Part::ESCAPED);
            for (std::size_t k = 0; k < bytes; ++k) {
                append_escaped(static_cast<std::uint8_t>(name[at + k]), out);
            }
            at += bytes;
        } else if (byte == '\'') {
            // Nothing can be escaped inside single quotes, so they are closed first: it's becomes
            // 'it'\''s'.
            enter(Part::NONE);
            out += "\\'";
            ++at;
        } else {
            enter(Part::PLAIN);
            out.append(name.substr(at, length));
            at += length;
        }
    }
    enter(Part::NONE);
    // An empty name needs the bare pair to remain an argument in the shell; shown_name() does not
    // get here with one, as it holds no control character.
    return out.empty() ? "''" : out;
}

std::string shown_name(std::string_view name) {
    return has_control_characters(name) ? quoted_name(name) : std::string(name);
}

}  // namespace platform::host
