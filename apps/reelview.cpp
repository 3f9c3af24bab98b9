// REELVIEW: the pictures of capture files shown again, as the display path
// showed them, on a simulated PC: in a window, or written as PNG files.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/each_file.hpp"
#include "apps/host_main.hpp"
#include "apps/program_info.hpp"
#include "display/display_run.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "viewer/capture_folders.hpp"
#include "viewer/png_snapshots.hpp"
#include "viewer/screen_window.hpp"
#include "viewer/viewer_options.hpp"

namespace {

constexpr Deliverable REELVIEW{
    UtilityMode::DISPLAY,
    "\rVistaloom Live! Show .CAP File Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          REELVIEW [--hardware NAME] [--png DIR [--force]] filename\r\n\n\xF4",
    DISPLAY_ROUTINES,
};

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
    const std::vector<std::string>& captures = options.arguments;
    viewer::CaptureFolders png;
    if (options.png_folder) {
        png = viewer::capture_folders(*options.png_folder, captures);
        if (!png.error.empty()) {
            return fail(png.error);
        }
        if (captures.empty()) {
            png.folders.emplace_back(*options.png_folder);  // the DOS run shows its usage
        }
    }
    platform::sim::SimPc pc(platform::sim::describe(options.profile),
                            platform::sim::fitted_adapter(options.profile));
    // A run may show thousands of pictures: the machine keeps no log of them.
    pc.log().set_recording(false);
    const auto screen = [&pc] { return pc.screen(); };
    std::unique_ptr<viewer::ScreenWindow> window;
    if (!options.png_folder && !captures.empty()) {
        std::string error;
        window = viewer::ScreenWindow::open(screen, "reelview", error);
        if (!window) {
            return fail("cannot open a window (" + error +
                        ").\nWith no display, write the pictures as PNG files: "
                        "reelview --png DIR " +
                        captures.front());
        }
    }
    HostMachine host(captures);
    // One capture's run, as the DOS program ran on it alone: its key waits
    // write its PNG files, or wait in the window.
    std::size_t shown = 0;
    const auto run_capture = [&](const std::string& name, std::string_view tail,
                                 platform::Console& console) -> std::optional<platform::EndOfRun> {
        std::unique_ptr<viewer::PngSnapshots> snapshots;
        if (options.png_folder) {
            snapshots =
                std::make_unique<viewer::PngSnapshots>(screen, png.folders[shown], options.force);
        } else if (window) {
            window->show_file(name);
        }
        ++shown;
        platform::Keyboard& keys = snapshots ? *snapshots
                                   : window  ? static_cast<platform::Keyboard&>(*window)
                                             : host.keyboard();
        DisplayRun run(REELVIEW, host.platform(console, keys), pc, tail);
        return run_utility(run);
    };
    std::optional<platform::EndOfRun> ended;
    if (captures.size() <= 1) {
        ended = run_capture(captures.empty() ? "" : captures.front(), host.command_tail(),
                            host.console());
    } else {
        ended = run_each_file(host, REELVIEW, captures,
                              [&](const std::string& name, platform::Console& console) {
                                  return run_capture(name, host.command_tail_of(name), console);
                              });
    }
    host.flush();
    return !ended || ended->reason.empty() ? 0 : fail(ended->reason);
}
