/*
 * Builds the window's part of the help text by walking the actions in enum order and gathering,
 * for each, the names that WINDOW_CONTROLS gives it, followed by its wrapped effect.
 */
#include "viewer/window_keys.hpp"

#include <cstddef>

namespace viewer {

std::string window_controls_help() {
    std::string help;
    for (std::size_t action = 0; action < ACTION_EFFECTS.size(); ++action) {
        std::string names;
        for (const WindowControl& control : WINDOW_CONTROLS) {
            if (static_cast<std::size_t>(control.action) == action && !control.name.empty()) {
                names += names.empty() ? "" : ", ";
                names += control.name;
            }
        }
        // "  names            effect", or the names on a line of their own;
        // the effect wrapped at 80 columns.
        constexpr std::size_t COLUMN = 21;
        constexpr std::size_t WIDTH = 80;
        std::string line = "  " + names;
        // Names of 18 characters or more take their own line; shorter ones leave at least two
        // spaces before the effect.
        if (line.size() >= COLUMN - 1) {
            help += line + "\n";
            line.clear();
        }
        line.resize(COLUMN, ' ');
        std::size_t start = 0;
        const std::string_view effect = ACTION_EFFECTS[action];
        while (start < effect.size()) {
            std::size_t end = effect.find(' ', start);
            end = end == std::string_view::npos ? effect.size() : end;
            // The 1 is the space before the word, so a line may fill exactly 80 columns. The first
            // word of a line is never wrapped.
            if (line.size() > COLUMN && line.size() + 1 + (end - start) > WIDTH) {
                help += line + "\n";
                line.assign(COLUMN, ' ');
            } else if (line.size() > COLUMN) {
                line += ' ';
            }
            line += effect.substr(start, end - start);
            start = end + 1;
        }
        help += line + "\n";
    }
    return help;
}

}  // namespace viewer
