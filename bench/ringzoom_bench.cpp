// ringzoom-bench: each per-frame stage and a whole frame, with the reference
// (direct formula) kernels and the production ones, over frames taken along
// the motion path. Google Benchmark flags work as usual; after the runs a
// short table compares the two (on standard error when the output is json
// or csv, so that stays machine-readable).
//
// Unless --benchmark_repetitions is given, each benchmark runs 10 times (0.2 s
// each unless --benchmark_min_time is given) and the table takes the fastest:
// on a shared machine the slow runs measure the neighbours, and both kernels
// get the same treatment.
//
// --kernels=avx512|avx2|sse41|portable|scalar runs the production kernels with at
// most that set (default: the fastest the processor has). The table says
// which set ran, on what machine and when, and how long a late start's
// state takes (the state before frame K, as ringzoom-capture --start K and
// the web page's #frame=K find it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame_loop.hpp"
#include "driver/seek.hpp"
#include "effects/kernel_choice.hpp"
#include "effects/rings.hpp"

namespace {

using namespace ringzoom;
using namespace ringzoom::bench;

void motion_step(benchmark::State& state) {
    float phase = 0.0f;
    for (auto _ : state) benchmark::DoNotOptimize(next_motion(phase));
}

void ring_field(benchmark::State& state, Kernels k) {
    Frame out;
    int i = 0;
    for (auto _ : state) {
        const MotionParams& m = path().motion[i++ % PATH_FRAMES];
        k.rings(out, m.x1, m.y1, m.x2, m.y2);
        benchmark::DoNotOptimize(out.data());
    }
}

void rotozoomer(benchmark::State& state, Kernels k) {
    Frame out;
    int i = 0;
    for (auto _ : state) {
        const int f = i++ % PATH_FRAMES;
        k.rotozoom(path().rings[f], out, path().motion[f].angle, path().motion[f].scale);
        benchmark::DoNotOptimize(out.data());
    }
}

void copy_frame(benchmark::State& state) {
    Frame a = path().rings[0], b;
    for (auto _ : state) {
        b = a;
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

void blend(benchmark::State& state) {
    Frame blur{};
    int i = 0;
    for (auto _ : state) {
        trail_blend(blur, path().rings[i++ % 2]);  // in cache, as in the frame loop
        benchmark::DoNotOptimize(blur.data());
    }
}

void present(benchmark::State& state) {
    VirtualClock clock;
    VirtualVga vga(clock);
    const Frame& frame = path().rings[1];
    for (auto _ : state) {
        present_frame(vga, frame);
        benchmark::DoNotOptimize(vga.window().data());
        benchmark::ClobberMemory();
    }
}

void clear(benchmark::State& state) {
    Frame buffer = path().rings[2];
    for (auto _ : state) {
        buffer.fill(0);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

void whole_frame(benchmark::State& state, Kernels k) {
    FrameLoop loop(k);
    for (auto _ : state) loop.step();
}

// The loop's state before frame K (the production kernels), in milliseconds.
void late_start(benchmark::State& state) {
    const long long frame = state.range(0);
    auto loop = std::make_unique<LoopState>();
    for (auto _ : state) {
        loop_state_after(frame - 1, *loop);
        benchmark::DoNotOptimize(loop->blur[0]);
    }
}

// "AMD EPYC, 15 cores, 2026-12-24": what the figures were measured on.
std::string machine_and_date() {
    std::string model = "an unknown processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    char date[16] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    return model + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores, " + date;
}

// The whole frame once more with the two sets of kernels taking turns, round
// by round, so that both meet the same state of a machine whose speed drifts
// from minute to minute. Gives the fastest round of each, in microseconds.
std::pair<double, double> frames_side_by_side() {
    constexpr int ROUNDS = 60, REFERENCE_FRAMES = 8, PRODUCTION_FRAMES = 200;
    FrameLoop reference(REFERENCE), production(PRODUCTION);
    auto micros_per_frame = [](FrameLoop& loop, int frames) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) loop.step();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / frames;
    };
    double fastest_reference = 1e30, fastest_production = 1e30;
    for (int round = 0; round < ROUNDS; ++round) {
        fastest_reference = std::min(fastest_reference, micros_per_frame(reference, REFERENCE_FRAMES));
        fastest_production = std::min(fastest_production, micros_per_frame(production, PRODUCTION_FRAMES));
    }
    return {fastest_reference, fastest_production};
}

// Passes every run to the usual reporter and keeps the times for the table.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    explicit TableReporter(benchmark::BenchmarkReporter* inner) : inner_(inner) {}
    bool ReportContext(const Context& context) override {
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.run_type != Run::RT_Iteration && !fastest) continue;
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const double micros = run.GetAdjustedRealTime() * unit_to_micros(run.time_unit);
            const auto it = micros_.find(name);
            if (it == micros_.end() || micros < it->second) micros_[name] = micros;
        }
        inner_->ReportRuns(runs);
    }
    void Finalize() override { inner_->Finalize(); }

    void print_table(FILE* out) const {
        const struct { const char* stage; const char* reference; const char* production; } rows[] = {
            {"motion step", "motion_step", "motion_step"},
            {"ring field", "ring_field/reference", "ring_field/production"},
            {"copy", "copy", "copy"},
            {"rotozoom", "rotozoom/reference", "rotozoom/production"},
            {"blend", "blend", "blend"},
            {"present", "present", "present"},
            {"clear", "clear", "clear"},
            {"whole frame", "frame/reference", "frame/production"},
        };
        std::fprintf(out, "\n%s; production kernels: %s\n", machine_and_date().c_str(), kernels_in_use());
        std::fprintf(out, "%-12s %14s %15s %8s\n", "stage", "reference us", "production us", "ratio");
        for (const auto& row : rows) {
            const double ref = time_of(row.reference), prod = time_of(row.production);
            if (ref <= 0 || prod <= 0) continue;
            std::fprintf(out, "%-12s %14.2f %15.2f %7.1fx\n", row.stage, ref, prod, ref / prod);
        }
        if (time_of("frame/reference") > 0 && time_of("frame/production") > 0) {
            const auto [ref, prod] = frames_side_by_side();
            std::fprintf(out, "%-12s %14.2f %15.2f %7.1fx  (the two taking turns, 60 rounds)\n", "side by side", ref,
                         prod, ref / prod);
        }
        const double copy = time_of("copy"), frame = time_of("frame/production");
        if (copy > 0 && frame > 0)
            std::fprintf(out, "floor: a 64000-byte copy takes %.2f us; the production frame is %.0f of them\n",
                         copy, frame / copy);
        for (const char* k : {"60001", "24935300", "1099511627776"}) {
            const double micros = time_of(std::string("late_start/") + k);
            if (micros > 0) std::fprintf(out, "late start: the state before frame %s in %.2f ms\n", k, micros / 1000);
        }
    }

private:
    static double unit_to_micros(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-3;
        case benchmark::kMicrosecond: return 1.0;
        case benchmark::kMillisecond: return 1e3;
        default: return 1e6;
        }
    }
    double time_of(const std::string& name) const {
        const auto it = micros_.find(name);
        return it == micros_.end() ? 0.0 : it->second;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    std::map<std::string, double> micros_;
};

}  // namespace

int main(int argc, char** argv) {
    bool machine_readable = false, repetitions_given = false, min_time_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") machine_readable = true;
        if (arg.rfind("--benchmark_repetitions=", 0) == 0) repetitions_given = true;
        if (arg.rfind("--benchmark_min_time=", 0) == 0) min_time_given = true;
    }
    // Our own flag, taken out before Google Benchmark reads the rest.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--kernels=", 0) != 0) continue;
        if (const std::string problem = choose_kernels_named(arg.substr(10)); !problem.empty()) {
            std::fprintf(stderr, "ringzoom-bench: %s\n", problem.c_str());
            return 2;
        }
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    prepare_ring_tables();
    path();
    const auto us = benchmark::kMicrosecond;
    std::vector<benchmark::internal::Benchmark*> all = {
        benchmark::RegisterBenchmark("motion_step", motion_step),
        benchmark::RegisterBenchmark("ring_field/reference", ring_field, REFERENCE)->Unit(us),
        benchmark::RegisterBenchmark("ring_field/production", ring_field, PRODUCTION)->Unit(us),
        benchmark::RegisterBenchmark("copy", copy_frame)->Unit(us),
        benchmark::RegisterBenchmark("rotozoom/reference", rotozoomer, REFERENCE)->Unit(us),
        benchmark::RegisterBenchmark("rotozoom/production", rotozoomer, PRODUCTION)->Unit(us),
        benchmark::RegisterBenchmark("blend", blend)->Unit(us),
        benchmark::RegisterBenchmark("present", present)->Unit(us),
        benchmark::RegisterBenchmark("clear", clear)->Unit(us),
        benchmark::RegisterBenchmark("frame/reference", whole_frame, REFERENCE)->Unit(us),
        benchmark::RegisterBenchmark("frame/production", whole_frame, PRODUCTION)->Unit(us),
        benchmark::RegisterBenchmark("late_start", late_start)->Arg(60001)->Arg(24935300)->Arg(1LL << 40)->Unit(us),
    };
    for (auto* b : all) {
        b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
        if (!repetitions_given) b->Repetitions(10)->DisplayAggregatesOnly(true);
        if (!min_time_given) b->MinTime(0.2);
    }

    TableReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table(machine_readable ? stderr : stdout);
    benchmark::Shutdown();
    return 0;
}
