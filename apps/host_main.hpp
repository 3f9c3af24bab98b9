// The host side of a program: real files, the real terminal and keyboard,
// and the command tail a run gets for the names the user gave.
#pragma once

#include <string>
#include <vector>

#include "core/deliverable.hpp"
#include "core/utility_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/host/host_console.hpp"
#include "platform/host/host_files.hpp"
#include "platform/host/host_source.hpp"
#include "platform/platform.hpp"

namespace split {
class SplitRun;
}  // namespace split

namespace apps {

// The arguments after the program's name.
std::vector<std::string> program_arguments(int argc, char** argv);

// The names among `arguments`: each argument is one whole name, blanks and
// all; one that is empty or only blanks counts as none, as on a DOS command
// line.
std::vector<std::string> names_in(const std::vector<std::string>& arguments);

// What a run on the host talks to, in code page 850 inside and UTF-8 outside
// when the locale is UTF-8.
class HostMachine {
  public:
    // `dash`: what a source named "-" is; `flushing`: when the console's
    // output goes out.
    explicit HostMachine(platform::host::Dash dash, platform::host::ConsoleFlushing flushing =
                                                        platform::host::ConsoleFlushing::EACH_LINE);

    // The host's files and console with `keys`, by default the terminal's.
    platform::Platform platform() { return {files_, console_, keyboard_}; }
    platform::Platform platform(platform::Keyboard& keys) { return {files_, console_, keys}; }
    // The files and terminal with another console in front, as a run of one
    // of several files has it.
    platform::Platform platform(platform::Console& console, platform::Keyboard& keys) {
        return {files_, console, keys};
    }
    // The command tail of the next run on `names` (whole host paths), and
    // the files made ready for it: the tail names the source by
    // SOURCE_NAME, which opens the first name as a host path. No name, no
    // tail.
    template <class Run>
    std::string command_tail(const core::DeliverableOf<Run>& /*deliverable*/,
                             const std::vector<std::string>& names) {
        return source_tail(names);
    }
    // In split mode the tail holds the target too, as read_split_target
    // gives it.
    std::string command_tail(const core::DeliverableOf<split::SplitRun>& split,
                             const std::vector<std::string>& names);
    // How the host writes names and text outside ASCII.
    [[nodiscard]] const platform::host::HostCharset& charset() const { return charset_; }
    platform::host::HostConsole& console() { return console_; }
    platform::host::HostFiles& files() { return files_; }
    platform::host::HostKeyboard& keyboard() { return keyboard_; }
    // Sends what the console holds on; after the run, before anything else
    // is written.
    void flush() { console_.flush(); }

  private:
    std::string source_tail(const std::vector<std::string>& names);

    platform::host::HostCharset charset_;
    platform::host::Dash dash_;
    platform::host::HostFiles files_;
    platform::host::HostConsole console_;
    platform::host::HostKeyboard keyboard_;
};

// The exit status of a run that ended so: 0 when it did what was asked or
// the user stopped it, 1 when it failed, 2 for the usage text.
int exit_status(core::RunOutcome outcome);

// Runs the utility on the host in the run type of its mode on the names of
// the arguments, and gives the exit status.
template <class Run>
int run_on_host(
    const core::DeliverableOf<Run>& deliverable, const std::vector<std::string>& arguments,
    platform::host::Dash dash,
    platform::host::ConsoleFlushing flushing = platform::host::ConsoleFlushing::EACH_LINE) {
    HostMachine host(dash, flushing);
    const std::string tail = host.command_tail(deliverable, names_in(arguments));
    core::RunOutcome outcome = core::RunOutcome::DONE;
    {
        Run run(deliverable, host.platform(), tail);
        run_utility(run);
        outcome = run.outcome;
    }
    host.flush();
    return exit_status(outcome);
}

}  // namespace apps
