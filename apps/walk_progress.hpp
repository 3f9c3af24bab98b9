// The progress line of a long walk: "imgkind: 12345 files" on standard
// error, written over itself, only when standard error is a terminal and
// only once the walk has taken more than a second; cleared at the end.
#pragma once

#include <chrono>
#include <cstdint>

class WalkProgress {
  public:
    // `wanted` false keeps it silent (-q).
    explicit WalkProgress(bool wanted);
    ~WalkProgress();
    WalkProgress(const WalkProgress&) = delete;
    WalkProgress& operator=(const WalkProgress&) = delete;

    // One more file reported.
    void count_file();

  private:
    using Clock = std::chrono::steady_clock;

    bool active_;
    bool shown_ = false;
    std::uint64_t files_ = 0;
    Clock::time_point next_update_;
};
