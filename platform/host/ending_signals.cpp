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

// Every signal from outside the program whose default action ends it: the
// user's (Ctrl-C, Ctrl-\\, a closed terminal), kill's, timers' and limits',
// and the real-time signals. SIGPIPE and SIGXFSZ are ignored instead, so a
// failed write is reported as one; the signals of a fault in the program
// itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP) keep
// their default action, since nothing it holds can be trusted then.
constexpr std::array FIXED_ENDING_SIGNALS{SIGHUP,  SIGINT,  SIGQUIT,  SIGTERM,   SIGALRM,
                                          SIGUSR1, SIGUSR2, SIGPROF,  SIGVTALRM, SIGXCPU,
                                          SIGIO,   SIGPWR,  SIGSTKFLT};

// The set of them all; the real-time signals are known only at run time.
sigset_t ending_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : FIXED_ENDING_SIGNALS) {
        sigaddset(&set, signal_number);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        sigaddset(&set, signal_number);
    }
    return set;
}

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
        const sigset_t ending_set = ending_signal_set();
        for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
            if (sigismember(&ending_set, signal_number) != 1) {
                continue;
            }
            struct sigaction current {};
            ::sigaction(signal_number, nullptr, &current);
            if (current.sa_handler == SIG_IGN) {
                continue;  // started under nohup or in the background
            }
            struct sigaction handler {};
            handler.sa_handler = on_ending_signal;
            handler.sa_flags = SA_RESTART;
            handler.sa_mask = ending_set;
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
    const sigset_t ending_set = ending_signal_set();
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
