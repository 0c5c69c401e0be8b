#include "shells/capture/frames_ahead.hpp"

#include <sched.h>

#include <cstring>
#include <system_error>

#include "driver/motion.hpp"
#include "shells/capture/partial_files.hpp"

namespace ringzoom {

FramesAhead::FramesAhead(float phase, int workers) : phase_(phase) {
    const int depth = 2 * workers;
    for (int i = 0; i < depth; ++i) slots_.push_back(std::make_unique<Slot>());
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_ahead();
    }
    start_threads(threads_, workers, [this] { work(); });
}

FramesAhead::~FramesAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    job_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void FramesAhead::queue_ahead() {
    const long long depth = static_cast<long long>(slots_.size());
    for (; queued_ < taken_ + depth; ++queued_) {
        Slot& slot = *slots_[queued_ % depth];
        slot.params = next_motion(phase_);
        slot.ready = false;
        if (idle_workers_ > 0) job_.notify_one();  // one worker for one job; busy ones look again anyway
    }
}

void FramesAhead::work() {
    leave_signals_to_the_main_thread();
    const long long depth = static_cast<long long>(slots_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_workers_;
        job_.wait(lock, [this] { return stopping_ || started_ < queued_; });
        --idle_workers_;
        if (stopping_) return;
        Slot& slot = *slots_[started_++ % depth];
        lock.unlock();
        compute_stages(slot.params, slot.rings, slot.rotozoomed);
        lock.lock();
        slot.ready = true;
        if (consumer_waiting_) done_.notify_one();
    }
}

StageSource::Stages FramesAhead::stages(const MotionParams& m) {
    if (threads_.empty()) {  // none could be started: the caller's own thread
        compute_stages(m, unforeseen_rings_, unforeseen_rotozoomed_);
        return {unforeseen_rings_, unforeseen_rotozoomed_};
    }
    const long long depth = static_cast<long long>(slots_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    if (holding_) {  // the previous frame's images are done with
        ++taken_;
        queue_ahead();
    }
    holding_ = true;
    Slot& slot = *slots_[taken_ % depth];
    if (!slot.ready) {
        consumer_waiting_ = true;
        done_.wait(lock, [&] { return slot.ready; });
        consumer_waiting_ = false;
    }
    lock.unlock();
    if (std::memcmp(&slot.params, &m, sizeof m) != 0) {
        // Not the frame foreseen (never expected): computed here, still exact.
        compute_stages(m, unforeseen_rings_, unforeseen_rotozoomed_);
        return {unforeseen_rings_, unforeseen_rotozoomed_};
    }
    return {slot.rings, slot.rotozoomed};
}

void start_threads(std::vector<std::thread>& threads, int count, const std::function<void()>& body) {
    try {
        while (static_cast<int>(threads.size()) < count) threads.emplace_back(body);
    } catch (const std::system_error&) {
        // Out of threads or of memory for their stacks: the ones started do
        // the work, or none and the caller's thread does.
    }
}

int available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace ringzoom
