/*
 * Turns the words of a host command line into the command tail a run reads, and the run's outcome
 * into an exit status. The tail holds a fixed source name instead of the user's path, which files_
 * is told separately, so command_tail has to be called before the run starts.
 */
#include "apps/host_main.hpp"

#include <algorithm>

#include "apps/split_target.hpp"
#include "platform/host/code_page.hpp"

namespace apps {

namespace host = platform::host;

std::vector<std::string> program_arguments(int argc, char** argv) {
    // argv[0] is the program's name, when there is one.
    return {argv + std::min(argc, 1), argv + argc};
}

std::vector<std::string> names_in(const std::vector<std::string>& arguments) {
    std::vector<std::string> names;
    // An argument of spaces alone is dropped, and the others are kept unchanged: "a.cap", "  ", "b
    // c" give "a.cap" and "b c". A tab counts as part of a name.
    std::copy_if(arguments.begin(), arguments.end(), std::back_inserter(names),
                 [](const std::string& argument) {
                     return argument.find_first_not_of(' ') != std::string::npos;
                 });
    return names;
}

HostMachine::HostMachine(host::Dash dash, host::ConsoleFlushing flushing)
    : dash_(dash), files_(charset_), console_(charset_, flushing), keyboard_(console_, charset_) {}

std::string HostMachine::source_tail(const std::vector<std::string>& names) {
    // Set afresh for each tail, so a folder from an earlier split target does not carry over to
    // the next run.
    files_.set_output_folder(".");
    if (names.empty()) {
        return {};
    }
    files_.name_source(names.front(), dash_);
    return std::string(" ") + host::SOURCE_NAME;
}

std::string HostMachine::command_tail(const core::DeliverableOf<split::SplitRun>& split,
                                      const std::vector<std::string>& names) {
    std::string tail = source_tail(names);
    // The second name is the target; names after it are not used.
    if (names.size() > 1) {
        const SplitTarget target = read_split_target(split, names[1], charset_);
        files_.set_output_folder(target.output_folder);
        tail += ' ' + target.dos_target;
    }
    return tail;
}

int exit_status(core::RunOutcome outcome) {
    switch (outcome) {
        case core::RunOutcome::DONE:
            return 0;
        case core::RunOutcome::FAILED:
            return 1;
        case core::RunOutcome::USAGE:
            return 2;
    }
    // Reached by a value outside the enumerators, which counts as a failure.
    return 1;
}

}  // namespace apps
