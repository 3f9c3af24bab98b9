/*
 * Runs the captures named on a command line one after another, each on a newly built simulated
 * machine, and turns the results into an exit code. run() checks the command line, picks one
 * output (contact sheet, PNG folders or window), and only then has make_setups() read the
 * captures. run_capture() looks up its capture by index, so setups_, captures_ and, with PNG
 * output, png_.folders have to keep the same order. Trouble in one capture sets failed_, which
 * stays set for the rest of the session and decides the final status.
 */
#include "apps/reelview_session.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "apps/deliverables.hpp"
#include "apps/each_file.hpp"
#include "apps/program_info.hpp"
#include "core/run_outcome.hpp"
#include "platform/host/shown_names.hpp"
#include "viewer/noted_console.hpp"
#include "viewer/png_snapshots.hpp"

namespace reelview {

namespace {

constexpr int FAILED = 1;
constexpr int MISTAKEN_COMMAND_LINE = 2;

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "reelview: %s\n", message.c_str());
    return status;
}

}  // namespace

// captures_ is built from the member options_, because the parameter has already been moved from.
// Members are initialised in the order of their declaration, so options_ must stay declared ahead
// of captures_.
Session::Session(Options options, std::vector<std::string> arguments)
    : options_(std::move(options)),
      arguments_(std::move(arguments)),
      captures_(apps::names_in(options_.arguments)),
      host_(platform::host::Dash::STANDARD_INPUT) {}

// Stops at the first capture that cannot be taken in and returns its shown name with the reason;
// setups_ then holds only the captures before it. On success it has one entry per capture, in
// command-line order, which run_capture() relies on.
std::string Session::make_setups() {
    const std::string software = "reelview " + std::string(apps::program_version());
    // A run for each capture, with the command tail of that capture alone.
    for (const std::string& capture : captures_) {
        viewer::CaptureSource source = copies_.source_of(capture);
        if (!source.error.empty()) {
            return platform::host::shown_name(capture) + ": " + source.error;
        }
        // The command tail and the setup both use source.path, the path that copies_ handed back,
        // while the error above shows the name as it was typed.
        setups_.push_back({apps::REELVIEW, options_.profile,
                           host_.command_tail(apps::REELVIEW, {source.path}), host_.charset(),
                           software, source.path, source.capture});
    }
    return {};
}

std::string Session::command_line_fault() const {
    if (captures_.empty()) {
        return "no capture file given\nTry 'reelview --help'.";
    }
    // An option left out and an option given an empty value are different cases: the first has no
    // value and passes, the second has an empty one and is refused.
    if (options_.contact_sheet && options_.contact_sheet->empty()) {
        return "--contact-sheet '': an empty name names no file";
    }
    if (!options_.png_folder) {
        return {};
    }
    const std::filesystem::path& folder = *options_.png_folder;
    if (folder.empty()) {
        return "--png '': an empty name names no folder";
    }
    std::error_code error;
    // symlink_status looks at the link itself and exists follows it, so both conditions hold only
    // for a link whose target is missing. A folder that simply does not exist yet is no link and
    // passes. The error_code overloads keep a failed lookup from throwing.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, error)) &&
        !std::filesystem::exists(folder, error)) {
        return platform::host::shown_name(folder.string()) + ": a link to " +
               platform::host::shown_name(std::filesystem::read_symlink(folder, error).string()) +
               ", which does not exist";
    }
    return {};
}

bool Session::open_window(std::string& error) {
    // Output the host still holds is flushed first, so that it comes out ahead of this line. The
    // lambda uses the session's host_, which outlives window_ because window_ is the last member
    // declared and so the first destroyed.
    const auto say = [this](const std::string& line, bool problem) {
        host_.flush();
        if (problem) {
            std::fprintf(stderr, "reelview: %s\n", line.c_str());
        } else {
            std::fprintf(stdout, "%s\n", line.c_str());
            std::fflush(stdout);
        }
    };
    window_ = viewer::open_window(
        {setups_, options_.jobs != 0 ? options_.jobs : default_jobs(), say, arguments_}, error);
    return window_ != nullptr;
}

// The run of one capture, as the DOS program ran on it alone: its key
// waits write its PNG files, or wait in the window.
std::optional<platform::EndOfRun> Session::run_capture(std::size_t index,
                                                       platform::Console& console) {
    const viewer::DisplaySetup& setup = setups_[index];
    // The host files open this capture as the run's source.
    host_.command_tail(apps::REELVIEW, {setup.source});
    // emplace destroys the machine of the previous capture, so nothing may keep a reference to
    // that one. The window is therefore handed the new machine on each run, and the lambdas below
    // reach it through machine_ when they are called.
    machine_.emplace(setup);
    viewer::NotedConsole noted(console);
    if (window_) {
        window_->follow(index, *machine_, noted);
    }
    std::unique_ptr<viewer::PngSnapshots> snapshots;
    // png_.folders is filled only when run() chose PNG output; otherwise it is empty and no index
    // passes this test.
    if (index < png_.folders.size()) {
        snapshots = std::make_unique<viewer::PngSnapshots>(
            [this] { return machine_->shown(); }, setup,
            viewer::PngSettings{
                png_.folders[index], options_.force,
                options_.square_pixels ? viewer::PixelShape::SQUARE : viewer::PixelShape::NATIVE,
                options_.jobs != 0 ? options_.jobs : default_jobs(), png_.folders.size() > 1,
                [this] { return host_.files().source_read_ahead(); }});
    }
    std::unique_ptr<viewer::SheetKeys> sheet_keys;
    if (sheet_) {
        sheet_keys = std::make_unique<viewer::SheetKeys>(
            *sheet_, [this] { return machine_->shown(); },
            platform::host::shown_name(setup.capture.filename().string()));
    }
    // Whichever object is chosen here answers the program's key waits: the PNG writer, the contact
    // sheet, the window, or else the host's own keyboard. run() sets up only one of the first
    // three. The casts give the branches of the conditional one common type.
    platform::Keyboard& keys = snapshots    ? *snapshots
                               : sheet_keys ? static_cast<platform::Keyboard&>(*sheet_keys)
                               : window_    ? static_cast<platform::Keyboard&>(*window_)
                                            : host_.keyboard();
    std::optional<platform::EndOfRun> ended = machine_->run(host_.platform(noted, keys));
    // The earlier value is kept, so a capture that goes well cannot hide the failure of one before
    // it.
    failed_ = failed_ || machine_->outcome() != core::RunOutcome::DONE;
    host_.flush();
    for (const std::string& line : machine_->cut_short()) {
        std::fprintf(stderr, "reelview: %s\n", line.c_str());
        failed_ = true;
    }
    if (sheet_keys) {
        sheet_keys->finish();
    }
    if (snapshots) {
        // The files still on their way; one that cannot be written ends
        // the run as it would have on one thread.
        const std::string unwritten = snapshots->finish();
        // A reason the run already ended with is kept; an unwritten file supplies one only when
        // there is none.
        if (!ended && !unwritten.empty()) {
            ended = platform::EndOfRun{unwritten};
        }
    }
    // Only the last capture holds the window open, and only if its run was not ended early: with
    // three captures, index 2 passes because 2 + 1 == 3.
    if (!ended && window_ && index + 1 == setups_.size()) {
        window_->stay_open();
    }
    return ended;
}

int Session::run() {
    if (const std::string fault = command_line_fault(); !fault.empty()) {
        return fail(fault, MISTAKEN_COMMAND_LINE);
    }
    // The first branch that applies wins, so a contact sheet leaves both png_ and window_ unset.
    // Only when neither kind of file is asked for is a window opened.
    if (options_.contact_sheet) {
        sheet_ = std::make_unique<viewer::ContactSheet>(viewer::SheetSettings{
            *options_.contact_sheet, options_.force, options_.columns, options_.thumb_width,
            options_.jobs != 0 ? options_.jobs : default_jobs()});
    } else if (options_.png_folder) {
        png_ = viewer::capture_folders(*options_.png_folder, captures_);
        if (!png_.error.empty()) {
            return fail(png_.error, MISTAKEN_COMMAND_LINE);
        }
    } else if (std::string error; !open_window(error)) {
        // Before any capture is read: the build with the window reads them
        // afresh, standard input included.
        return fail("cannot open a window (" + error +
                        ").\nWith no display, write the pictures as PNG files: "
                        "reelview --png DIR " +
                        captures_.front(),
                    FAILED);
    }
    if (const std::string error = make_setups(); !error.empty()) {
        return fail(error, FAILED);
    }
    // run_each_file hands over a name and no index, so next counts the calls. This needs one call
    // per capture, in the order of captures_; a name given twice still gets its own setup each
    // time.
    std::size_t next = 0;
    const std::optional<platform::EndOfRun> ended =
        captures_.size() == 1
            ? run_capture(0, host_.console())
            : run_each_file(host_, apps::REELVIEW, captures_,
                            [&](const std::string& /*name*/, platform::Console& console) {
                                return run_capture(next++, console);
                            });
    host_.flush();
    // An end with a reason is printed and leaves here, before the contact sheet is written. An end
    // with an empty reason goes on, and failed_ alone decides the status.
    if (ended && !ended->reason.empty()) {
        return fail(ended->reason, FAILED);
    }
    if (sheet_) {
        if (const std::string error = sheet_->write(); !error.empty()) {
            return fail(error, FAILED);
        }
    }
    return apps::exit_status(failed_ ? core::RunOutcome::FAILED : core::RunOutcome::DONE);
}

}  // namespace reelview
