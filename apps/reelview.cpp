// REELVIEW: the pictures of a capture file shown again, as the display path
// showed them, on a simulated PC: in a window, or written as PNG files.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/host_main.hpp"
#include "apps/program_info.hpp"
#include "platform/host/code_page.hpp"
#include "viewer/display_machine.hpp"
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
    HostMachine host(options.arguments);
    const viewer::DisplaySetup setup{REELVIEW, options.profile, host.command_tail(),
                                     platform::host::locale_is_utf8(),
                                     "reelview " + std::string(program_version())};
    viewer::DisplayMachine machine(setup);
    std::unique_ptr<platform::Keyboard> keys;
    viewer::ScreenWindow* window = nullptr;
    viewer::PngSnapshots* snapshots = nullptr;
    if (options.png_folder) {
        const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
        auto writer = std::make_unique<viewer::PngSnapshots>(
            [&machine] { return machine.shown(); }, setup,
            viewer::PngSettings{
                *options.png_folder, options.force,
                options.square_pixels ? viewer::PixelShape::SQUARE : viewer::PixelShape::NATIVE,
                options.jobs != 0 ? options.jobs : cores});
        snapshots = writer.get();
        keys = std::move(writer);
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
    const std::string unwritten = snapshots != nullptr ? snapshots->finish() : std::string();
    host.flush();
    if (ended && !ended->reason.empty()) {
        return fail(ended->reason);
    }
    return unwritten.empty() ? 0 : fail(unwritten);
}
