/*
 * Answers --help and --version on the host's side, so that a program's main can finish before any
 * DOS code runs.
 */
#include "apps/program_info.hpp"

#include <cstdio>

namespace apps {

std::string_view program_version() {
    // REEL_VERSION comes from project(VERSION) in the build.
    return REEL_VERSION;
}

std::string version_text(std::string_view program) {
    return std::string(program) + " (Vistaloom picture utilities) " +
           std::string(program_version()) + "\nBuilt from the DOS code of the utilities.\n";
}

// The option counts only when it stands alone: "--help FILM.CAP" gives false and prints nothing,
// leaving both words to the DOS program.
bool answer_info_request(const ProgramInfo& program, const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        return false;
    }
    std::string text;
    if (arguments.front() == "--help") {
        text = program.help;
    } else if (arguments.front() == "--version") {
        text = version_text(program.name);
    } else {
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
}

}  // namespace apps
