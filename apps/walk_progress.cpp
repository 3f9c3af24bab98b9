/*
 * Counts the files of a walk and rewrites the total on standard error, at most once per interval.
 * The count goes on even while output is off.
 */
#include "apps/walk_progress.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr auto FIRST_AFTER = std::chrono::seconds(1);
constexpr auto EVERY = std::chrono::milliseconds(250);

void put_error(const std::string& text) {
    // Progress is a courtesy: a failed write changes nothing of the report.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

WalkProgress::WalkProgress(bool wanted)
    : active_(wanted && ::isatty(STDERR_FILENO) == 1), next_update_(Clock::now() + FIRST_AFTER) {}

WalkProgress::~WalkProgress() {
    if (shown_) {
        // Returns to the start of the line and erases it, needed only if something was drawn.
        put_error("\r\033[K");
    }
}

void WalkProgress::count_file() {
    ++files_;
    if (!active_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now < next_update_) {
        return;
    }
    // Counted from now and not from the missed time, so a long pause is not followed by a burst of
    // updates.
    next_update_ = now + EVERY;
    shown_ = true;
    put_error("\rimgkind: " + std::to_string(files_) + " files\033[K");
}
