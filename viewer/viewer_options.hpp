// The command line of reelview:
//   reelview [--hardware NAME] [--png DIR [--force]] source_filename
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
    // The source name and whatever follows it, as the command tail gets them.
    std::vector<std::string> arguments;
};

struct ParsedOptions {
    ViewerOptions options;
    std::string error;  // empty when the command line is good
};

// Options come before the source name; "--" ends them.
ParsedOptions parse_viewer_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string viewer_help();

}  // namespace viewer
