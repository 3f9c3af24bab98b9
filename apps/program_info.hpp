// The host's own words about a program: --help and --version, answered on
// standard output with LF line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace apps {

struct ProgramInfo {
    std::string_view name;  // as the user types it, "imgkind"
    std::string_view help;  // the whole --help text
};

// "1.0.0".
std::string_view program_version();

// "imgkind (Vistaloom picture utilities) 1.0.0" and the line after it.
std::string version_text(std::string_view program);

// When the whole command line is "--help" or "--version", prints that text
// and gives true; every other command line is the DOS program's.
bool answer_info_request(const ProgramInfo& program, const std::vector<std::string>& arguments);

}  // namespace apps
