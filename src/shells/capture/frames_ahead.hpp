// The ring field and rotozoomer of the frames to come, computed on worker
// threads while the demo's loop blends and the encoder writes: they depend
// only on each frame's MotionParams, which follow from the phase, so the
// next frames' params are known in advance. Workers take them in batches of
// a few frames (one wake a batch, not a frame), two batches a worker in
// hand; the loop takes the frames in order, and the bytes are those it
// would have computed itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "driver/demo.hpp"
#include "shells/capture/worker_pool.hpp"

namespace ringzoom {

class FramesAhead final : public StageSource {
public:
    static constexpr int BATCH = 4;  // frames a worker computes at a time
    static constexpr int MAX_BATCHES = 64;  // in hand at most: 32 MB

    // `phase`: the loop's phase before its next frame; `frames`: how many
    // the loop will take (no more are computed ahead); the work goes to
    // `pool`, whose threads may be shared with others.
    FramesAhead(float phase, long long frames, std::shared_ptr<WorkerPool> pool);
    ~FramesAhead() override;
    FramesAhead(const FramesAhead&) = delete;
    FramesAhead& operator=(const FramesAhead&) = delete;

    Stages stages(const MotionParams& m) override;

private:
    struct Batch {
        MotionParams params[BATCH];
        Frame rings[BATCH], rotozoomed[BATCH];
        std::atomic<bool> ready{false};
    };
    // What the queued tasks use: it lives as long as any of them.
    struct Shared {
        std::vector<std::unique_ptr<Batch>> batches;
        std::mutex mutex;
        std::condition_variable done;
        bool stopping = false;
        int computing = 0;  // tasks under way
        bool waiting = false;  // the loop waits for a batch
    };
    void queue(std::size_t batch);  // the next BATCH frames' params, to a worker

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<WorkerPool> pool_;
    float phase_;  // before the next frame to queue
    long long frames_;  // to be taken; past them the loop computes its own
    long long queued_ = 0;  // frames queued so far
    long long taken_ = 0;  // frames given to the loop
    Frame unforeseen_rings_, unforeseen_rotozoomed_;
};

// The cores this process may run on.
int available_cores();

}  // namespace ringzoom
