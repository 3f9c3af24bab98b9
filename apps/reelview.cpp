// REELVIEW: the pictures of capture files shown again, as the display path
// showed them, on a simulated PC: in a window, or written as PNG files.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/deliverables.hpp"
#include "apps/each_file.hpp"
#include "apps/host_main.hpp"
#include "apps/program_info.hpp"
#include "platform/host/process_start.hpp"
#include "platform/host/shown_names.hpp"
#include "viewer/capture_copies.hpp"
#include "viewer/capture_folders.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/png_snapshots.hpp"
#include "viewer/screen_window.hpp"
#include "viewer/viewer_options.hpp"

namespace {

constexpr int FAILED = 1;
constexpr int MISTAKEN_COMMAND_LINE = 2;

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "reelview: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::host::start_host_process();
    const viewer::ParsedOptions parsed =
        viewer::parse_viewer_options(program_arguments(argc, argv));
    if (!parsed.error.empty()) {
        return fail(parsed.error + "\nTry 'reelview --help'.", MISTAKEN_COMMAND_LINE);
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
    const std::vector<std::string> captures = names_in(options.arguments);
    viewer::CaptureFolders png;
    if (options.png_folder) {
        png = viewer::capture_folders(*options.png_folder, captures);
        if (!png.error.empty()) {
            return fail(png.error, MISTAKEN_COMMAND_LINE);
        }
    }
    HostMachine host(platform::host::Dash::STANDARD_INPUT);
    const std::string software = "reelview " + std::string(program_version());
    // A run for each capture, with the command tail of that capture alone;
    // with none, the one run shows the DOS usage.
    viewer::CaptureCopies copies;
    std::vector<viewer::DisplaySetup> setups;
    if (captures.empty()) {
        setups.push_back({REELVIEW,
                          options.profile,
                          host.command_tail(REELVIEW, {}),
                          host.charset(),
                          software,
                          {},
                          {}});
    }
    for (const std::string& capture : captures) {
        viewer::CaptureSource source = copies.source_of(capture);
        if (!source.error.empty()) {
            return fail(platform::host::shown_name(capture) + ": " + source.error, FAILED);
        }
        setups.push_back({REELVIEW, options.profile, host.command_tail(REELVIEW, {source.path}),
                          host.charset(), software, source.path, source.capture});
    }
    const unsigned jobs = options.jobs != 0 ? options.jobs : viewer::default_jobs();
    std::optional<viewer::DisplayMachine> machine(std::in_place, setups.front());
    std::unique_ptr<viewer::ScreenWindow> window;
    if (!options.png_folder && !captures.empty()) {
        std::string error;
        const auto say = [&host](const std::string& line, bool problem) {
            host.flush();
            if (problem) {
                std::fprintf(stderr, "reelview: %s\n", line.c_str());
            } else {
                std::fprintf(stdout, "%s\n", line.c_str());
                std::fflush(stdout);
            }
        };
        window = viewer::ScreenWindow::open(*machine, setups.front(), say, error);
        if (!window) {
            return fail("cannot open a window (" + error +
                            ").\nWith no display, write the pictures as PNG files: "
                            "reelview --png DIR " +
                            captures.front(),
                        FAILED);
        }
    }
    // The run of the next capture, as the DOS program ran on it alone: its
    // key waits write its PNG files, or wait in the window.
    std::size_t next = 0;
    bool failed = false;
    const auto run_capture = [&](platform::Console& console) {
        const viewer::DisplaySetup& setup = setups[next];
        // The host files open this capture as the run's source.
        host.command_tail(REELVIEW, {setup.source});
        if (next > 0) {
            machine.emplace(setup);
            if (window) {
                window->follow(*machine, setup);
            }
        }
        std::unique_ptr<viewer::PngSnapshots> snapshots;
        if (next < png.folders.size()) {
            snapshots = std::make_unique<viewer::PngSnapshots>(
                [&machine] { return machine->shown(); }, setup,
                viewer::PngSettings{
                    png.folders[next], options.force,
                    options.square_pixels ? viewer::PixelShape::SQUARE : viewer::PixelShape::NATIVE,
                    jobs, png.folders.size() > 1});
        }
        ++next;
        platform::Keyboard& keys = snapshots ? *snapshots
                                   : window  ? static_cast<platform::Keyboard&>(*window)
                                             : host.keyboard();
        std::optional<platform::EndOfRun> ended = machine->run(host.platform(console, keys));
        failed = failed || machine->outcome() != RunOutcome::DONE;
        if (!ended && window) {
            window->end_of_run();
        }
        host.flush();
        for (const std::string& line : machine->cut_short()) {
            std::fprintf(stderr, "reelview: %s\n", line.c_str());
            failed = true;
        }
        if (snapshots) {
            // The files still on their way; one that cannot be written ends
            // the run as it would have on one thread.
            const std::string unwritten = snapshots->finish();
            if (!ended && !unwritten.empty()) {
                ended = platform::EndOfRun{unwritten};
            }
        }
        return ended;
    };
    const std::optional<platform::EndOfRun> ended =
        captures.size() <= 1
            ? run_capture(host.console())
            : run_each_file(host, REELVIEW, captures,
                            [&](const std::string& /*name*/, platform::Console& console) {
                                return run_capture(console);
                            });
    host.flush();
    if (ended && !ended->reason.empty()) {
        return fail(ended->reason, FAILED);
    }
    if (captures.empty()) {
        return exit_status(RunOutcome::USAGE);
    }
    return exit_status(failed ? RunOutcome::FAILED : RunOutcome::DONE);
}
