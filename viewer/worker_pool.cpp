#include "viewer/worker_pool.hpp"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace viewer {

namespace {

// How long a thread that has finished a job waits awake for the next one
// before it sleeps. Waking a sleeping thread costs the one that hands the
// job on some microseconds of its own, which the display path, handing on
// a picture every few ten microseconds, cannot spare; one thread at a time
// waits awake, so at most one core is spent on it.
constexpr std::chrono::microseconds WATCH_TIME{200};

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads) : limit_(threads) {
    threads_.reserve(threads);
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    job_ready_.notify_all();
    threads_.clear();  // joins
}

void WorkerPool::run(std::function<void()> job) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        waiting_.store(jobs_.size(), std::memory_order_release);
        if (idle_ < jobs_.size() && threads_.size() < limit_) {
            threads_.emplace_back([this] { work(); });
        }
        // The watching thread takes one job without being woken.
        wake = jobs_.size() > (watching_ ? 1U : 0U);
    }
    if (wake) {
        job_ready_.notify_one();
    }
}

void WorkerPool::watch_for_job() const {
    const auto until = std::chrono::steady_clock::now() + WATCH_TIME;
    for (int looks = 1; waiting_.load(std::memory_order_acquire) == 0 && !closing_; ++looks) {
        pause_briefly();
        if (looks % 64 == 0 && std::chrono::steady_clock::now() >= until) {
            return;
        }
    }
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        if (jobs_.empty() && !closing_ && !watching_) {
            watching_ = true;
            lock.unlock();
            watch_for_job();
            lock.lock();
            watching_ = false;
        }
        // Whatever came while it watched is seen here, under the lock that
        // run() hands jobs on under: none is left without a thread.
        job_ready_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) {
            return;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        waiting_.store(jobs_.size(), std::memory_order_release);
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace viewer
