#include "apps/host_main.hpp"

#include <algorithm>

#include "platform/host/code_page.hpp"

namespace host = platform::host;

std::vector<std::string> program_arguments(int argc, char** argv) {
    // argv[0] is the program's name, when there is one.
    return {argv + std::min(argc, 1), argv + argc};
}

std::string host_command_tail(const std::vector<std::string>& arguments, bool utf8) {
    std::string tail;
    for (const std::string& argument : arguments) {
        tail += ' ';
        tail += argument;
    }
    return utf8 ? host::utf8_to_cp850(tail) : tail;
}

HostMachine::HostMachine(const std::vector<std::string>& arguments)
    : utf8_(host::locale_is_utf8()),
      tail_(host_command_tail(arguments, utf8_)),
      files_(utf8_),
      console_(utf8_),
      keyboard_(console_, utf8_) {}
