/*
 * Checks UTF-8 by decoding it: the lead byte fixes the length, each following byte adds six bits,
 * and the finished code point is tested against its limits. The check of a whole text steps from
 * character to character until one fails.
 */
#include "platform/host/utf8_text.hpp"

#include <cstdint>

namespace platform::host {

std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    // The mask keeps the lead byte's payload bits: for length 3 it is 0x0F, so 0xE2 gives 2.
    std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[at + k]);
        if ((next & 0xC0U) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3FU);
    }
    // Length 2 needs no minimum, as the leads 0xC0 and 0xC1 were refused above.
    const std::uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace platform::host
