// Simulated seconds per wall second of the whole system as a user runs it:
// wendra-sim --headless (the host's event loop, the device list shown on the
// offscreen platform, with --show-devices every device window shown with its
// log) on SDCC firmware that bit-bangs a write and a read to each of 16 port
// expanders in turn (tests/sim/firmware/expanders.c), with 1, 4 or 16 of them
// on the bus. Beside it, in every iteration, ucsim (s51) runs the same
// firmware with no device to its own stop (about 10 simulated seconds);
// x_s51 is our rate over that one.
//
// Each iteration runs wendra-sim twice, for kShort and kLong simulated
// seconds, and takes the difference: start-up (Qt, firmware, module, set-up
// file) and the final window dump fall out. Left out: painting on a real
// screen (offscreen, nothing reaches a display), the GUI main window's slice
// pacing, and s51's own start-up (tiny against its run).
#include "bench/BenchProject.h"
#include "bench/Peers.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFirmware = std::string(WENDRA_FIRMWARE_DIR) + "/expanders/expanders.ihx";
const std::string kSimulator = fs::path(WENDRA_FIRMWARE_DIR).parent_path().string() + "/wendra-sim";
constexpr double kShort = 0.5;   // simulated seconds (the firmware stops at about 10)
constexpr double kLong = 9.5;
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

using bench::timedRun;
using Rate = bench::SimulatedRate;

double runSimulator(const fs::path& project, bool showDevices, double seconds)
{
    std::ostringstream cmd;
    cmd << "QT_QPA_PLATFORM=offscreen '" << kSimulator << "' --headless '" << kFirmware << "' --project '"
        << project.string() << "' --open-devices " << (showDevices ? "--show-devices " : "") << "--for "
        << seconds << " 2>&1 > /dev/null";
    std::string errors;
    const double wall = timedRun(cmd.str(), &errors);
    if (wall < 0)
        std::fprintf(stderr, "wendra-sim failed:\n%s", errors.c_str());
    return wall;
}

void BM_Pipeline(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const bool shown = state.range(1) != 0;
    if (!fs::exists(kFirmware) || !fs::exists(kSimulator)) {
        state.SkipWithError(("needs " + kFirmware + " and " + kSimulator + " (build everything)").c_str());
        return;
    }
    const fs::path project = fs::temp_directory_path() /
                             ("wendra-bench-pipeline-" + std::to_string(::getpid()) + "-" + std::to_string(devices));
    if (!writeProject(project, devices)) {
        state.SkipWithError("cannot write the project directory");
        return;
    }
    Rate ours, s51;
    for (auto _ : state) {
        const double shortRun = runSimulator(project, shown, kShort);
        const double longRun = runSimulator(project, shown, kLong);
        const Rate peer = bench::runS51(kFirmware);
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("wendra-sim failed (run it by hand with the same options)");
            break;
        }
        if (peer.wall <= 0) {
            state.SkipWithError("s51 (sdcc-ucsim) not found or failed");
            break;
        }
        state.SetIterationTime(longRun - shortRun);
        ours.simulated += kLong - kShort;
        ours.wall += longRun - shortRun;
        s51.simulated += peer.simulated;
        s51.wall += peer.wall;
    }
    fs::remove_all(project);
    if (ours.wall <= 0 || s51.wall <= 0)
        return;
    state.counters["sim_s_per_s"] = ours.simulated / ours.wall;
    state.counters["s51_sim_s_per_s"] = s51.simulated / s51.wall;
    state.counters["x_s51"] = (ours.simulated / ours.wall) / (s51.simulated / s51.wall);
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
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
