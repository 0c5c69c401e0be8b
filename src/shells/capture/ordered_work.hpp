// Jobs that make bytes (an image compressed, a frame converted), run on
// worker threads, their results handed back one by one in the order the
// jobs were given, so what is written is the same for any thread count.
// At most two jobs a thread are in hand; with one thread or none (or none
// the system would start), each job runs at once on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ringzoom {

class OrderedWork {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Job = std::function<Bytes()>;
    using Take = std::function<void(Bytes&)>;

    explicit OrderedWork(int threads);
    ~OrderedWork();  // waits for the jobs under way; drops their results
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Queues `job`; hands the results that are due to `take`, in order (a
    // job's exception is rethrown here, in its place in the order).
    void submit(Job job, const Take& take);
    // Waits for every job and hands back all the results left.
    void drain(const Take& take);

private:
    struct Entry {
        Job job;
        Bytes result;
        std::exception_ptr error;
        bool started = false, done = false;
    };
    void work();
    void take_oldest(const Take& take, bool wait);  // with no lock held

    int threads_ = 0;
    std::deque<std::unique_ptr<Entry>> entries_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable job_, done_;
    std::vector<std::thread> workers_;
};

}  // namespace ringzoom
