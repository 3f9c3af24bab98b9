// A few threads that take jobs in the order they come; the display path
// hands them the compressing of finished screens.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace viewer {

class WorkerPool {
  public:
    // Threads start as jobs wait for one, up to `threads`: a run of one
    // picture starts one.
    explicit WorkerPool(unsigned threads);
    // Lets the jobs given so far finish.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void run(std::function<void()> job);

  private:
    void work();
    // Looks, awake, for a short while for a job to come or the pool to
    // close.
    void watch_for_job() const;

    std::mutex mutex_;
    std::condition_variable job_ready_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<std::size_t> waiting_{0};  // the size of `jobs_`, read without the lock
    std::atomic<bool> closing_{false};     // written under the lock
    std::size_t idle_ = 0;                 // threads waiting for a job, the watching one among them
    bool watching_ = false;                // a thread waits awake for the next job
    unsigned limit_;
    std::vector<std::jthread> threads_;
};

}  // namespace viewer
