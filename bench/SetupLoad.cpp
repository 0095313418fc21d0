// The cost of a large set-up file as a user meets it: wendra-sim --headless
// opening the device list of a project whose set-up file holds 16 to 2048
// devices (the device list's bound), with --show-devices also every device
// window shown. Each iteration runs the simulator with the file and with an
// empty project; the difference over the device count is the cost of one
// device (ms_per_device), which stays the same from 16 devices to the bound
// when adding a device does not depend on the list. peak_MB is the run's
// peak resident memory, kB_per_device its growth over the empty run.
//
// No peer: ucsim (s51) has no I2C devices to load. Left out: painting on a
// real screen (offscreen, nothing reaches a display).
#include "bench/BenchProject.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kFirmware = std::string(WENDRA_SOURCE_DIR) + "/examples/pcf8574/pcf8574.ihx";
const std::string kSimulator = fs::path(WENDRA_FIRMWARE_DIR).parent_path().string() + "/wendra-sim";

struct Run {
    double seconds = -1;
    double peakMB = 0;
};

// One headless run with its output dropped; its wall time and peak memory.
Run runSimulator(const fs::path& project, bool showDevices)
{
    std::vector<std::string> args = {kSimulator, "--headless", kFirmware, "--project", project.string(),
                                      showDevices ? "--show-devices" : "--open-devices", "--for", "0.01"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, kSimulator.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

bool writeDevices(const fs::path& dir, int count)
{
    std::vector<bench::BenchDevice> devices;
    for (int i = 0; i < count; ++i)
        devices.push_back({"PCF8574", "I/O-Expander", 0x40u + 2u * unsigned(i % 8)});
    return bench::writeProject(dir, devices);
}

void BM_SetupLoad(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const bool shown = state.range(1) != 0;
    if (!fs::exists(kFirmware) || !fs::exists(kSimulator)) {
        state.SkipWithError(("needs " + kFirmware + " and " + kSimulator + " (build everything)").c_str());
        return;
    }
    const fs::path base = fs::temp_directory_path() / ("wendra-bench-setupload-" + std::to_string(::getpid()));
    const fs::path full = base / "full";
    const fs::path empty = base / "empty";
    if (!writeDevices(full, devices) || !writeDevices(empty, 0)) {
        state.SkipWithError("cannot write the project directories");
        return;
    }
    double perDevice = 0, peak = 0, perDeviceKB = 0;
    int iterations = 0;
    for (auto _ : state) {
        const Run with = runSimulator(full, shown);
        const Run without = runSimulator(empty, shown);
        if (with.seconds < 0 || without.seconds < 0) {
            state.SkipWithError("wendra-sim failed (run it by hand with the same options)");
            break;
        }
        state.SetIterationTime(with.seconds - without.seconds);
        perDevice += (with.seconds - without.seconds) * 1000.0 / devices;
        peak = std::max(peak, with.peakMB);
        perDeviceKB += (with.peakMB - without.peakMB) * 1024.0 / devices;
        ++iterations;
    }
    fs::remove_all(base);
    if (iterations == 0)
        return;
    state.counters["ms_per_device"] = perDevice / iterations;
    state.counters["peak_MB"] = peak;
    state.counters["kB_per_device"] = perDeviceKB / iterations;
}
// Arguments: devices, device windows shown.
BENCHMARK(BM_SetupLoad)
    ->ArgNames({"devices", "shown"})
    ->Args({16, 0})
    ->Args({256, 0})
    ->Args({1024, 0})
    ->Args({2048, 0})
    ->Args({256, 1})
    ->Args({2048, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
