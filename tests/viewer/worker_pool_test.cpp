#include "viewer/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using std::chrono::microseconds;

struct Handing {
    const char* what;
    unsigned threads;
    int jobs;
    microseconds gap;   // between two jobs handed on
    microseconds work;  // of each job
};

// Jobs handed on faster than the threads take them, at about the pace they
// take them, and so slowly that each waiting thread has gone to sleep: every
// job runs once, and the pool ends when asked, whatever the pace.
TEST(WorkerPool, EveryJobRunsOnceWhateverThePace) {
    const Handing cases[] = {
        {"a burst on one thread", 1, 200, microseconds{0}, microseconds{0}},
        {"a burst on many", 8, 2000, microseconds{0}, microseconds{20}},
        {"at the threads' pace", 4, 300, microseconds{50}, microseconds{150}},
        {"each long after the one before", 3, 20, microseconds{1000}, microseconds{10}},
        {"jobs longer than the gaps", 2, 50, microseconds{100}, microseconds{400}},
    };
    for (const Handing& handing : cases) {
        SCOPED_TRACE(handing.what);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(handing.jobs));
        {
            viewer::WorkerPool pool(handing.threads);
            for (int k = 0; k < handing.jobs; ++k) {
                pool.run([&runs, k, work = handing.work] {
                    std::this_thread::sleep_for(work);
                    ++runs[static_cast<std::size_t>(k)];
                });
                std::this_thread::sleep_for(handing.gap);
            }
        }
        for (int k = 0; k < handing.jobs; ++k) {
            EXPECT_EQ(runs[static_cast<std::size_t>(k)], 1) << "job " << k;
        }
    }
}

// A job handed on while every thread sleeps, or while one waits awake, is
// taken without another job coming or the pool ending.
TEST(WorkerPool, EachJobIsTakenWithoutWaitingForTheNext) {
    for (const microseconds gap : {microseconds{0}, microseconds{100}, microseconds{2000}}) {
        SCOPED_TRACE(gap.count());
        viewer::WorkerPool pool(3);
        std::mutex mutex;
        std::condition_variable ran;
        int done = 0;
        for (int k = 1; k <= 50; ++k) {
            pool.run([&] {
                const std::lock_guard lock(mutex);
                ++done;
                ran.notify_all();
            });
            std::unique_lock lock(mutex);
            ASSERT_TRUE(ran.wait_for(lock, std::chrono::seconds{10}, [&] { return done == k; }))
                << "job " << k << " was not taken";
            lock.unlock();
            std::this_thread::sleep_for(gap);
        }
    }
}

TEST(WorkerPool, OneThreadTakesTheJobsInTheOrderTheyCome) {
    std::mutex mutex;
    std::vector<int> order;
    {
        viewer::WorkerPool pool(1);
        for (int k = 0; k < 100; ++k) {
            pool.run([&, k] {
                const std::lock_guard lock(mutex);
                order.push_back(k);
            });
            if (k % 10 == 0) {
                std::this_thread::sleep_for(microseconds{300});
            }
        }
    }
    std::vector<int> expected(100);
    for (int k = 0; k < 100; ++k) {
        expected[static_cast<std::size_t>(k)] = k;
    }
    EXPECT_EQ(order, expected);
}

}  // namespace
