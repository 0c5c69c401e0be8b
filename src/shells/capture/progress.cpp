#include "shells/capture/progress.hpp"

#include <atomic>
#include <cstdio>

namespace ringzoom {

namespace {
std::atomic<std::uint64_t> written{0};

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

std::string human_bytes(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1000) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
        return text;
    }
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    while (value >= 999.95 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::uint64_t projected_bytes(const ProgressFacts& f) {
    if (f.out <= 0) return 0;
    return static_cast<std::uint64_t>(static_cast<double>(f.bytes) * f.total / f.out);
}

std::string progress_line(const ProgressFacts& f) {
    constexpr int WIDTH = 30;
    const int percent = f.total > 0 ? static_cast<int>(f.done * 100 / f.total) : 0;
    const int filled = percent * WIDTH / 100;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(WIDTH - filled), ' ') + "] ";
    char text[160];
    std::snprintf(text, sizeof text, "%3d%% %lld/%lld frames", percent, f.done, f.total);
    line += text;
    if (f.done > 0 && f.seconds > 0) {
        const double rate = f.done / f.seconds;
        std::snprintf(text, sizeof text, ", %.0f fps, %s left", rate, duration((f.total - f.done) / rate).c_str());
        line += text;
        line += ", " + human_bytes(f.bytes);
        line += f.out > 0 ? " of ~" + human_bytes(projected_bytes(f)) : std::string(" written");
    }
    return line;
}

std::string summary_line(const ProgressFacts& f) {
    return std::to_string(f.done) + " frames, " + human_bytes(f.bytes) + " in " + duration(f.seconds);
}

std::string start_line(long long first) {
    return "starting at frame " + std::to_string(first) + ": the state after " + std::to_string(first - 1) +
           " frames (skipped, not run)";
}

}  // namespace ringzoom
