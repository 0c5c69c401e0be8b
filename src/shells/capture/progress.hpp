// The capture tool's progress line, for a person watching a terminal:
// frames done of the total, the rate, the time left, the output's size so
// far and the size it is heading for; and the one-line summary at the end.
#pragma once

#include <cstdint>
#include <string>

namespace ringzoom {

struct ProgressFacts {
    long long done = 0, total = 0;  // frames made, of frames to write
    double seconds = 0;             // since the first frame was asked for
    std::uint64_t bytes = 0;        // made so far (at the end: written, all files)
    long long out = 0;              // frames whose bytes those are (an encoder on
                                    // threads, or a video encoder's look-ahead,
                                    // holds some back)
};

// The size the output is heading for: its bytes so far, for the frames out,
// in proportion. 0 while no frame is out.
std::uint64_t projected_bytes(const ProgressFacts& facts);

// "[#####     ]  42% 294/700 frames, 310 fps, 1.3 s left, 9.4 MB of ~22.3 MB"
// (", 1.2 kB written" while no frame is out). With `columns` (a terminal's
// width), shorter than that: the bar narrower, then what matters least left
// out ("42% 294/700, 1.3 s left, ~22.3 MB", ..., "42%").
std::string progress_line(const ProgressFacts& facts, int columns = 0);
// "700 frames, 22.3 MB in 2.3 s"
std::string summary_line(const ProgressFacts& facts);
// While a late start finds the loop's state: "starting at frame 50000: the
// state after 49999 frames (skipped, not run)"
std::string start_line(long long first);
// Bytes in the units people read: 512 B, 9.4 kB, 22.3 MB, 1.2 GB.
std::string human_bytes(std::uint64_t bytes);

// What the outputs of this process have written so far.
std::uint64_t bytes_written();
void count_bytes_written(std::uint64_t bytes);
void forget_bytes_written();

}  // namespace ringzoom
