// What a program leaves behind when a signal ends it (Ctrl-C, SIGTERM, a
// terminal that goes away, SIGQUIT, SIGALRM, SIGUSR1, a CPU-time limit and
// every other signal from outside whose default action ends the program):
// no file it was still writing, since a file cut short must not look whole,
// and a terminal with its own settings.
// The handlers go in at the first use; a signal the program was started to
// ignore stays ignored.
#pragma once

#include <csignal>
#include <string>

namespace platform::host {

// While it lives, the file at `path` is removed if an ending signal stops
// the program. Several may live at once, in any thread.
class RemovedIfInterrupted {
  public:
    explicit RemovedIfInterrupted(const std::string& path);
    ~RemovedIfInterrupted();
    RemovedIfInterrupted(const RemovedIfInterrupted&) = delete;
    RemovedIfInterrupted& operator=(const RemovedIfInterrupted&) = delete;

  private:
    int slot_;  // -1: all places taken, or a path too long to keep
};

// While it lives, the ending signals of this thread wait, so that a file and
// the note to remove it come into being together: one that arrives between
// the two is taken once both are there.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t previous_{};
};

// While it lives, this thread makes a file that a RemovedIfInterrupted made
// before notes: a handler that an ending signal starts in another thread
// waits until it is made, so as to remove it. Its ending signals wait
// meanwhile; once a handler has begun, too_late() tells to make nothing.
class FileBeingMade {
  public:
    FileBeingMade();
    ~FileBeingMade();
    FileBeingMade(const FileBeingMade&) = delete;
    FileBeingMade& operator=(const FileBeingMade&) = delete;

    [[nodiscard]] bool too_late() const { return too_late_; }

  private:
    EndingSignalsHeld held_;
    bool too_late_ = false;
};

// `restore` runs in the handler of an ending signal, after the files are
// removed and before the program ends, after those given before it (each
// is kept once, four at most); it must be async-signal-safe.
void restore_at_ending_signal(void (*restore)());

}  // namespace platform::host
