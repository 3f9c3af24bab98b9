// The command line of reelview, read the GNU way (getopt_long):
//   reelview [--hardware NAME] [--png DIR [--force] [--square-pixels] [--jobs N]] CAPTURE...
//   reelview [--hardware NAME] --contact-sheet FILE [--columns N] [--thumb-width PIXELS]
//            [--force] [--jobs N] CAPTURE...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sim/pc/profiles.hpp"

namespace reelview {

inline constexpr platform::sim::PcProfile DEFAULT_PROFILE = platform::sim::PcProfile::ATI;

struct Options {
    platform::sim::PcProfile profile = DEFAULT_PROFILE;
    std::optional<std::string> png_folder;
    // One PNG file of every picture as a labelled small picture.
    std::optional<std::string> contact_sheet;
    int columns = 4;        // of the sheet's grid
    int thumb_width = 160;  // of each small picture, in pixels
    bool force = false;
    // PNG files with square pixels instead of the native ones.
    bool square_pixels = false;
    // Threads that compress PNG files; 0 until --jobs says: default_jobs().
    unsigned jobs = 0;
    bool help = false;
    bool version = false;
    // The captures, in the order given.
    std::vector<std::string> arguments;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

// Options may stand before, between and after the captures; "--" ends them.
// --help (-h) and --version end the parse where they stand.
ParsedOptions parse_options(const std::vector<std::string>& arguments);

// Threads that compress PNG files when --jobs does not say: one per core,
// at most 16. The display path feeds them one picture at a time, so more
// would add memory (each holds a screen and a compressor) and no speed.
unsigned default_jobs();

// The text of --help.
std::string help_text();

}  // namespace reelview
