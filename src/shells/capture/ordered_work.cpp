/*
 * Runs jobs on a shared pool and hands their results back in the order of submission. submit()
 * puts an entry in entries_ and in the pool; a worker fills it and sets done under the shared
 * mutex, and take_oldest() takes only from the front. entries_ has no lock, so submit() and
 * drain() belong to one thread, which is also where `take` runs.
 */
#include "shells/capture/ordered_work.hpp"

namespace ringzoom {

OrderedWork::OrderedWork(int threads) {
    if (threads <= 1) return;
    pool_ = shared_workers(threads);
    if (pool_->threads() == 0) pool_.reset();  // none started: each job on the caller's thread
    else in_hand_limit_ = 4 * pool_->threads();
}

OrderedWork::~OrderedWork() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    shared_->done.wait(lock, [this] { return shared_->running == 0; });
}

void OrderedWork::take_oldest(const Take& take, bool wait) {
    if (entries_.empty()) return;
    std::shared_ptr<Entry> entry = entries_.front();
    const auto is_done = [&] {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        return entry->done;
    };
    if (!is_done()) {
        if (!wait) return;
        // Rather than wait, the caller's thread does a queued job itself
        // (this one, or one after it); it waits only when all are under way.
        while (!is_done() && pool_->run_one()) {}
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->done.wait(lock, [&] { return entry->done; });
    }
    // Removed before the rethrow, so a failed job is reported once and a later call goes on with
    // the one after it.
    entries_.pop_front();
    if (entry->error) std::rethrow_exception(entry->error);
    take(entry->result);
}

void OrderedWork::submit(Job job, const Take& take) {
    if (!pool_) {
        Bytes bytes = job();
        take(bytes);
        return;
    }
    while (static_cast<int>(entries_.size()) >= in_hand_limit_) take_oldest(take, true);  // room first
    auto entry = std::make_shared<Entry>();
    entry->job = std::move(job);
    entries_.push_back(entry);
    pool_->run([shared = shared_, entry] {
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            // A job that starts after the destructor has begun ends here without running, so only
            // those already counted in running are waited for.
            if (shared->stopping) return;
            ++shared->running;
        }
        try {
            entry->result = entry->job();
        } catch (...) {
            entry->error = std::current_exception();
        }
        // Frees what the job captured before done is set, so none of it outlives the wait in the
        // destructor.
        entry->job = nullptr;
        const std::lock_guard<std::mutex> lock(shared->mutex);
        entry->done = true;
        --shared->running;
        shared->done.notify_all();
    });
    for (;;) {  // whatever is already done, in order
        bool ready;
        {
            const std::lock_guard<std::mutex> lock(shared_->mutex);
            ready = !entries_.empty() && entries_.front()->done;
        }
        if (!ready) break;
        take_oldest(take, false);
    }
}

void OrderedWork::drain(const Take& take) {
    while (!entries_.empty()) take_oldest(take, true);
}

}  // namespace ringzoom
