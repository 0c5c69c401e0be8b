// The capture tool's worker threads: one pool for everything that runs on
// them, the frames computed ahead (frames_ahead.hpp) and the images and
// frames encoded (ordered_work.hpp), so a run has the threads -j asks for,
// not a set of them for each. Tasks are taken in the order they were given,
// the loop's own (the frames it will need next) before the encoders': the
// loop feeds the encoders, so work queued behind theirs would starve both.
//
// A client whose tasks may still be queued when it goes keeps what they use
// in a shared_ptr the tasks hold, and a flag that tells them to do nothing.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ringzoom {

class WorkerPool {
public:
    // `threads` workers, or as many as the system will start (perhaps none).
    explicit WorkerPool(int threads);
    // Waits for the tasks under way; those still queued are dropped.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()); }
    enum class Priority { encoding, loop };
    // Queues `task` for a worker; with none, runs it here and now.
    void run(std::function<void()> task, Priority priority = Priority::encoding);
    // Runs the oldest queued task on the caller's thread, which would
    // otherwise wait for the workers; false when none is queued.
    bool run_one();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_, loop_tasks_;
    bool take(std::function<void()>& task);  // the next, under the lock
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The pool for a run of `jobs` threads (-j): jobs - 1 workers beside the
// caller's own thread, the same pool for every part of the run that asks
// while one of that size is alive.
std::shared_ptr<WorkerPool> shared_workers(int jobs);

// Starts up to `count` threads running `body` into `threads`: as many as
// the system gives (perhaps none), never an exception for the rest.
void start_threads(std::vector<std::thread>& threads, int count, const std::function<void()>& body);

// How many threads the system will start at once now, up to `wanted`
// (started, all alive together, then ended): for a library that fails as a
// whole when one of its threads does not start.
int threads_that_start(int wanted);

}  // namespace ringzoom
