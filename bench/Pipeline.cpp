// The whole system as a user runs it, beside ucsim (s51) as a user runs it,
// both as whole processes timed by the wall clock:
//
// - BM_Pipeline: wendra-sim --headless (Qt on the offscreen platform, the
//   host's event loop, the module, the device list shown, with
//   --show-devices every device window shown with its log; start-up and the
//   final window dump included) on SDCC firmware that bit-bangs a write and
//   a read to each of 16 port expanders in turn (tests/sim/firmware/
//   expanders.c), with 1, 4 or 16 of them on the bus, to the firmware's
//   power-down after about 10 simulated seconds; s51 runs the same .ihx with
//   no device to the firmware's stop a few instructions earlier. The
//   firmware sends every byte whether or not a device answers, so both do
//   the same work (sim_s and s51_sim_s show the simulated seconds of each).
// - BM_Startup: the same command with 16 devices for one host state
//   (start-up, the windows, the dump, the exit) beside s51 loading the .ihx
//   and quitting.
//
// Every iteration runs ours and then s51 (paired, alternating); x_s51 is the
// median over the pairs of s51's wall time over ours, x_min and x_max its
// spread; ms and s51_ms are the medians of the wall times. Left out:
// painting on a real screen (offscreen, nothing reaches a display) and the
// GUI main window's slice pacing.
#include "bench/BenchProject.h"
#include "bench/Peers.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFirmware = std::string(WENDRA_FIRMWARE_DIR) + "/expanders/expanders.ihx";
const std::string kSimulator = fs::path(WENDRA_FIRMWARE_DIR).parent_path().string() + "/wendra-sim";
constexpr double kStatesPerSecond = 1e6;   // 12 MHz, as s51 runs
constexpr uint8_t kAddresses[16] = {0x40, 0x42, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x4E,
                                    0x70, 0x72, 0x74, 0x76, 0x78, 0x7A, 0x7C, 0x7E};

// The first `count` expanders of the firmware's round.
bool writeProject(const fs::path& dir, int count)
{
    std::vector<bench::BenchDevice> devices;
    for (int i = 0; i < count; ++i) {
        const bool a = kAddresses[i] >= 0x70;
        devices.push_back({a ? "PCF8574A" : "PCF8574", "I/O-Expander", kAddresses[i]});
    }
    return bench::writeProject(dir, devices);
}

struct ProcessRun {
    double wall = -1;       // seconds, negative when it failed
    double simulated = 0;   // seconds
};

// wendra-sim for `seconds` simulated seconds, or to the firmware's power-down.
ProcessRun runSimulator(const fs::path& project, bool showDevices, double seconds)
{
    std::ostringstream cmd;
    cmd << "QT_QPA_PLATFORM=offscreen '" << kSimulator << "' --headless '" << kFirmware << "' --project '"
        << project.string() << "' --open-devices " << (showDevices ? "--show-devices " : "") << "--for "
        << seconds << " 2>&1 > /dev/null";
    std::string errors;
    ProcessRun run;
    run.wall = bench::timedRun(cmd.str(), &errors);
    std::smatch m;
    if (std::regex_search(errors, m, std::regex(R"(power-down after (\d+) states)")))
        run.simulated = std::stod(m[1].str()) / kStatesPerSecond;
    else
        run.simulated = seconds;
    if (run.wall < 0)
        std::fprintf(stderr, "wendra-sim failed:\n%s", errors.c_str());
    return run;
}

// s51 on the firmware with the commands after loading it.
ProcessRun runPeer(const char* commands)
{
    std::string output;
    ProcessRun run;
    run.wall = bench::timedRun(std::string(S51_EXECUTABLE) + " -X 12M -I 'if=xram[0xffff]' -e " + commands + " '" +
                                   kFirmware + "' < /dev/null 2>&1",
                               &output);
    std::smatch m;
    if (std::regex_search(output, m, std::regex(R"(Simulated \d+ ticks \(([0-9.eE+-]+) sec\))")))
        run.simulated = std::stod(m[1].str());
    return run;
}

struct Paired {
    bench::Samples ours, s51, ratio;
    double oursSimulated = 0, s51Simulated = 0;

    void report(benchmark::State& state) const
    {
        state.counters["ms"] = ours.median() * 1e3;
        state.counters["s51_ms"] = s51.median() * 1e3;
        state.counters["x_s51"] = ratio.median();
        state.counters["x_min"] = ratio.min();
        state.counters["x_max"] = ratio.max();
        state.counters["sim_s"] = oursSimulated;
        state.counters["s51_sim_s"] = s51Simulated;
    }
};

// A temporary project with `devices` expanders, removed at the end.
struct Project {
    fs::path dir;
    explicit Project(int devices)
        : dir(fs::temp_directory_path() /
              ("wendra-bench-pipeline-" + std::to_string(::getpid()) + "-" + std::to_string(devices)))
    {
        if (!writeProject(dir, devices))
            dir.clear();
    }
    ~Project()
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
};

// Runs ours and s51 in turn once per iteration.
void RunPaired(benchmark::State& state, int devices, bool shown, double seconds, const char* s51Commands)
{
    if (!fs::exists(kFirmware) || !fs::exists(kSimulator)) {
        state.SkipWithError(("needs " + kFirmware + " and " + kSimulator + " (build everything)").c_str());
        return;
    }
    if (!bench::haveS51()) {
        state.SkipWithError("s51 (sdcc-ucsim) not found");
        return;
    }
    const Project project(devices);
    if (project.dir.empty()) {
        state.SkipWithError("cannot write the project directory");
        return;
    }
    Paired paired;
    for (auto _ : state) {
        const ProcessRun ours = runSimulator(project.dir, shown, seconds);
        const ProcessRun peer = runPeer(s51Commands);
        if (ours.wall < 0) {
            state.SkipWithError("wendra-sim failed (run it by hand with the same options)");
            return;
        }
        if (peer.wall <= 0) {
            state.SkipWithError("s51 (sdcc-ucsim) failed");
            return;
        }
        state.SetIterationTime(ours.wall);
        paired.ours.add(ours.wall);
        paired.s51.add(peer.wall);
        paired.ratio.add(peer.wall / ours.wall);
        paired.oursSimulated = ours.simulated;
        paired.s51Simulated = peer.simulated;
    }
    paired.report(state);
}

void BM_Pipeline(benchmark::State& state)
{
    // Past the firmware's power-down: the run ends there.
    RunPaired(state, int(state.range(0)), state.range(1) != 0, 20, "run");
}
// Arguments: devices, device windows shown.
BENCHMARK(BM_Pipeline)
    ->ArgNames({"devices", "shown"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_Startup(benchmark::State& state)
{
    RunPaired(state, int(state.range(0)), state.range(1) != 0, 1 / kStatesPerSecond, "quit");
}
BENCHMARK(BM_Startup)
    ->ArgNames({"devices", "shown"})
    ->Args({16, 0})
    ->Args({16, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
