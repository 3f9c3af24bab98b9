// IMGKIND: one line with the format, resolution and colours of a picture file.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "apps/archive_report.hpp"
#include "apps/deliverables.hpp"
#include "apps/each_file.hpp"
#include "apps/host_main.hpp"
#include "apps/imgkind_options.hpp"
#include "apps/program_info.hpp"
#include "platform/host/process_start.hpp"

namespace {

// The option words, digest names and exit statuses here are written out by hand. They have to
// agree with the tables in imgkind_options.cpp and file_digest.cpp and with exit_status, since
// nothing checks one against the other.
constexpr ProgramInfo INFO{
    "imgkind",
    "Usage: imgkind FILE...\n"
    "  or:  imgkind --json FILE...\n"
    "  or:  imgkind [--json|--csv|--droid] [-r [-L] [-q]] [--hash ALG] FILE...\n"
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
    "  --csv      one row per FILE (RFC 4180), after a header row\n"
    "  --droid    the columns of DROID's CSV export\n"
    "  -r         walk the folders named, in the byte order of the names; with\n"
    "             -L following symbolic links, -q without the progress line\n"
    "  --hash ALG the digest of every file: sha256, sha1 or md5\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "These options count only from the first word on (-r, -L and -q with a word\n"
    "after them), up to the first other word or --; --help and --version only\n"
    "as the whole command line (see imgkind(1)).\n",
};

}  // namespace

// Picks one of three ways to run: the archive report when the command line is of the host form,
// otherwise the DOS report, over several files or over at most one.
int main(int argc, char** argv) {
    platform::host::start_host_process();
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    // Asked before the options are read, because imgkind_options does not know --help or --version
    // and would leave them to be taken as file names.
    if (answer_info_request(INFO, arguments)) {
        return 0;
    }
    // The options get the arguments unfiltered, so a blank name after them stays in the list,
    // while names_in below drops it for the DOS report. An empty result means the DOS form, not a
    // mistake.
    if (const auto host_form = imgkind_options(arguments)) {
        if (const auto* error = std::get_if<OptionsError>(&*host_form)) {
            std::fputs(error->message.c_str(), stderr);
            return 2;
        }
        // The error alternative has returned above, so std::get finds the options here and cannot
        // throw.
        return run_archive_report(IMGKIND, std::get<ImgkindOptions>(*host_form));
    }
    const std::vector<std::string> names = names_in(arguments);
    // A report of many records into a file or a pipe goes out in blocks, not
    // line by line.
    const auto flushing = platform::host::ConsoleFlushing::WHEN_FULL;
    if (names.size() > 1) {
        return run_each_on_host(IMGKIND, names, platform::host::Dash::STANDARD_INPUT, flushing);
    }
    // Also taken with no names at all: the command tail is then empty, and the exit status follows
    // from the outcome of that run.
    return run_on_host(IMGKIND, names, platform::host::Dash::STANDARD_INPUT, flushing);
}
