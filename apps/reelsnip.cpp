// REELSNIP: each picture record of a capture file into a file of its own.
#include <string>
#include <vector>

#include "apps/deliverables.hpp"
#include "apps/host_main.hpp"
#include "apps/program_info.hpp"
#include "platform/host/process_start.hpp"

namespace {

constexpr ProgramInfo INFO{
    "reelsnip",
    "Usage: reelsnip CAPTURE TARGET\n"
    "Splits a Vistaloom Live! capture file (.CAP) into one picture file per record:\n"
    "TARGET01.PIC, TARGET02.PIC, ... up to 99. TARGET is a DOS name: its stem is cut\n"
    "to six characters, folders may be written with / or \\. It asks once before it\n"
    "starts and before each overwrite, one key without Enter: y, n or Escape. From a\n"
    "script, pipe the answers in: printf y | reelsnip FILM.CAP pics/holiday\n"
    "Messages are the DOS utility's, byte for byte, and the exit status is 0.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "--help and --version are options only as the whole command line; anything\n"
    "else is read as the DOS utility read it (see reelsnip(1)).\n",
};

}  // namespace

int main(int argc, char** argv) {
    platform::host::start_host_process();
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    if (answer_info_request(INFO, arguments)) {
        return 0;
    }
    return run_on_host(REELSNIP, argc, argv);
}
