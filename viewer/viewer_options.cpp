/*
 * Reads the command line in one pass from the left into ViewerOptions, and writes the help text.
 * Options are read until "--" or the first argument that does not begin with "--"; everything from
 * there on is copied unexamined. A problem ends the parse with its text in `error`, so callers
 * must look at that before they use the options, which may be half filled. The help and the
 * message for unknown hardware both take their names from profile_list.
 */
#include "viewer/viewer_options.hpp"

namespace viewer {

namespace {

std::string profile_list() {
    std::string list;
    for (const platform::sim::PcProfile profile : platform::sim::ALL_PROFILES) {
        if (profile == platform::sim::PcProfile::MONO) {
            continue;  // no graphics modes at all: nothing to show
        }
        // The separator goes in before each name but the first, so a skipped profile leaves no
        // stray comma.
        list += list.empty() ? "" : ", ";
        list += platform::sim::profile_name(profile);
    }
    return list;
}

}  // namespace

ParsedOptions parse_viewer_options(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    ViewerOptions& options = parsed.options;
    // Shared by the loop and value_of: for "--png out a.cap" value_of moves it from 0 to 1 to
    // fetch "out", and the loop then steps to "a.cap".
    std::size_t index = 0;
    const auto value_of = [&](const std::string& option) -> std::optional<std::string> {
        if (index + 1 >= arguments.size()) {
            parsed.error = "option " + option + " needs a value";
            return std::nullopt;
        }
        // Taken as it stands, even if it begins with "--": "--png --force" names a folder
        // "--force".
        return arguments[++index];
    };
    for (; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            // Steps over the "--" itself, so that it does not end up among the captures.
            ++index;
            break;
        }
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            break;
        }
        if (argument == "--help") {
            options.help = true;
            // Leaves at once: what follows is not read, and the check of --force at the end is not
            // made.
            return parsed;
        }
        if (argument == "--force") {
            // Only noted here; whether --png is there too is checked after the loop, so the two
            // may come in either order.
            options.force = true;
        } else if (argument == "--png") {
            const std::optional<std::string> folder = value_of(argument);
            if (!folder) {
                // value_of has already set the error.
                return parsed;
            }
            options.png_folder = *folder;
        } else if (argument == "--hardware") {
            const std::optional<std::string> name = value_of(argument);
            if (!name) {
                return parsed;
            }
            const std::optional<platform::sim::PcProfile> profile =
                platform::sim::find_profile(*name);
            // MONO is a name find_profile may know, but it is refused like an unknown one, in line
            // with the list in the message.
            if (!profile || *profile == platform::sim::PcProfile::MONO) {
                parsed.error = "unknown hardware '" + *name + "' (choose " + profile_list() + ")";
                return parsed;
            }
            options.profile = *profile;
        } else {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }
    }
    // The index is at most the argument count here, so a line of options alone gives an empty
    // list, which is not an error at this point.
    options.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(index),
                             arguments.end());
    if (options.force && !options.png_folder) {
        parsed.error = "--force only goes with --png";
    }
    return parsed;
}

std::string viewer_help() {
    // A new profile appears in this text by itself through profile_list, but the default named
    // below is plain text and has to be changed together with DEFAULT_PROFILE.
    return "Usage: reelview [--hardware NAME] [--png DIR [--force]] source_filename\n"
           "\n"
           "Shows the pictures of a Vistaloom Live! capture file (.CAP) or picture file\n"
           "(.PIC) one after another, as the DOS display path showed them on the\n"
           "graphics hardware of the time, here a simulated PC.\n"
           "\n"
           "  --hardware NAME  the simulated display hardware: " +
           profile_list() +
           "\n"
           "                   (default ati, which shows every kind of picture)\n"
           "  --png DIR        write each picture shown as DIR/01.png, DIR/02.png, ...\n"
           "                   instead of opening a window\n"
           "  --force          overwrite PNG files that are already there\n"
           "  --help           this text\n"
           "\n"
           "In the window: Right, Space, Page Down or Enter the next picture; Left,\n"
           "Backspace or Page Up the one before; Home, End the first, the last; f or F11\n"
           "full screen; s saves the picture shown next to the capture file; q or Escape\n"
           "quits. Any other key goes on. Pictures the hardware cannot show are\n"
           "reported and skipped.\n";
}

}  // namespace viewer
