/*
 * Turns reelview's command line into a ParsedOptions, or into one sentence saying what is wrong
 * with it. parse_options gives getopt_long its own copy of the words and passes each code that
 * comes back to take_option, which stores a value or a mistake. Rules that involve two options
 * wait until the scan has ended, since options may come in any order; option_out_of_place applies
 * them. The scan works through getopt's global variables (optind, optarg, optopt, opterr), so two
 * parses must not run at the same time.
 */
#include "apps/reelview_options.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <thread>

#include "viewer/window_keys.hpp"

namespace reelview {

namespace {

// Serves both the help text and the mistake take_hardware reports. That function refuses MONO as
// well, so the names offered and the names accepted agree on it.
std::string profile_list() {
    std::string list;
    for (const platform::sim::PcProfile profile : platform::sim::ALL_PROFILES) {
        if (profile == platform::sim::PcProfile::MONO) {
            continue;  // no graphics modes at all: nothing to show
        }
        list += list.empty() ? "" : ", ";
        list += platform::sim::profile_name(profile);
    }
    return list;
}

// Codes from 256 up lie outside the range of a char, so they cannot collide with a short option's
// letter. HELP and JOBS are letters themselves, so that -h and --help, or -j and --jobs, reach the
// same case in take_option.
enum OptionCode : int {
    HELP = 'h',
    HARDWARE = 256,
    PNG,
    FORCE,
    VERSION,
    SQUARE_PIXELS,
    CONTACT_SHEET,
    COLUMNS,
    THUMB_WIDTH,
    JOBS = 'j',
};

// Worker threads one run may ask for, and takes unasked.
constexpr unsigned MOST_JOBS = 64;
constexpr unsigned MOST_DEFAULT_JOBS = 16;

// The grid of a contact sheet.
constexpr int MOST_COLUMNS = 100;
constexpr int LEAST_THUMB_WIDTH = 16;
constexpr int MOST_THUMB_WIDTH = 1024;

// Ten options and the row of nulls at which getopt_long stops. The loops over this table meet that
// row too, so they test the name for null before they use it. A new option needs a code above, a
// row here, a larger array size and a case in take_option.
const std::array<option, 11> LONG_OPTIONS{{
    {"hardware", required_argument, nullptr, HARDWARE},
    {"png", required_argument, nullptr, PNG},
    {"contact-sheet", required_argument, nullptr, CONTACT_SHEET},
    {"columns", required_argument, nullptr, COLUMNS},
    {"thumb-width", required_argument, nullptr, THUMB_WIDTH},
    {"force", no_argument, nullptr, FORCE},
    {"square-pixels", no_argument, nullptr, SQUARE_PIXELS},
    {"jobs", required_argument, nullptr, JOBS},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
}};

// "--png" for the code of a long option, "-x" for a short one.
std::string option_name(int code) {
    // The table comes first, so a code that is both a letter and a long option is named by its
    // long form: -j without a value is reported as --jobs.
    for (const option& known : LONG_OPTIONS) {
        if (known.name != nullptr && known.val == code) {
            return std::string("--") + known.name;
        }
    }
    return std::string("-") + static_cast<char>(code);
}

// "--hardware or --help" for "--h", when the word before any "=" begins
// more than one long option; empty otherwise.
std::string long_options_starting(const std::string& word) {
    if (word.compare(0, 2, "--") != 0) {
        return {};
    }
    // In "--h=3" the '=' is at 3, which leaves a length of 1 and the start "h". Without an '=',
    // npos - 2 is still longer than any word, so substr takes the whole rest.
    const std::string start = word.substr(2, word.find('=') - 2);
    std::vector<std::string> names;
    for (const option& known : LONG_OPTIONS) {
        if (known.name != nullptr && std::string_view(known.name).starts_with(start)) {
            names.push_back(std::string("--") + known.name);
        }
    }
    // A beginning that fits one name is no mistake: getopt_long takes it for the whole option.
    if (names.size() < 2) {
        return {};
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names come in table order: "--c" gives "--contact-sheet or --columns". From three names
        // on, commas stand before all but the last.
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return list;
}

// The whole number `value` from `least` to `most`, or nothing.
std::optional<int> number_in(const std::string& value, int least, int most) {
    // Four digits are enough for the largest limit, 1024, and keep std::stoi from throwing on a
    // huge number. Leading zeros count towards the four: "0160" is 160, "00160" is refused.
    const bool digits = !value.empty() && value.size() <= 4 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    // -1 stands for text that is no number. It lies below the least value of both callers (1 and
    // 16), so the range test refuses it too.
    const int number = digits ? std::stoi(value) : -1;
    return number >= least && number <= most ? std::optional<int>(number) : std::nullopt;
}

std::string out_of_range(const std::string& name, int least, int most, const std::string& value) {
    return name + " takes a number from " + std::to_string(least) + " to " + std::to_string(most) +
           ", not '" + value + "'";
}

// --columns or --thumb-width VALUE into `options`: the mistake, or "".
std::string take_grid(int code, const std::string& value, Options& options) {
    const bool columns = code == COLUMNS;
    const int least = columns ? 1 : LEAST_THUMB_WIDTH;
    const int most = columns ? MOST_COLUMNS : MOST_THUMB_WIDTH;
    const std::optional<int> number = number_in(value, least, most);
    if (!number) {
        // A refused value leaves `options` as it was.
        return out_of_range(option_name(code), least, most, value);
    }
    (columns ? options.columns : options.thumb_width) = *number;
    return "";
}

// The words as getopt_long takes them, ending in a null pointer.
std::vector<char*> argv_of(std::vector<std::string>& words) {
    // The pointers lead into the strings of `words` themselves, so `words` must outlive the
    // result, and must not grow or shrink while it is in use.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// --jobs VALUE into `options`: the mistake, or "".
std::string take_jobs(const std::string& value, Options& options) {
    const bool digits = !value.empty() && value.size() <= 3 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    // Text that is not one to three digits becomes 0, which the range test refuses just like a
    // typed 0. What is stored is therefore at least 1, and a 0 in options.jobs keeps its meaning
    // of "not given".
    const unsigned jobs = digits ? static_cast<unsigned>(std::stoul(value)) : 0;
    if (jobs < 1 || jobs > MOST_JOBS) {
        return "--jobs takes a number from 1 to " + std::to_string(MOST_JOBS) + ", not '" + value +
               "'";
    }
    options.jobs = jobs;
    return "";
}

// --hardware NAME into `options`: the mistake, or "".
std::string take_hardware(const char* name, Options& options) {
    const std::optional<platform::sim::PcProfile> profile = platform::sim::find_profile(name);
    if (!profile || *profile == platform::sim::PcProfile::MONO) {
        return std::string("unknown hardware '") + name + "' (choose " + profile_list() + ")";
    }
    options.profile = *profile;
    return "";
}

// The mistake getopt_long met at `word`, the word optind has just passed.
std::string option_mistake(const std::string& word) {
    // optopt is 0 for an unknown long option; a known one given a value it
    // does not take leaves its own code there.
    if (optopt != 0 && word.compare(0, 2, "--") == 0) {
        // For "--force=1" optopt holds FORCE, which gives "option --force takes no value".
        return "option " + option_name(optopt) + " takes no value";
    }
    // getopt_long reports an ambiguous beginning and an unknown long option in the same way, so
    // the table is searched again to tell them apart: "--h" fits two names, "--bogus" none.
    if (const std::string both = long_options_starting(word); optopt == 0 && !both.empty()) {
        return "option '" + word + "' is ambiguous: " + both;
    }
    return "unknown option '" + (optopt != 0 ? option_name(optopt) : word) + "'";
}

// One option getopt_long found, into `parsed` (`grid` set by --columns and
// --thumb-width); true when the parse ends with it (help, version or a
// mistake).
bool take_option(int code, const std::vector<char*>& argv, ParsedOptions& parsed, bool& grid) {
    // Values are stored as they come, so when an option is repeated the last one counts.
    Options& options = parsed.options;
    switch (code) {
        case HELP:
            options.help = true;
            return true;
        case VERSION:
            options.version = true;
            return true;
        case FORCE:
            options.force = true;
            return false;
        case PNG:
            // optarg points into the words parse_options copied, which are gone once it returns;
            // the assignment makes a string that lasts.
            options.png_folder = optarg;
            return false;
        case SQUARE_PIXELS:
            options.square_pixels = true;
            return false;
        case CONTACT_SHEET:
            options.contact_sheet = optarg;
            return false;
        case COLUMNS:
        case THUMB_WIDTH:
            // Kept apart from the numbers, because "--columns 4" leaves the same value as the
            // default and could not be noticed later.
            grid = true;
            parsed.error = take_grid(code, optarg, options);
            return !parsed.error.empty();
        case JOBS:
            parsed.error = take_jobs(optarg, options);
            return !parsed.error.empty();
        case HARDWARE:
            parsed.error = take_hardware(optarg, options);
            return !parsed.error.empty();
        // A missing value comes back as ':' only because the short option string in parse_options
        // starts with one; otherwise it would arrive as '?' and fall to the default case.
        case ':':
            parsed.error = "option " + option_name(optopt) + " needs a value";
            return true;
        default:
            parsed.error = option_mistake(argv[optind - 1]);
            return true;
    }
}

// An option given where it does not go (with --png, --contact-sheet or
// neither): the mistake, or "".
std::string option_out_of_place(const Options& options, bool grid) {
    // Only the first mistake found is reported. --hardware is not tested, as it goes with every
    // form of output.
    if (options.png_folder && options.contact_sheet) {
        return "--png and --contact-sheet do not go together";
    }
    if (!options.contact_sheet && grid) {
        return "--columns and --thumb-width only go with --contact-sheet";
    }
    if (options.contact_sheet && options.square_pixels) {
        return "--square-pixels only goes with --png";
    }
    // Past this point no PNG output was asked for and the pictures go to a window, where the
    // options still to be tested have no use.
    if (options.png_folder || options.contact_sheet) {
        return "";
    }
    if (options.force) {
        return "--force only goes with --png or --contact-sheet";
    }
    if (options.square_pixels) {
        return "--square-pixels only goes with --png";
    }
    if (options.jobs != 0) {
        return "--jobs only goes with --png or --contact-sheet";
    }
    return "";
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    // getopt_long moves the captures behind the options in the array it is
    // given, so it works on copies.
    std::vector<std::string> words{"reelview"};
    // The name in front fills the place of argv[0], which getopt_long skips.
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argv_of(words);
    const int argc = static_cast<int>(words.size());
    bool grid = false;  // --columns or --thumb-width given
    opterr = 0;         // the messages below say it in this program's words
    optind = 0;         // a fresh scan, whatever an earlier parse left
    for (;;) {
        const int code = getopt_long(argc, argv.data(), ":hj:", LONG_OPTIONS.data(), nullptr);
        if (code == -1) {
            break;
        }
        if (take_option(code, argv, parsed, grid)) {
            // After --help, --version or a mistake the rest of the line is not read and the check
            // for options out of place is skipped. So "--force --help" still gives the help,
            // although --force has no PNG output to go with.
            return parsed;
        }
    }
    // The scan has moved the captures behind the options, so they are all the words from optind
    // on. argc does not count the closing null pointer, from which no string could be made.
    parsed.options.arguments.assign(argv.begin() + optind, argv.begin() + argc);
    parsed.error = option_out_of_place(parsed.options, grid);
    return parsed;
}

unsigned default_jobs() {
    // hardware_concurrency gives 0 when the number of cores cannot be told, and the lower bound
    // makes that 1; 24 cores give 16.
    return std::clamp(std::thread::hardware_concurrency(), 1U, MOST_DEFAULT_JOBS);
}

// The profile names and the window's controls are fetched as the text is built, but the limits and
// defaults are typed out. A change to the constants above, or to the defaults in Options and
// DEFAULT_PROFILE, has to be repeated here by hand.
std::string help_text() {
    return "Usage: reelview [--hardware NAME] [--png DIR [--force]] CAPTURE...\n"
           "       reelview [--hardware NAME] --png DIR [--force] [--square-pixels]\n"
           "                [--jobs N] CAPTURE...\n"
           "       reelview [--hardware NAME] --contact-sheet FILE [--columns N]\n"
           "                [--thumb-width PIXELS] [--force] [--jobs N] CAPTURE...\n"
           "\n"
           "Shows the pictures of Vistaloom Live! capture files (.CAP) or picture files\n"
           "(.PIC) one after another, as the DOS display path showed them on the\n"
           "graphics hardware of the time, here a simulated PC. With several files\n"
           "each comes in turn, under a line with its name.\n"
           "\n"
           "  --hardware NAME  the simulated display hardware: " +
           profile_list() +
           "\n"
           "                   (default ati, which shows every kind of picture)\n"
           "  --png DIR        write each picture shown as DIR/01.png, DIR/02.png, ...\n"
           "                   instead of opening a window; with several captures each\n"
           "                   has a folder of its own, DIR/A/01.png for A.CAP\n"
           "                   (001.png ... when a capture holds more than 99)\n"
           "  --contact-sheet FILE\n"
           "                   write one PNG file of every picture of the captures as a\n"
           "                   small picture at 4:3 under a label (file, picture, mode:\n"
           "                   FILM.CAP 2/5 640x350 16), a cross for one not shown;\n"
           "                   indexed where the colours fit in 256, otherwise RGB\n"
           "  --columns N      with --contact-sheet: N pictures a row (1-100, default 4)\n"
           "  --thumb-width PIXELS\n"
           "                   with --contact-sheet: each picture PIXELS wide (16-1024,\n"
           "                   default 160), three quarters of it high\n"
           "  --force          overwrite PNG files that are already there\n"
           "  --square-pixels  with --png: square pixels, lines repeated to 4:3 (640x350\n"
           "                   becomes 640x480); by default the PNG keeps the screen's\n"
           "                   own pixels and states their aspect\n"
           "  -j, --jobs N     with --png: compress on N threads (default one per core,\n"
           "                   at most 16); with --contact-sheet: shrink on N threads\n"
           "  -h, --help       this text\n"
           "  --version        the program's name and version\n"
           "\n"
           "Options may stand anywhere; -- ends them.\n"
           "\n"
           "In the window the picture fills the window at its 4:3 shape; with several\n"
           "captures they follow one another as one list. Keys and mouse buttons:\n" +
           viewer::window_controls_help() +
           "Any other key goes on. A picture the hardware cannot show is reported in the\n"
           "window's status line and on the terminal.\n";
}

}  // namespace reelview
