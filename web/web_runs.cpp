#include "web/web_runs.hpp"

#include <algorithm>

#include "apps/deliverables.hpp"
#include "core/messages.hpp"
#include "core/utility_run.hpp"
#include "display/capture_pictures.hpp"
#include "display/display_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/platform.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/screen_colours.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "platform/sim/scripted_console.hpp"
#include "split/split_run.hpp"
#include "typeinfo/report_texts.hpp"

namespace web {

namespace {

using platform::sim::MemoryFiles;
using platform::sim::ScriptedConsole;
using platform::sim::SimPc;

constexpr std::string_view DRIVE_ROOT = "C:\\";

std::string page_text(std::string_view printed) {
    return platform::host::cp850_to_utf8(printed);
}

MemoryFiles disk_with(const Bytes& file) {
    MemoryFiles disk;
    disk.add_file(std::string(SOURCE_NAME), file);
    return disk;
}

// The command tail of `PROGRAM SOURCE.CAP [ARGUMENT]`.
std::string command_tail(std::string_view argument = {}) {
    std::string tail(" ");
    tail += SOURCE_NAME;
    if (!argument.empty()) {
        tail += ' ';
        tail += platform::host::utf8_to_cp850(argument);
    }
    return tail;
}

// Answers the key waits of a display run by handing the page the picture on
// the screen, as reelview's --png answers them by writing it. The pictures
// of the capture are counted on a disk of their own, so that the run's
// handles and file positions stay untouched.
class PictureTaker final : public platform::Keyboard {
  public:
    PictureTaker(const SimPc& pc, const ScriptedConsole& console, std::size_t printed,
                 const DisplayEvents& events, MemoryFiles walk_disk)
        : pc_(pc),
          console_(console),
          printed_(printed),
          events_(events),
          walk_disk_(std::move(walk_disk)),
          walk_(walk_disk_) {}

    // The run whose key waits these are, for where its record starts.
    void watch(const display::DisplayRun& run) { run_ = &run; }

    std::uint16_t read_key() override {
        pass_text();
        if (!walk_open_) {
            walk_.open(run_->state.source_name.data());
            walk_open_ = true;
        }
        const platform::sim::ScreenReading reading = pc_.screen_reading();
        const platform::sim::ScreenImage& screen = reading.image_in(screen_);
        Bytes palette;
        for (const platform::sim::Rgb8 colour : platform::sim::screen_palette(screen)) {
            palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
        }
        rows_.swap(rows_before_);
        png_rows(reading, rows_);
        const bool same = rows_ == rows_before_ && palette == palette_before_;
        const std::uint32_t start = run_->state.record_start;
        events_.picture(
            {screen, palette, rows_, same, start, walk_.number_at(start), walk_.count()});
        palette_before_ = std::move(palette);
        return platform::ENTER_KEY;
    }

    // Hands the page what was printed since the last call.
    void pass_text() {
        const std::string& output = console_.output();
        if (output.size() > printed_) {
            events_.text(page_text(std::string_view(output).substr(printed_)));
            printed_ = output.size();
        }
    }

  private:
    const SimPc& pc_;
    const ScriptedConsole& console_;
    std::size_t printed_;
    const DisplayEvents& events_;
    MemoryFiles walk_disk_;
    display::CapturePictures walk_;
    const display::DisplayRun* run_ = nullptr;
    bool walk_open_ = false;
    // The screen's pixels, and the rows of this picture and of the one
    // before, their memory reused.
    platform::sim::ScreenImage screen_;
    Bytes rows_;
    Bytes rows_before_;
    Bytes palette_before_;
};

// The keys the user gave at the page, in order. A key wait past them ends
// the run there, for the page to ask the user and run it again with the
// answer.
class PageAnswers final : public platform::Keyboard {
  public:
    explicit PageAnswers(std::string_view answers)
        : answers_(platform::host::utf8_to_cp850(answers)) {}

    std::uint16_t read_key() override {
        if (next_ == answers_.size()) {
            throw platform::EndOfRun{};
        }
        return static_cast<std::uint8_t>(answers_[next_++]);
    }

  private:
    std::string answers_;
    std::size_t next_ = 0;
};

// "C:\PICS\HOLIDA01.PIC" as "PICS/HOLIDA01.PIC".
std::string page_file_name(std::string_view disk_name) {
    std::string name(disk_name.substr(DRIVE_ROOT.size()));
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    return page_text(name);
}

}  // namespace

Report report(const Bytes& file) {
    MemoryFiles disk = disk_with(file);
    ScriptedConsole console;
    const std::string tail = command_tail();
    {
        typeinfo::TypeReportRun run(apps::IMGKIND, {disk, console, console}, tail);
        run_utility(run);
    }
    const std::string_view printed = after_opening(apps::IMGKIND, console.output());
    std::string capture_line(typeinfo::MSG_PICTURE_IS.text());
    capture_line += typeinfo::FORMAT_VISTALOOM_LIVE.text();
    return {page_text(printed), printed.substr(0, capture_line.size()) == capture_line};
}

void png_rows(const platform::sim::ScreenReading& reading, Bytes& rows) {
    const platform::sim::ScreenImage& screen = reading.outline();
    const auto width = static_cast<std::size_t>(screen.width);
    const auto height = static_cast<std::size_t>(screen.height);
    const bool packed = screen.colours.size() <= 16;
    const std::size_t stride = packed ? (width + 1) / 2 : width;
    rows.assign((stride + 1) * height, 0);
    if (!reading.whole()) {
        return;
    }
    // Each line after its filter byte, none.
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* to = rows.data() + y * (stride + 1) + 1;
        if (packed) {
            reading.packed_line(static_cast<int>(y), to);
        } else {
            std::copy_n(screen.pixels.data() + y * width, width, to);
        }
    }
}

void show(Bytes file, platform::sim::PcProfile profile, const DisplayEvents& events) {
    MemoryFiles walk_disk = disk_with(file);
    MemoryFiles disk;
    disk.add_file(std::string(SOURCE_NAME), std::move(file));
    ScriptedConsole console;
    SimPc pc(platform::sim::describe(profile), platform::sim::fitted_adapter(profile));
    pc.log().set_recording(false);
    // Every run prints its opening first; the page shows what comes after it.
    PictureTaker pictures(pc, console, opening_text(apps::REELVIEW).size(), events,
                          std::move(walk_disk));
    const std::string tail = command_tail();
    {
        display::DisplayRun run(apps::REELVIEW, {disk, console, pictures}, pc, tail);
        pictures.watch(run);
        run_utility(run);
    }
    pictures.pass_text();
}

SplitResult split(const Bytes& file, std::string_view stem, std::string_view answers) {
    MemoryFiles disk = disk_with(file);
    ScriptedConsole console;
    PageAnswers keys(answers);
    const std::string tail = command_tail(stem);
    SplitResult result;
    {
        split::SplitRun run(apps::REELSNIP, {disk, console, keys}, tail);
        result.asks = run_utility(run).has_value();
    }
    result.text = page_text(after_opening(apps::REELSNIP, console.output()));
    if (result.asks) {
        return result;
    }
    const std::string source = std::string(DRIVE_ROOT) + std::string(SOURCE_NAME);
    for (const std::string& name : disk.file_names()) {
        if (name != source) {
            result.files.push_back({page_file_name(name), *disk.file(name)});
        }
    }
    return result;
}

}  // namespace web
