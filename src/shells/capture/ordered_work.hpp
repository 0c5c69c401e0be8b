// Jobs that make bytes (an image compressed, a frame converted), run on the
// capture tool's worker pool, their results handed back one by one in the
// order the jobs were given, so what is written is the same for any thread
// count. At most two jobs a worker are in hand; with one thread or none (or
// none the system would start), each job runs at once on the caller's
// thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "shells/capture/worker_pool.hpp"

namespace ringzoom {

class OrderedWork {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Job = std::function<Bytes()>;
    using Take = std::function<void(Bytes&)>;

    // The shared pool of `threads` workers (threads > 1), else none.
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
        bool done = false;
    };
    // What the queued jobs use: it lives as long as any of them.
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool stopping = false;
        int running = 0;
    };
    void take_oldest(const Take& take, bool wait);

    std::shared_ptr<WorkerPool> pool_;  // null: jobs run on the caller's thread
    int in_hand_limit_ = 0;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::deque<std::shared_ptr<Entry>> entries_;  // given, not yet handed back, in order
};

}  // namespace ringzoom
