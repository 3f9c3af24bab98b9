#include "platform/host/ending_signals.hpp"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

namespace platform::host {

namespace {

constexpr std::array<int, 4> ENDING_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// One file that an ending signal removes. The path is written before the
// place is armed and the place disarmed before it is given up, so the
// handler only ever reads a whole path.
struct FilePlace {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    std::array<char, PATH_MAX> path{};
};

// A signal handler reaches no object of the run, so what it acts on lives
// here: the one process-wide state of the clean-up.
struct EndingState {
    std::array<FilePlace, 32> files;
    std::array<std::atomic<void (*)()>, 4> restore{};
    // Set once a handler has begun; files being made meanwhile are counted.
    std::atomic<bool> ending{false};
    std::atomic<int> making{0};
    std::once_flag installed;
};
EndingState ending;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the places");

void on_ending_signal(int signal_number) {
    // A file another thread is making now is there before the places are
    // read; none is made after.
    ending.ending.store(true);
    while (ending.making.load() != 0) {
    }
    for (const FilePlace& place : ending.files) {
        if (place.armed.load()) {
            ::unlink(place.path.data());
        }
    }
    for (const std::atomic<void (*)()>& place : ending.restore) {
        if (void (*restore)() = place.load()) {
            restore();
        }
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void install_handlers() {
    std::call_once(ending.installed, [] {
        for (const int signal_number : ENDING_SIGNALS) {
            struct sigaction current {};
            ::sigaction(signal_number, nullptr, &current);
            if (current.sa_handler == SIG_IGN) {
                continue;  // started under nohup or in the background
            }
            struct sigaction handler {};
            handler.sa_handler = on_ending_signal;
            handler.sa_flags = SA_RESTART;
            sigemptyset(&handler.sa_mask);
            for (const int other : ENDING_SIGNALS) {
                sigaddset(&handler.sa_mask, other);
            }
            ::sigaction(signal_number, &handler, nullptr);
        }
    });
}

}  // namespace

RemovedIfInterrupted::RemovedIfInterrupted(const std::string& path) : slot_(-1) {
    install_handlers();
    if (path.size() >= PATH_MAX) {
        return;
    }
    for (std::size_t index = 0; index < ending.files.size(); ++index) {
        FilePlace& place = ending.files[index];
        bool expected = false;
        if (place.taken.compare_exchange_strong(expected, true)) {
            std::memcpy(place.path.data(), path.c_str(), path.size() + 1);
            place.armed.store(true);
            slot_ = static_cast<int>(index);
            return;
        }
    }
}

RemovedIfInterrupted::~RemovedIfInterrupted() {
    if (slot_ >= 0) {
        FilePlace& place = ending.files[static_cast<std::size_t>(slot_)];
        place.armed.store(false);
        place.taken.store(false);
    }
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending_set;
    sigemptyset(&ending_set);
    for (const int signal_number : ENDING_SIGNALS) {
        sigaddset(&ending_set, signal_number);
    }
    ::pthread_sigmask(SIG_BLOCK, &ending_set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

FileBeingMade::FileBeingMade() {
    ending.making.fetch_add(1);
    too_late_ = ending.ending.load();
}

FileBeingMade::~FileBeingMade() {
    ending.making.fetch_sub(1);
}

void restore_at_ending_signal(void (*restore)()) {
    install_handlers();
    for (std::atomic<void (*)()>& place : ending.restore) {
        void (*expected)() = nullptr;
        if (place.compare_exchange_strong(expected, restore) || expected == restore) {
            return;
        }
    }
}

}  // namespace platform::host
