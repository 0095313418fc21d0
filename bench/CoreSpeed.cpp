// Instructions per second of the 8051 core on a CPU-bound SDCC firmware,
// beside ucsim (s51) on the same .ihx: corebench, and corebaud (the same work
// with timer 1 running as the baud clock, as in firmware that prints). Both
// stop when the firmware writes 's' to the simif cell at XDATA 0xFFFF (ours
// at the power-down that follows). The in-process rows (the core alone, the
// core through the host's run slices) have the same counters: instructions
// and MIPS over all their iterations, and x_s51, the rate over s51's median
// of three whole-process runs on the same firmware in this run (its small
// start-up included). BM_CoreProcess times wendra-sim --headless (no module
// loaded by the firmware's project, no window) and s51 as whole processes,
// paired and alternating: x_s51 is the median over the pairs of s51's wall
// time over ours, x_min and x_max its spread. Left out: the module, the
// windows and the event loop's work for them (see bench_Pipeline).
#include "bench/Peers.h"
#include "sim/Cpu8051.h"
#include "sim/Host.h"
#include "sim/IntelHex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

std::string firmwarePath(const std::string& name) {
    return std::string(WENDRA_FIRMWARE_DIR) + "/" + name + "/" + name + ".ihx";
}
constexpr uint16_t kSimif = 0xFFFF;
// Steps between looks at the simif cell (the firmware then spins in place).
constexpr uint64_t kSlice = 1000;

class CountingHooks : public sim::MachineHooks {
public:
    // No SFR write runs a callback here, as on a host with no SFR watch.
    explicit CountingHooks(sim::Machine& m) : m_(m) {
        passive_.fill(true);
        passiveSfrWrites = &passive_;
    }
    void sfrWritten(uint8_t) override {}
    bool hasMemoryWatches() const override { return false; }
    void memoryAccessed(sim::Space, uint16_t, bool) override {}
    void advance(uint32_t cycles) override { m_.states += cycles; }

private:
    sim::Machine& m_;
    std::array<bool, 128> passive_{};
};

struct Run {
    uint64_t instructions = 0;
    double seconds = 0;
};

Run runCore(const std::vector<uint8_t>& code) {
    sim::Machine m;
    CountingHooks hooks(m);
    m.code = code;
    m.eventAt = UINT64_MAX;   // no host timers
    sim::Cpu8051 cpu(m, hooks);
    auto start = std::chrono::steady_clock::now();
    while (m.xdata[kSimif] != 's' && !cpu.stopped()) cpu.run(kSlice, UINT64_MAX);
    auto end = std::chrono::steady_clock::now();
    return {cpu.instructions(), std::chrono::duration<double>(end - start).count()};
}

// The same through the host's run slices (a state limit per slice).
Run runHost(const std::string& name) {
    sim::Host host;
    host.setOutput([](const std::string&) {});
    host.loadFirmware(firmwarePath(name));
    const sim::Machine& m = host.machine();
    auto start = std::chrono::steady_clock::now();
    while (m.xdata[kSimif] != 's' && !host.processor()->stopped()) host.runFor(kSlice);
    auto end = std::chrono::steady_clock::now();
    return {host.cpu()->instructions(), std::chrono::duration<double>(end - start).count()};
}

// Wall time of s51 running the firmware to its stop, or 0 without s51.
double runUcsimSeconds(const std::string& name) {
    if (!bench::haveS51()) return 0;
    return std::max(0.0, bench::timedRun(bench::s51Command(firmwarePath(name)) + " > /dev/null 2>&1"));
}

// Wall time of our headless runner on the firmware to its power-down, or 0
// when it failed.
double runSimulatorSeconds(const std::string& name) {
    const std::string simulator = (std::filesystem::path(WENDRA_FIRMWARE_DIR).parent_path() / "wendra-sim").string();
    return std::max(0.0, bench::timedRun(simulator + " --headless '" + firmwarePath(name) +
                                         "' --for 100 > /dev/null 2>&1"));
}

std::vector<uint8_t> firmware(benchmark::State& state, const std::string& name) {
    std::vector<uint8_t> code;
    auto load = sim::loadIntelHexFile(firmwarePath(name), code);
    if (!load.ok) state.SkipWithError(("no benchmark firmware: " + load.error).c_str());
    return code;
}

struct Total {
    uint64_t instructions = 0;
    double seconds = 0;
    void add(const Run& r) {
        instructions += r.instructions;
        seconds += r.seconds;
    }
    double mips() const { return seconds > 0 ? double(instructions) / seconds / 1e6 : 0; }
};

// s51's MIPS on a firmware (the instruction count is the core's), the median
// of three runs, measured once per firmware in this run; 0 without s51.
double ucsimMips(const std::string& name, const std::vector<uint8_t>& code) {
    static std::map<std::string, double> measured;
    if (auto it = measured.find(name); it != measured.end()) return it->second;
    bench::Samples runs;
    for (int i = 0; i < 3; ++i) runs.add(runUcsimSeconds(name));
    const double seconds = runs.min() > 0 ? runs.median() : 0;
    const double mips = seconds > 0 ? double(runCore(code).instructions) / seconds / 1e6 : 0;
    measured[name] = mips;
    return mips;
}

void report(benchmark::State& state, const Total& total, double peerMips) {
    state.counters["instructions"] = double(total.instructions);
    state.counters["MIPS"] = total.mips();
    state.counters["x_s51"] = peerMips > 0 ? total.mips() / peerMips : 0;
}

void BM_CoreInstructions(benchmark::State& state, const char* name) {
    auto code = firmware(state, name);
    if (code.empty()) return;
    Total total;
    for (auto _ : state) {
        const Run run = runCore(code);
        total.add(run);
        state.SetIterationTime(run.seconds);
    }
    report(state, total, ucsimMips(name, code));
}
BENCHMARK_CAPTURE(BM_CoreInstructions, corebench, "corebench")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_CoreInstructions, corebaud, "corebaud")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HostInstructions(benchmark::State& state, const char* name) {
    auto code = firmware(state, name);
    if (code.empty()) return;
    Total total;
    for (auto _ : state) {
        const Run run = runHost(name);
        total.add(run);
        state.SetIterationTime(run.seconds);
    }
    report(state, total, ucsimMips(name, code));
}
BENCHMARK_CAPTURE(BM_HostInstructions, corebench, "corebench")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_HostInstructions, corebaud, "corebaud")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UcsimInstructions(benchmark::State& state, const char* name) {
    auto code = firmware(state, name);
    if (code.empty()) return;
    const uint64_t instructions = runCore(code).instructions;  // same program, same count
    Total total;
    for (auto _ : state) {
        const double seconds = runUcsimSeconds(name);
        if (seconds == 0) {
            state.SkipWithError("s51 (sdcc-ucsim) not found or failed");
            return;
        }
        total.add({instructions, seconds});
        state.SetIterationTime(seconds);
    }
    report(state, total, total.mips());
}
BENCHMARK_CAPTURE(BM_UcsimInstructions, corebench, "corebench")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_UcsimInstructions, corebaud, "corebaud")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Both as whole processes, one after the other in every iteration.
void BM_CoreProcess(benchmark::State& state, const char* name) {
    auto code = firmware(state, name);
    if (code.empty()) return;
    if (!bench::haveS51()) {
        state.SkipWithError("s51 (sdcc-ucsim) not found");
        return;
    }
    bench::Samples ours, peer, ratio;
    for (auto _ : state) {
        const double mine = runSimulatorSeconds(name);
        const double theirs = runUcsimSeconds(name);
        if (mine == 0 || theirs == 0) {
            state.SkipWithError(mine == 0 ? "wendra-sim failed" : "s51 failed");
            return;
        }
        state.SetIterationTime(mine);
        ours.add(mine);
        peer.add(theirs);
        ratio.add(theirs / mine);
    }
    state.counters["ms"] = ours.median() * 1e3;
    state.counters["s51_ms"] = peer.median() * 1e3;
    state.counters["x_s51"] = ratio.median();
    state.counters["x_min"] = ratio.min();
    state.counters["x_max"] = ratio.max();
}
BENCHMARK_CAPTURE(BM_CoreProcess, corebench, "corebench")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_CoreProcess, corebaud, "corebaud")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
