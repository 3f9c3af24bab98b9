/*
 * Splits the command tail at blanks and stores the names in the run's ProgramState. A position
 * travels through the helpers: skip_blanks moves it to an argument, take_argument copies that
 * argument and returns its end.
 */
#include "core/command_tail.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/utility_run.hpp"

namespace core {

namespace {

constexpr char BLANK = ' ';

std::size_t skip_blanks(std::string_view tail, std::size_t at) {
    while (at < tail.size() && tail[at] == BLANK) {
        ++at;
    }
    return at;
}

// Copies the argument at `at` into `field`, zero-terminated, and gives the
// position after it.
std::size_t take_argument(std::string_view tail, std::size_t at, FileName& field) {
    // The last argument has no blank after it, so find gives npos and min ends it at the tail's
    // size.
    const std::size_t end = std::min(tail.find(BLANK, at), tail.size());
    const std::size_t length = end - at;
    field.fill(0);
    // Strictly less keeps a zero at the end: 89 characters fit the 90 bytes, 90 do not.
    if (length < field.size()) {
        std::copy_n(tail.data() + at, length, field.data());
    }
    return end;
}

}  // namespace

bool parse_command_tail(UtilityRun& run) {
    const std::string_view tail = run.command_tail;
    ProgramState& state = run.state;
    if (tail.empty() || tail.front() != BLANK) {
        return false;
    }
    std::size_t at = skip_blanks(tail, 0);
    if (at == tail.size()) {
        return false;
    }
    at = take_argument(tail, at, state.source_name);
    // Outside split mode anything after the first argument is ignored.
    if (state.utility_mode != UtilityMode::SPLIT) {
        return true;
    }
    at = skip_blanks(tail, at);
    if (at == tail.size()) {
        return false;
    }
    take_argument(tail, at, state.target_name);
    return true;
}

}  // namespace core
