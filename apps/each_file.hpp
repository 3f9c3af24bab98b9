// One program over several files, as if the DOS program had been started
// once for each: the banner and notice once, then for each file a line with
// its name and what that file's own run prints after its notice.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/host_main.hpp"
#include "core/deliverable.hpp"
#include "platform/platform.hpp"

namespace apps {

// Passes a run's console output on without the opening (banner and notice)
// that every run starts with.
class AfterOpening final : public platform::Console {
  public:
    AfterOpening(platform::Console& console, const std::string& opening)
        : console_(console), opening_bytes_(opening.size()) {}

    void put_char(std::uint8_t byte) override;
    void sound_beep(std::uint16_t timer_divisor, std::uint16_t wait_loops) override {
        console_.sound_beep(timer_divisor, wait_loops);
    }

  private:
    platform::Console& console_;
    std::size_t opening_bytes_;
    std::size_t passed_over_ = 0;
};

// The run of one file: made with `console` and the command tail of `name`
// alone, and run to its end. Gives the EndOfRun its key wait threw, if any.
using FileRun = std::function<std::optional<platform::EndOfRun>(const std::string& name,
                                                                platform::Console& console)>;

// Runs each file in turn on the host's console; the first EndOfRun ends the
// whole run and is given back.
std::optional<platform::EndOfRun> run_each_file(HostMachine& host,
                                                const core::Deliverable& deliverable,
                                                const std::vector<std::string>& names,
                                                const FileRun& run_file);

// run_each_file with a run per file, in the run type of the mode, that
// reads no keys but the terminal's; the exit status, 1 when the run of any
// file failed.
template <class Run>
int run_each_on_host(
    const core::DeliverableOf<Run>& deliverable, const std::vector<std::string>& names,
    platform::host::Dash dash,
    platform::host::ConsoleFlushing flushing = platform::host::ConsoleFlushing::EACH_LINE) {
    HostMachine host(dash, flushing);
    bool failed = false;
    run_each_file(host, deliverable, names,
                  [&](const std::string& name, platform::Console& console) {
                      const std::string tail = host.command_tail(deliverable, {name});
                      Run run(deliverable, host.platform(console, host.keyboard()), tail);
                      std::optional<platform::EndOfRun> ended = run_utility(run);
                      failed = failed || run.outcome != core::RunOutcome::DONE;
                      return ended;
                  });
    host.flush();
    return exit_status(failed ? core::RunOutcome::FAILED : core::RunOutcome::DONE);
}

}  // namespace apps
