#include "apps/host_main.hpp"

#include <algorithm>

#include "platform/host/code_page.hpp"

namespace host = platform::host;

std::vector<std::string> program_arguments(int argc, char** argv) {
    // argv[0] is the program's name, when there is one.
    return {argv + std::min(argc, 1), argv + argc};
}

std::string host_command_tail(const std::vector<std::string>& arguments,
                              const host::HostCharset& charset) {
    std::string tail;
    for (const std::string& argument : arguments) {
        tail += ' ';
        tail += argument;
    }
    return charset.to_cp850(tail);
}

HostMachine::HostMachine(const std::vector<std::string>& arguments,
                         platform::host::ConsoleFlushing flushing)
    : tail_(host_command_tail(arguments, charset_)),
      files_(charset_),
      console_(charset_, flushing),
      keyboard_(console_, charset_) {}
