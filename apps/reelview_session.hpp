// One reelview session: the captures of its command line, each run on a
// simulated machine of its own, shown in the window or written as PNG
// files. The session owns the machine, the window and the PNG writer.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/host_main.hpp"
#include "apps/reelview_options.hpp"
#include "platform/platform.hpp"
#include "viewer/capture_copies.hpp"
#include "viewer/capture_folders.hpp"
#include "viewer/contact_sheet.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/window.hpp"

namespace reelview {

class Session {
  public:
    // `arguments`: the whole command line after the program's name.
    Session(Options options, std::vector<std::string> arguments);

    // Runs every capture; the exit code.
    int run();

  private:
    // What is wrong with the command line before anything runs: one line
    // naming the file or option and the reason, or nothing.
    [[nodiscard]] std::string command_line_fault() const;
    bool open_window(std::string& error);
    // The setup of each capture's run, standard input and pipes copied
    // first; what went wrong, or nothing.
    std::string make_setups();
    std::optional<platform::EndOfRun> run_capture(std::size_t index, platform::Console& console);

    Options options_;
    std::vector<std::string> arguments_;
    std::vector<std::string> captures_;  // the names among the arguments
    apps::HostMachine host_;
    viewer::CaptureCopies copies_;
    std::vector<viewer::DisplaySetup> setups_;
    bool failed_ = false;
    viewer::CaptureFolders png_;
    std::unique_ptr<viewer::ContactSheet> sheet_;
    std::optional<viewer::DisplayMachine> machine_;
    std::unique_ptr<viewer::Window> window_;
};

}  // namespace reelview
