// The command line of reelview, read the GNU way (getopt_long):
//   reelview [--hardware NAME] [--png DIR [--force]] CAPTURE...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sim/pc/profiles.hpp"

namespace viewer {

inline constexpr platform::sim::PcProfile DEFAULT_PROFILE = platform::sim::PcProfile::ATI;

struct ViewerOptions {
    platform::sim::PcProfile profile = DEFAULT_PROFILE;
    std::optional<std::string> png_folder;
    bool force = false;
    bool help = false;
    bool version = false;
    // The captures, in the order given.
    std::vector<std::string> arguments;
};

struct ParsedOptions {
    ViewerOptions options;
    std::string error;  // empty when the command line is good
};

// Options may stand before, between and after the captures; "--" ends them.
// --help (-h) and --version end the parse where they stand.
ParsedOptions parse_viewer_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string viewer_help();

}  // namespace viewer
