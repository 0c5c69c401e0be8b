// The ring field and rotozoomer of the frames to come, computed on worker
// threads while the demo's loop blends and the encoder writes: they depend
// only on each frame's MotionParams, which follow from the phase, so the
// next frames' params are known in advance. The loop takes them in order;
// the bytes are those it would have computed itself.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/demo.hpp"

namespace ringzoom {

class FramesAhead final : public StageSource {
public:
    // `phase`: the loop's phase before its next frame; `workers` threads
    // (fewer if the system gives fewer), each with two frames in hand at
    // most.
    FramesAhead(float phase, int workers);
    ~FramesAhead() override;
    FramesAhead(const FramesAhead&) = delete;
    FramesAhead& operator=(const FramesAhead&) = delete;

    Stages stages(const MotionParams& m) override;

private:
    struct Slot {
        MotionParams params;
        Frame rings, rotozoomed;
        bool ready = false;
    };
    void work();
    void queue_ahead();  // with the lock held

    float phase_;  // before the next frame to queue
    std::vector<std::unique_ptr<Slot>> slots_;
    long long queued_ = 0, started_ = 0, taken_ = 0;  // taken_: slots given back
    bool holding_ = false;  // the loop holds slot taken_ until its next call
    Frame unforeseen_rings_, unforeseen_rotozoomed_;
    bool stopping_ = false;
    bool consumer_waiting_ = false;
    int idle_workers_ = 0;
    std::mutex mutex_;
    std::condition_variable job_, done_;
    std::vector<std::thread> threads_;
};

// The cores this process may run on.
int available_cores();

// Starts up to `count` threads running `body` into `threads`: as many as
// the system gives (perhaps none), never an exception for the rest.
void start_threads(std::vector<std::thread>& threads, int count, const std::function<void()>& body);

}  // namespace ringzoom
