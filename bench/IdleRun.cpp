// Simulated seconds per wall second of firmware that sleeps in idle between
// the 10 ms ticks of timer 0 and prints once a second (idletick): the
// headless runner as a user runs it (a process, the event loop, no module
// windows) for 100 simulated seconds, beside s51 on the same .ihx until the
// firmware stops it after 100 simulated seconds. Leaves out: devices on the
// bus (see bench_SimSpeed) and the main window.
#include "bench/Peers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

constexpr double kSimulatedSeconds = 100;

std::string firmware() { return std::string(WENDRA_FIRMWARE_DIR) + "/idletick/idletick.ihx"; }
std::string simulator() {
    return (std::filesystem::path(WENDRA_FIRMWARE_DIR).parent_path() / "wendra-sim").string();
}

// Wall seconds of the command, or 0 when it failed.
double wallSeconds(const std::string& command) { return std::max(0.0, bench::timedRun(command)); }

double runnerSeconds() {
    return wallSeconds(simulator() + " --headless '" + firmware() + "' --xtal 11059200 --for 100 > /dev/null 2>&1");
}

double ucsimSeconds() {
    const std::string s51 = S51_EXECUTABLE;
    if (s51.empty() || !std::filesystem::exists(s51)) return 0;
    return wallSeconds(s51 + " -X 11.0592M -I 'if=xram[0xffff]' -e run '" + firmware() +
                       "' < /dev/null > /dev/null 2>&1");
}

void report(benchmark::State& state, double (*run)(), const char* what) {
    if (!std::filesystem::exists(firmware())) {
        state.SkipWithError("no SDCC-built idletick firmware");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        seconds = run();
        if (seconds == 0) {
            state.SkipWithError((std::string(what) + " failed or is not installed").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["sim_s_per_wall_s"] = kSimulatedSeconds / seconds;
}

void BM_IdleRunner(benchmark::State& state) { report(state, runnerSeconds, "wendra-sim"); }

// s51, with the runner once more in the same run for the ratio.
void BM_IdleUcsim(benchmark::State& state) {
    report(state, ucsimSeconds, "s51");
    const double ucsim = state.counters["sim_s_per_wall_s"];
    const double runner = runnerSeconds();
    if (ucsim > 0 && runner > 0) state.counters["runner_x_ucsim"] = kSimulatedSeconds / runner / ucsim;
}

BENCHMARK(BM_IdleRunner)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IdleUcsim)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
