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
        // "  names            effect", or the names on a line of their own.
        constexpr std::size_t COLUMN = 19;
        help += "  " + names;
        help += names.size() < COLUMN - 1 ? std::string(COLUMN - names.size(), ' ')
                                          : "\n" + std::string(COLUMN + 2, ' ');
        help += std::string(ACTION_EFFECTS[action]) + "\n";
    }
    return help;
}

}  // namespace viewer
