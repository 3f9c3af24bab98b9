#include "vistaloom/picture_file.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "apps/deliverables.hpp"
#include "core/messages.hpp"
#include "display/display_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/platform.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace vistaloom {

namespace {

constexpr std::string_view SOURCE_NAME = "SOURCE.CAP";
constexpr std::string_view COMMAND_TAIL = " SOURCE.CAP";
// Records one run keeps at first, and at most: screens of 640x480 take
// 300 KiB each.
constexpr std::size_t FIRST_KEPT = 4;
constexpr std::size_t MOST_KEPT = 128;

// A printed message as one text: CR LF and LF CR as LF, no blank line at
// the end, code page 850 as UTF-8.
std::string message_text(std::string_view printed) {
    std::string text;
    for (const char c : printed) {
        if (c != '\r') {
            text += c;
        }
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return platform::host::cp850_to_utf8(text);
}

// The console and keyboard of a library run: what the run prints after its
// opening goes to the record it is on, and every key wait hands over the
// screen of the record it shows, until the last record asked for.
class RecordWatch final : public platform::Console, public platform::Keyboard {
  public:
    RecordWatch(const platform::sim::SimPc& pc, display::CapturePictures& walk, std::size_t first,
                std::size_t last)
        : pc_(pc),
          walk_(walk),
          first_(first),
          last_(last),
          opening_(opening_text(apps::REELVIEW).size()) {}

    void watch(const display::DisplayRun& run) { run_ = &run; }

    void put_char(std::uint8_t byte) override {
        if (printed_++ >= opening_) {
            printed_at_[run_->state.record_start] += static_cast<char>(byte);
        }
    }
    void sound_beep(std::uint16_t /*timer_divisor*/, std::uint16_t /*wait_loops*/) override {}

    std::uint16_t read_key() override {
        const std::uint32_t start = run_->state.record_start;
        const int number = walk_.number_at(start);
        const auto index = static_cast<std::size_t>(number - 1);
        if (number > 0 && index >= first_) {
            screens_.emplace(index, RecordOutcome{pc_.screen(), start, {}});
        }
        if (number > 0 && index >= last_) {
            throw platform::EndOfRun{};
        }
        return platform::ENTER_KEY;
    }

    // The records `first_` to `last_` as the run left them.
    std::vector<RecordOutcome> outcomes() {
        std::vector<RecordOutcome> kept(last_ - first_ + 1);
        for (const auto& [start, printed] : printed_at_) {
            const int number = walk_.number_at(start);
            const auto index = static_cast<std::size_t>(number - 1);
            if (number > 0 && index >= first_ && index <= last_) {
                kept[index - first_] = {std::nullopt, start, message_text(printed)};
            }
        }
        for (auto& [index, outcome] : screens_) {
            kept[index - first_] = std::move(outcome);
        }
        for (RecordOutcome& outcome : kept) {
            if (!outcome.screen && outcome.message.empty()) {
                outcome.message = "The display path ended before this picture.";
            }
        }
        return kept;
    }

    // All the run printed after its opening.
    [[nodiscard]] std::string printed() const {
        std::string text;
        for (const auto& [start, printed] : printed_at_) {
            text += printed;
        }
        return message_text(text);
    }

  private:
    const platform::sim::SimPc& pc_;
    display::CapturePictures& walk_;
    std::size_t first_;
    std::size_t last_;
    std::size_t opening_;
    const display::DisplayRun* run_ = nullptr;
    std::size_t printed_ = 0;
    std::map<std::uint32_t, std::string> printed_at_;
    std::map<std::size_t, RecordOutcome> screens_;
};

// One run of the display path over `disk`, as `REELVIEW SOURCE.CAP` on
// `profile`, watched by `watch`.
void run_display(platform::sim::MemoryFiles& disk, platform::sim::PcProfile profile,
                 display::CapturePictures& walk, std::size_t first, std::size_t last,
                 const std::function<void(RecordWatch&)>& done) {
    platform::sim::SimPc pc(platform::sim::describe(profile),
                            platform::sim::fitted_adapter(profile));
    pc.log().set_recording(false);
    RecordWatch watch(pc, walk, first, last);
    {
        display::DisplayRun run(apps::REELVIEW, {disk, watch, watch}, pc, COMMAND_TAIL);
        watch.watch(run);
        run_utility(run);
    }
    done(watch);
}

}  // namespace

PictureFile::PictureFile(std::vector<std::uint8_t> bytes) : walk_(disk_) {
    disk_.set_recording(false);
    disk_.add_file(std::string(SOURCE_NAME), std::move(bytes));
    walk_.open(SOURCE_NAME.data());
    count_ = static_cast<std::size_t>(walk_.count());
    if (count_ == 0) {
        std::string message;
        run_display(disk_, platform::sim::PcProfile::ATI, walk_, 0, 0,
                    [&](RecordWatch& watch) { message = watch.printed(); });
        throw NotAPicture{message};
    }
}

const RecordOutcome& PictureFile::record(std::size_t index, platform::sim::PcProfile profile) {
    const bool kept = kept_profile_ == profile && index >= kept_first_;
    if (!kept || index >= kept_first_ + kept_.size()) {
        const bool going_on = kept_profile_ == profile && index == kept_first_ + kept_.size();
        const std::size_t amount = going_on ? std::min(kept_.size() * 2, MOST_KEPT) : FIRST_KEPT;
        run_from_start(index, std::min(index + amount, count_) - 1, profile);
    }
    return kept_[index - kept_first_];
}

void PictureFile::run_from_start(std::size_t first, std::size_t last,
                                 platform::sim::PcProfile profile) {
    kept_profile_.reset();
    kept_.clear();
    run_display(disk_, profile, walk_, first, last,
                [&](RecordWatch& watch) { kept_ = watch.outcomes(); });
    kept_first_ = first;
    kept_profile_ = profile;
}

}  // namespace vistaloom
