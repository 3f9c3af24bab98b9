// IMGKIND: one line with the format, resolution and colours of a picture file.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/deliverables.hpp"
#include "apps/each_file.hpp"
#include "apps/host_main.hpp"
#include "apps/json_report.hpp"
#include "apps/program_info.hpp"
#include "platform/host/process_start.hpp"

namespace {

constexpr ProgramInfo INFO{
    "imgkind",
    "Usage: imgkind FILE...\n"
    "  or:  imgkind --json FILE...\n"
    "Tells the format, resolution and colours of picture files: the records of\n"
    "Vistaloom Live! capture files (.CAP, one line per record), .PIC files, Halvex,\n"
    "PCX, BMP, TIFF and PC Vistaloom pictures. The report is the DOS utility's,\n"
    "byte for byte: CR LF line ends, a BEL on standard error for a refusal. With\n"
    "several files the banner comes once, then each file's report under a line\n"
    "with its name. Each FILE is one whole path; - is standard input, and a pipe\n"
    "is read to its end. Exit status 0 when every report was given, 1 when one\n"
    "ended in an error, 2 for the usage text.\n"
    "\n"
    "  --json     for scripts: one JSON object per FILE and line, nothing else;\n"
    "             each FILE is one whole path. Exit status 0 when every file was\n"
    "             read, 1 when one could not be, 2 without a FILE\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "--json counts only as the first word, --help and --version only as the\n"
    "whole command line (see imgkind(1)).\n",
};

}  // namespace

int main(int argc, char** argv) {
    platform::host::start_host_process();
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    if (answer_info_request(INFO, arguments)) {
        return 0;
    }
    if (!arguments.empty() && arguments.front() == "--json") {
        if (arguments.size() == 1) {
            std::fputs(
                "imgkind: --json needs the names of the files to report\n"
                "Try 'imgkind --help'.\n",
                stderr);
            return 2;
        }
        return run_json_report(IMGKIND, {arguments.begin() + 1, arguments.end()});
    }
    const std::vector<std::string> names = names_in(arguments);
    // A report of many records into a file or a pipe goes out in blocks, not
    // line by line.
    const auto flushing = platform::host::ConsoleFlushing::WHEN_FULL;
    if (names.size() > 1) {
        return run_each_on_host(IMGKIND, names, platform::host::Dash::STANDARD_INPUT, flushing);
    }
    return run_on_host(IMGKIND, names, platform::host::Dash::STANDARD_INPUT, flushing);
}
