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
#include "display/display_run.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"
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
    platform::sim::SimPc pc(platform::sim::describe(options.profile),
                            platform::sim::fitted_adapter(options.profile));
    // A run may show thousands of pictures: the machine keeps no log of them.
    pc.log().set_recording(false);
    const auto screen = [&pc] { return pc.screen(); };
    std::unique_ptr<platform::Keyboard> keys;
    if (options.png_folder) {
        keys = std::make_unique<viewer::PngSnapshots>(screen, *options.png_folder, options.force);
    } else if (!options.arguments.empty()) {
        std::string error;
        keys = viewer::ScreenWindow::open(screen, "reelview", error);
        if (!keys) {
            return fail("cannot open a window (" + error +
                        ").\nWith no display, write the pictures as PNG files: "
                        "reelview --png DIR " +
                        options.arguments.front());
        }
    }
    HostMachine host(options.arguments);
    std::optional<platform::EndOfRun> ended;
    {
        DisplayRun run(REELVIEW, keys ? host.platform(*keys) : host.platform(), pc,
                       host.command_tail());
        ended = run_utility(run);
    }
    host.flush();
    return !ended || ended->reason.empty() ? 0 : fail(ended->reason);
}
