// REELSNIP: each picture record of a capture file into a file of its own.
#include <string>
#include <vector>

#include "apps/deliverables.hpp"
#include "apps/host_main.hpp"
#include "apps/program_info.hpp"
#include "platform/host/process_start.hpp"

namespace {

// The texts are string literals, so the views in INFO stay valid for the whole run. The help is
// printed exactly as it stands here, which is why it carries its own last line end.
constexpr apps::ProgramInfo INFO{
    "reelsnip",
    "Usage: reelsnip CAPTURE TARGET\n"
    "Splits a Vistaloom Live! capture file (.CAP) into one picture file per record:\n"
    "TARGET01.PIC, TARGET02.PIC, ... up to 99. Each argument is one whole path; the\n"
    "CAPTURE may be a pipe. TARGET's file name keeps the DOS rules (its stem is cut to\n"
    "six characters); its folder is the one typed, written with / or \\. It asks\n"
    "once before it starts and before each overwrite, one key without Enter: y, n or\n"
    "Escape. From a script, pipe the answers in: printf y | reelsnip FILM.CAP pics/hol\n"
    "Messages are the DOS utility's, byte for byte. Exit status: 0 done or stopped by\n"
    "an answer, 1 failed or records left unsaved, 2 the usage text.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "--help and --version are options only as the whole command line (see\n"
    "reelsnip(1)).\n",
};

}  // namespace

int main(int argc, char** argv) {
    platform::host::start_host_process();
    const std::vector<std::string> arguments = apps::program_arguments(argc, argv);
    // Found without its namespace because INFO's type belongs to apps. It comes before
    // run_on_host, so neither option reaches the DOS program, and both end with status 0. Every
    // other command line goes on unchanged, and its exit status is whatever run_on_host gives.
    if (answer_info_request(INFO, arguments)) {
        return 0;
    }
    return apps::run_on_host(apps::REELSNIP, arguments, platform::host::Dash::FILE_NAMED_DASH);
}
