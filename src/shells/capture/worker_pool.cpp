/*
 * Runs tasks on a set of threads fed from two queues under one mutex. run() queues a task and
 * wakes a worker; work() on the workers and run_one() on a caller's thread both draw through
 * take(), then run the task with the mutex released. The destructor drops what is queued and joins
 * the workers.
 */
#include "shells/capture/worker_pool.hpp"

#include <system_error>

#include "shells/capture/partial_files.hpp"

namespace ringzoom {

void start_threads(std::vector<std::thread>& threads, int count, const std::function<void()>& body) {
    try {
        while (static_cast<int>(threads.size()) < count) threads.emplace_back(body);
    } catch (const std::system_error&) {
        // Out of threads or of memory for their stacks: the ones started do
        // the work, or none and the caller's thread does.
    }
}

int threads_that_start(int wanted) {
    std::mutex mutex;
    std::condition_variable all_started;
    bool go = false;
    std::vector<std::thread> threads;
    // Each thread waits for go, so none can end and free its place while others are still being
    // started, which would make the count too high.
    start_threads(threads, wanted, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        all_started.wait(lock, [&] { return go; });
    });
    {
        const std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    all_started.notify_all();
    for (std::thread& t : threads) t.join();
    return static_cast<int>(threads.size());
}

// Workers may run before this returns; workers_ is declared last, so the mutex and queues they use
// already exist.
WorkerPool::WorkerPool(int threads) { start_threads(workers_, threads, [this] { work(); }); }

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        tasks_.clear();
        loop_tasks_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void WorkerPool::run(std::function<void()> task, Priority priority) {
    if (workers_.empty()) {
        task();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        (priority == Priority::loop ? loop_tasks_ : tasks_).push_back(std::move(task));
    }
    wake_.notify_one();
}

bool WorkerPool::take(std::function<void()>& task) {
    std::deque<std::function<void()>>& from = loop_tasks_.empty() ? tasks_ : loop_tasks_;
    if (stopping_ || from.empty()) return false;
    task = std::move(from.front());
    from.pop_front();
    return true;
}

bool WorkerPool::run_one() {
    std::function<void()> task;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!take(task)) return false;
    }
    task();
    return true;
}

void WorkerPool::work() {
    leave_signals_to_the_main_thread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        std::function<void()> task;
        // The test itself takes the task, so a worker woken after run_one() emptied the queue
        // sleeps again.
        wake_.wait(lock, [&] { return stopping_ || take(task); });
        if (stopping_) return;
        lock.unlock();
        // An exception that leaves a task here ends the program.
        task();
        lock.lock();
    }
}

std::shared_ptr<WorkerPool> shared_workers(int jobs) {
    static std::mutex mutex;
    // Weak, so the pool ends with its last user. Asking for another size replaces the pool
    // remembered here; holders of the old one keep it.
    static std::weak_ptr<WorkerPool> alive;
    static int alive_jobs = 0;
    const std::lock_guard<std::mutex> lock(mutex);
    if (auto pool = alive.lock(); pool && alive_jobs == jobs) return pool;
    // The caller's thread, which blends, encodes in order and writes, is
    // one of the jobs: one more worker would only take a core from it.
    auto pool = std::make_shared<WorkerPool>(jobs - 1);
    alive = pool;
    alive_jobs = jobs;
    return pool;
}

}  // namespace ringzoom
