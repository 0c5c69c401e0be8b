/*
 * Formats a run's progress as text that fits a given terminal width, and keeps a process-wide byte
 * total. The formatters work only from their arguments, so the caller has to bring the byte
 * figures in through ProgressFacts; none of them reads the total. progress_line builds its
 * candidate texts from the duration, size and projection helpers, longest first, and returns the
 * first that fits.
 */
#include "shells/capture/progress.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace ringzoom {

namespace {
// Relaxed order is enough because the count stands alone: adding stays atomic across threads, but
// seeing a new total says nothing about other memory.
std::atomic<std::uint64_t> written{0};

// From a minute up, fractions are cut, not rounded: 3725 s gives "1 h 02 min", the last 5 s
// dropped.
std::string duration(double seconds) {
    char text[32];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%d min %02d s", static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
    } else {
        std::snprintf(text, sizeof text, "%d h %02d min", static_cast<int>(seconds) / 3600,
                      static_cast<int>(seconds) / 60 % 60);
    }
    return text;
}
}  // namespace

std::uint64_t bytes_written() { return written.load(std::memory_order_relaxed); }
void count_bytes_written(std::uint64_t bytes) { written.fetch_add(bytes, std::memory_order_relaxed); }
void forget_bytes_written() { written.store(0, std::memory_order_relaxed); }

std::string human_bytes(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1000) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
        return text;
    }
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    // 999.95 is where "%.1f" would round up to "1000.0", so 999950 bytes become "1.0 MB". The unit
    // limit keeps the index inside the table; larger values stay in TB.
    while (value >= 999.95 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::uint64_t projected_bytes(const ProgressFacts& f) {
    if (f.out <= 0) return 0;
    // Divides by the frames out, not those done, since the bytes belong to the former: 3000000
    // bytes for 30 of 100 frames project to 10000000. Going through double keeps the product from
    // wrapping.
    return static_cast<std::uint64_t>(static_cast<double>(f.bytes) * f.total / f.out);
}

namespace {

// percent must lie in 0 to 100: beyond it a count turns negative, and the cast makes it a huge
// length.
std::string bar(int width, int percent) {
    const int filled = percent * width / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), ' ') + "] ";
}

}  // namespace

std::string progress_line(const ProgressFacts& f, int columns) {
    constexpr int FULL_BAR = 30, LEAST_BAR = 10;
    // Rounds down, so 699 of 700 is still 99%.
    const int percent = f.total > 0 ? static_cast<int>(f.done * 100 / f.total) : 0;
    char text[160];
    std::snprintf(text, sizeof text, "%3d%%", percent);
    const std::string pct = text;
    std::snprintf(text, sizeof text, "%lld/%lld", f.done, f.total);
    const std::string count = text;
    // What the line can say, the most first; each shorter one leaves out
    // what matters least of what is left: the rate, the bar, the word
    // "frames", the size so far, the count, the size, the time.
    struct Variant { bool with_bar; std::string text; };
    std::vector<Variant> variants;
    // Both must be positive, or the rate would be zero or undefined and the time left with it.
    if (f.done > 0 && f.seconds > 0) {
        const double rate = f.done / f.seconds;
        const std::string left = duration((f.total - f.done) / rate) + " left";
        std::snprintf(text, sizeof text, "%.0f fps", rate);
        const std::string fps = text;
        const std::string heading = f.out > 0 ? "~" + human_bytes(projected_bytes(f)) : human_bytes(f.bytes) + " written";
        const std::string size = f.out > 0 ? human_bytes(f.bytes) + " of " + heading : heading;
        const std::string frames = pct + " " + count + " frames, ";
        variants = {
            {true, frames + fps + ", " + left + ", " + size},
            {true, frames + left + ", " + size},
            {false, frames + left + ", " + size},
            {false, pct + " " + count + ", " + left + ", " + size},
            {false, pct + " " + count + ", " + left + ", " + heading},
            {false, pct + ", " + left + ", " + heading},
            {false, pct + ", " + left},
        };
    } else {
        variants = {{true, pct + " " + count + " frames"}, {false, pct + " " + count + " frames"}, {false, pct + " " + count}};
    }
    variants.push_back({false, pct});
    if (columns <= 0) return bar(FULL_BAR, percent) + variants.front().text;
    // One column spare: a terminal that wraps on its last column would
    // leave a line of history at every update.
    const int room = columns - 1;
    for (const Variant& v : variants) {
        // With 80 columns and a 60-character text, 79 - 60 - 3 leaves a bar of 16. Below LEAST_BAR
        // the variant is passed over, not shown without its bar.
        const int left_for_bar = room - static_cast<int>(v.text.size()) - 3;  // "[", "] "
        if (v.with_bar && left_for_bar >= LEAST_BAR) return bar(std::min(FULL_BAR, left_for_bar), percent) + v.text;
        if (!v.with_bar && static_cast<int>(v.text.size()) <= room) return v.text;
    }
    // Reached when even the percentage is too wide: 3 columns leave room for 2 characters of it.
    return pct.substr(0, static_cast<std::size_t>(std::max(0, room)));
}

std::string summary_line(const ProgressFacts& f) {
    return std::to_string(f.done) + " frames, " + human_bytes(f.bytes) + " in " + duration(f.seconds);
}

std::string start_line(long long first) {
    return "starting at frame " + std::to_string(first) + ": the state after " + std::to_string(first - 1) +
           " frames (skipped, not run)";
}

}  // namespace ringzoom
