// The host side of a program: real files, the real terminal and keyboard,
// and the command tail DOS would hold for the arguments.
#pragma once

#include <string>
#include <vector>

#include "core/deliverable.hpp"
#include "core/utility_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/host/host_console.hpp"
#include "platform/host/host_files.hpp"
#include "platform/platform.hpp"

// The arguments after the program's name.
std::vector<std::string> program_arguments(int argc, char** argv);

// The command tail DOS would hold for these arguments: a blank, then the
// arguments joined by single blanks, in code page 850.
std::string host_command_tail(const std::vector<std::string>& arguments,
                              const platform::host::HostCharset& charset);

// What a run on the host talks to, in code page 850 inside and UTF-8 outside
// when the locale is UTF-8.
class HostMachine {
  public:
    explicit HostMachine(const std::vector<std::string>& arguments);

    // The host's files and console with `keys`, by default the terminal's.
    platform::Platform platform() { return {files_, console_, keyboard_}; }
    platform::Platform platform(platform::Keyboard& keys) { return {files_, console_, keys}; }
    // The files and terminal with another console in front, as a run of one
    // of several files has it.
    platform::Platform platform(platform::Console& console, platform::Keyboard& keys) {
        return {files_, console, keys};
    }
    [[nodiscard]] const std::string& command_tail() const { return tail_; }
    // The command tail of a run on the one file `name`.
    [[nodiscard]] std::string command_tail_of(const std::string& name) const {
        return host_command_tail({name}, charset_);
    }
    // How the host writes names and text outside ASCII.
    [[nodiscard]] const platform::host::HostCharset& charset() const { return charset_; }
    platform::host::HostConsole& console() { return console_; }
    platform::host::HostKeyboard& keyboard() { return keyboard_; }
    // Sends what the console holds on; after the run, before anything else
    // is written.
    void flush() { console_.flush(); }

  private:
    platform::host::HostCharset charset_;
    std::string tail_;
    platform::host::HostFiles files_;
    platform::host::HostConsole console_;
    platform::host::HostKeyboard keyboard_;
};

// Runs the utility on the host in the run type of its mode, and gives the
// exit code, which is always 0.
template <class Run>
int run_on_host(const DeliverableOf<Run>& deliverable, int argc, char** argv) {
    HostMachine host(program_arguments(argc, argv));
    {
        Run run(deliverable, host.platform(), host.command_tail());
        run_utility(run);
    }
    host.flush();
    return 0;
}
