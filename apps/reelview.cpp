// REELVIEW: the pictures of a capture file shown again, as the display path
// showed them, on a simulated PC: in a window, or written as PNG files.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/deliverables.hpp"
#include "apps/host_main.hpp"
#include "apps/program_info.hpp"
#include "platform/host/code_page.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/png_snapshots.hpp"
#include "viewer/screen_window.hpp"
#include "viewer/viewer_options.hpp"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "reelview: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const viewer::ParsedOptions parsed =
        viewer::parse_viewer_options(program_arguments(argc, argv));
    if (!parsed.error.empty()) {
        return fail(parsed.error + "\nTry 'reelview --help'.");
    }
    const viewer::ViewerOptions& options = parsed.options;
    if (options.help) {
        std::fputs(viewer::viewer_help().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(version_text("reelview").c_str(), stdout);
        return 0;
    }
    HostMachine host(options.arguments);
    const viewer::DisplaySetup setup{REELVIEW, options.profile, host.command_tail(),
                                     platform::host::locale_is_utf8()};
    viewer::DisplayMachine machine(setup);
    std::unique_ptr<platform::Keyboard> keys;
    viewer::ScreenWindow* window = nullptr;
    if (options.png_folder) {
        keys = std::make_unique<viewer::PngSnapshots>([&machine] { return machine.shown().screen; },
                                                      *options.png_folder, options.force);
    } else if (!options.arguments.empty()) {
        std::string error;
        const auto say = [&host](const std::string& line) {
            host.flush();
            std::fprintf(stdout, "%s\n", line.c_str());
            std::fflush(stdout);
        };
        std::unique_ptr<viewer::ScreenWindow> opened =
            viewer::ScreenWindow::open(machine, setup, say, error);
        if (!opened) {
            return fail("cannot open a window (" + error +
                        ").\nWith no display, write the pictures as PNG files: "
                        "reelview --png DIR " +
                        options.arguments.front());
        }
        window = opened.get();
        keys = std::move(opened);
    }
    const std::optional<platform::EndOfRun> ended =
        machine.run(keys ? host.platform(*keys) : host.platform());
    if (!ended && window != nullptr) {
        window->end_of_run();
    }
    host.flush();
    return !ended || ended->reason.empty() ? 0 : fail(ended->reason);
}
