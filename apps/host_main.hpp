// Starts a deliverable on the host: real files, the real terminal.
#pragma once

#include <string>
#include <vector>

#include "core/deliverable.hpp"

// The arguments after the program's name.
std::vector<std::string> program_arguments(int argc, char** argv);

// Builds the command tail from the arguments (a blank, then the arguments
// joined by single blanks, in code page 850 when the locale is UTF-8), runs
// the utility and gives the exit code, which is always 0.
int run_on_host(const Deliverable& deliverable, int argc, char** argv);

// The command tail DOS would hold for these arguments: a blank, then the
// arguments joined by single blanks, in code page 850 when `utf8`.
std::string host_command_tail(const std::vector<std::string>& arguments, bool utf8);
