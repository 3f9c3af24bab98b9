/*
 * Picks log entries by operation name, the text before an entry's first space, and writes the
 * fixed-width hexadecimal used for their arguments.
 */
#include "platform/sim/pc/call_log.hpp"

#include <algorithm>

namespace platform::sim {

namespace {

// An entry without arguments has no space, so find gives npos and substr keeps the whole entry.
std::string_view name_of(std::string_view entry) {
    return entry.substr(0, entry.find(' '));
}

}  // namespace

std::size_t CallLog::count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [name](const std::string& entry) { return name_of(entry) == name; }));
}

std::vector<std::string> CallLog::only(std::initializer_list<std::string_view> names) const {
    std::vector<std::string> kept;
    for (const std::string& entry : entries_) {
        if (std::find(names.begin(), names.end(), name_of(entry)) != names.end()) {
            kept.push_back(entry);
        }
    }
    return kept;
}

std::string hex(std::uint32_t value, int digits) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    // Fills from the right, so short values keep leading zeros and digits beyond the width are
    // dropped: 0x3d4 in two digits gives "d4".
    for (int place = digits - 1; place >= 0; --place) {
        text[static_cast<std::size_t>(place)] = DIGITS[value & 0xF];
        value >>= 4;
    }
    return text;
}

std::string hex(FarAddress address) {
    return hex(address.segment, 4) + ":" + hex(address.offset, 4);
}

}  // namespace platform::sim
