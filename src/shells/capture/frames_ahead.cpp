#include "shells/capture/frames_ahead.hpp"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "driver/motion.hpp"

namespace ringzoom {

FramesAhead::FramesAhead(float phase, long long frames, std::shared_ptr<WorkerPool> pool)
    : shared_(std::make_shared<Shared>()), pool_(std::move(pool)), phase_(phase), frames_(frames) {
    if (pool_->threads() == 0) return;  // none could be started: the caller's own thread
    // Two batches a worker in hand, half a megabyte each: no more than
    // MAX_BATCHES, and as many as memory gives (fewer than two: none, and
    // the loop computes its frames itself).
    const long long wanted = (frames + BATCH - 1) / BATCH;
    const int depth = static_cast<int>(std::min<long long>({MAX_BATCHES, pool_->threads() + 2, wanted}));
    try {
        for (int i = 0; i < depth; ++i) shared_->batches.push_back(std::make_unique<Batch>());
    } catch (const std::bad_alloc&) {
        if (shared_->batches.size() < 2) shared_->batches.clear();
    }
    // The batches are queued at the first frame asked for: after the
    // driver's start-up has had its blocks, which no worker's memory (its
    // allocator's own reserve, a few dozen megabytes of address space a
    // thread) may take first.
}

FramesAhead::~FramesAhead() {
    // Tasks still queued find the flag and do nothing; those under way
    // are waited for (they write into the batches).
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    shared_->done.wait(lock, [this] { return shared_->computing == 0; });
}

void FramesAhead::queue(std::size_t index) {
    if (queued_ >= frames_) return;  // all the loop will take are in hand
    queued_ += BATCH;
    Batch& batch = *shared_->batches[index];
    for (MotionParams& m : batch.params) m = next_motion(phase_);
    batch.ready.store(false, std::memory_order_relaxed);
    pool_->run([shared = shared_, &batch] {
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->stopping) return;
            ++shared->computing;
        }
        for (int i = 0; i < BATCH; ++i) compute_stages(batch.params[i], batch.rings[i], batch.rotozoomed[i]);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        batch.ready.store(true, std::memory_order_release);
        --shared->computing;
        if (shared->waiting || shared->stopping) shared->done.notify_all();
    }, WorkerPool::Priority::loop);
}

StageSource::Stages FramesAhead::stages(const MotionParams& m) {
    if (shared_->batches.empty()) {
        compute_stages(m, unforeseen_rings_, unforeseen_rotozoomed_);
        return {unforeseen_rings_, unforeseen_rotozoomed_};
    }
    const std::size_t depth = shared_->batches.size();
    if (taken_ == 0)
        for (std::size_t i = 0; i < depth; ++i) queue(i);
    const long long frame = taken_++;
    if (frame >= queued_) {
        // Past the frames computed ahead (never expected: the loop takes
        // no more than it was said): its own.
        compute_stages(m, unforeseen_rings_, unforeseen_rotozoomed_);
        return {unforeseen_rings_, unforeseen_rotozoomed_};
    }
    const std::size_t index = static_cast<std::size_t>(frame / BATCH) % depth;
    const int slot = static_cast<int>(frame % BATCH);
    // The loop is done with the batch before this one: it is queued again,
    // with the frames after those already in hand.
    if (slot == 0 && frame > 0) queue((index + depth - 1) % depth);
    Batch& batch = *shared_->batches[index];
    // Not ready: the loop computes what is queued rather than wait, and
    // waits only when every batch is under way on a worker.
    while (!batch.ready.load(std::memory_order_acquire)) {
        if (pool_->run_one()) continue;
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->waiting = true;
        shared_->done.wait(lock, [&] { return batch.ready.load(std::memory_order_acquire); });
        shared_->waiting = false;
    }
    if (std::memcmp(&batch.params[slot], &m, sizeof m) != 0) {
        // Not the frame foreseen (never expected): computed here, still exact.
        compute_stages(m, unforeseen_rings_, unforeseen_rotozoomed_);
        return {unforeseen_rings_, unforeseen_rotozoomed_};
    }
    return {batch.rings[slot], batch.rotozoomed[slot]};
}

int available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace ringzoom
