#include "web/web_runs.hpp"

#include "apps/deliverables.hpp"
#include "core/messages.hpp"
#include "core/utility_run.hpp"
#include "display/display_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/screen_colours.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "platform/sim/scripted_console.hpp"
#include "split/split_run.hpp"

namespace web {

namespace {

using platform::sim::MemoryFiles;
using platform::sim::ScriptedConsole;
using platform::sim::SimPc;

constexpr std::uint16_t ENTER_KEY = 0x1C0D;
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
// the screen, as reelview's --png answers them by writing it.
class PictureTaker final : public platform::Keyboard {
  public:
    PictureTaker(const SimPc& pc, const ScriptedConsole& console, std::size_t printed,
                 const DisplayEvents& events)
        : pc_(pc), console_(console), printed_(printed), events_(events) {}

    std::uint16_t read_key() override {
        pass_text();
        events_.picture(pc_.screen());
        return ENTER_KEY;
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

std::string report(const Bytes& file) {
    MemoryFiles disk = disk_with(file);
    ScriptedConsole console;
    const std::string tail = command_tail();
    {
        TypeReportRun run(IMGKIND, {disk, console, console}, tail);
        run_utility(run);
    }
    return page_text(after_opening(IMGKIND, console.output()));
}

void show(const Bytes& file, platform::sim::PcProfile profile, const DisplayEvents& events) {
    MemoryFiles disk = disk_with(file);
    ScriptedConsole console;
    SimPc pc(platform::sim::describe(profile), platform::sim::fitted_adapter(profile));
    pc.log().set_recording(false);
    // Every run prints its opening first; the page shows what comes after it.
    PictureTaker pictures(pc, console, opening_text(REELVIEW).size(), events);
    const std::string tail = command_tail();
    {
        DisplayRun run(REELVIEW, {disk, console, pictures}, pc, tail);
        run_utility(run);
    }
    pictures.pass_text();
}

Bytes screen_rgba(const platform::sim::ScreenImage& screen) {
    const std::vector<platform::sim::Rgb8> palette = platform::sim::screen_palette(screen);
    Bytes rgba;
    rgba.reserve(screen.pixels.size() * 4);
    for (const std::uint8_t index : screen.pixels) {
        const platform::sim::Rgb8 colour =
            index < palette.size() ? palette[index] : platform::sim::Rgb8{};
        rgba.insert(rgba.end(), {colour.red, colour.green, colour.blue, 0xFF});
    }
    return rgba;
}

SplitResult split(const Bytes& file, std::string_view stem, std::string_view answers) {
    MemoryFiles disk = disk_with(file);
    ScriptedConsole console;
    PageAnswers keys(answers);
    const std::string tail = command_tail(stem);
    SplitResult result;
    {
        SplitRun run(REELSNIP, {disk, console, keys}, tail);
        result.asks = run_utility(run).has_value();
    }
    result.text = page_text(after_opening(REELSNIP, console.output()));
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
