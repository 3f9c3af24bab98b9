// IMGKIND: one line with the format, resolution and colours of a picture file.
#include <string>
#include <vector>

#include "apps/deliverables.hpp"
#include "apps/each_file.hpp"
#include "apps/host_main.hpp"
#include "apps/program_info.hpp"

namespace {

constexpr ProgramInfo INFO{
    "imgkind",
    "Usage: imgkind FILE...\n"
    "Tells the format, resolution and colours of picture files: the records of\n"
    "Vistaloom Live! capture files (.CAP, one line per record), .PIC files, Halvex,\n"
    "PCX, BMP, TIFF and PC Vistaloom pictures. The report is the DOS utility's,\n"
    "byte for byte: CR LF line ends, a BEL on standard error for a refusal, exit\n"
    "status 0. With several files the banner comes once, then each file's report\n"
    "under a line with its name.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "--help and --version are options only as the whole command line; anything\n"
    "else is read as the DOS utility read it (see imgkind(1)).\n",
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    if (answer_info_request(INFO, arguments)) {
        return 0;
    }
    if (arguments.size() > 1) {
        return run_each_on_host<UtilityRun>(IMGKIND, arguments);
    }
    return run_on_host<UtilityRun>(IMGKIND, argc, argv);
}
