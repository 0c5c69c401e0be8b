#include "shells/capture/ordered_work.hpp"

#include "shells/capture/frames_ahead.hpp"
#include "shells/capture/partial_files.hpp"

namespace ringzoom {

OrderedWork::OrderedWork(int threads) {
    if (threads > 1) start_threads(workers_, threads, [this] { work(); });
    threads_ = static_cast<int>(workers_.size());  // none started: each job on the caller's thread
}

OrderedWork::~OrderedWork() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    job_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void OrderedWork::work() {
    leave_signals_to_the_main_thread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Entry* next = nullptr;
        job_.wait(lock, [&] {
            if (stopping_) return true;
            for (auto& e : entries_)
                if (!e->started) {
                    next = e.get();
                    return true;
                }
            return false;
        });
        if (stopping_) return;
        next->started = true;
        lock.unlock();
        try {
            next->result = next->job();
        } catch (...) {
            next->error = std::current_exception();
        }
        next->job = nullptr;
        lock.lock();
        next->done = true;
        done_.notify_all();
    }
}

void OrderedWork::take_oldest(const Take& take, bool wait) {
    std::unique_ptr<Entry> entry;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (entries_.empty()) return;
        if (!entries_.front()->done) {
            if (!wait) return;
            done_.wait(lock, [&] { return entries_.front()->done; });
        }
        entry = std::move(entries_.front());
        entries_.pop_front();
    }
    if (entry->error) std::rethrow_exception(entry->error);
    take(entry->result);
}

void OrderedWork::submit(Job job, const Take& take) {
    if (threads_ == 0) {
        Bytes bytes = job();
        take(bytes);
        return;
    }
    for (;;) {  // room first: at most two jobs a thread in hand
        std::size_t in_hand;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            in_hand = entries_.size();
        }
        if (in_hand < static_cast<std::size_t>(2 * threads_)) break;
        take_oldest(take, true);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        auto entry = std::make_unique<Entry>();
        entry->job = std::move(job);
        entries_.push_back(std::move(entry));
    }
    job_.notify_one();
    for (;;) {  // whatever is already done, in order
        bool ready;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ready = !entries_.empty() && entries_.front()->done;
        }
        if (!ready) break;
        take_oldest(take, false);
    }
}

void OrderedWork::drain(const Take& take) {
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (entries_.empty()) return;
        }
        take_oldest(take, true);
    }
}

}  // namespace ringzoom
