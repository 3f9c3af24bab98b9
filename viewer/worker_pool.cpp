#include "viewer/worker_pool.hpp"

namespace viewer {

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
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ < jobs_.size() && threads_.size() < limit_) {
            threads_.emplace_back([this] { work(); });
        }
    }
    job_ready_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            job_ready_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace viewer
