// Simulated seconds per wall second of a firmware with continuous I2C traffic
// (examples/traffic): the host alone, the host with the module and 1 or 4
// LM75A devices on the bus, and ucsim (s51) on the same firmware with no device.
// The device runs read the devices from a set-up file through the device list
// window, as a user's project does; windows are updated ten times per simulated
// second, as the headless runner does. x_ucsim is taken against the s51 runs
// that BM_UcsimSpeed reports in the same run. Left out: the device windows
// (never shown here; see bench_Pipeline) and painting on a real screen.
#include "bench/BenchProject.h"
#include "bench/Peers.h"
#include "bench/QtBenchmarkMain.h"
#include "sim/Host.h"
#include "sim/HostFunctions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The module looks the host functions up by name in this executable: keep
// their object file linked.
[[gnu::used]] static const AgsiGetStates_t kLinkHostFunctions = &AgsiGetStates;

namespace {

// The firmware as the build compiled it, else as the source tree holds it.
std::string trafficFirmware() {
    const std::filesystem::path built = std::filesystem::path(WENDRA_FIRMWARE_DIR).parent_path().parent_path() /
                                        "examples/traffic/traffic.ihx";
    if (std::filesystem::exists(built)) return built.string();
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples/traffic/traffic.ihx").string();
}

const std::string kFirmware = trafficFirmware();
std::string modulePath() { return QCoreApplication::applicationDirPath().toStdString() + "/Wendra.so"; }
constexpr double kSimulatedPerIteration = 1.0;   // seconds

// `count` LM75A at 0x90, 0x92, ...
bool writeProject(const std::string& dir, int count) {
    std::vector<bench::BenchDevice> devices;
    for (int i = 0; i < count; ++i) devices.push_back({"LM75A", "Temp.Sensor", unsigned(0x90 + 2 * i)});
    return bench::writeProject(dir, devices);
}

void runSimulated(sim::Host& host, double seconds) {
    const uint64_t slice = host.statesPerSecond() / 10;
    const uint64_t total = uint64_t(seconds * host.statesPerSecond());
    for (uint64_t done = 0; done < total;) {
        const uint64_t passed = host.runFor(std::min(slice, total - done));
        host.updateWindows();
        QCoreApplication::processEvents();
        if (passed == 0) break;
        done += passed;
    }
}

using Ucsim = bench::SimulatedRate;

// s51 on the firmware to its own stop (about 5 simulated seconds).
Ucsim runUcsim() { return std::filesystem::exists(kFirmware) ? bench::runS51(kFirmware) : Ucsim{}; }

// s51's runs of this program: BM_UcsimSpeed adds its runs here, and every
// ratio to s51 is taken against these same runs (one run of its own when
// the filter left BM_UcsimSpeed out).
Ucsim& ucsimTotal() {
    static Ucsim total;
    return total;
}

const Ucsim& ucsimForRatio() {
    Ucsim& total = ucsimTotal();
    if (total.wall <= 0) total = runUcsim();
    return total;
}

struct CurrentDirGuard {
    QString dir = QDir::currentPath();
    ~CurrentDirGuard() { QDir::setCurrent(dir); }
};

void reportRate(benchmark::State& state, double simulated) {
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

void BM_UcsimSpeed(benchmark::State& state) {
    Ucsim& total = ucsimTotal();
    for (auto _ : state) {
        const Ucsim run = runUcsim();
        if (run.wall <= 0) {
            state.SkipWithError("s51 (ucsim) not found or failed; comparison skipped");
            return;
        }
        state.SetIterationTime(run.wall);
        total.simulated += run.simulated;
        total.wall += run.wall;
    }
    // The same counters as the device runs, so that every row has them all
    // (the CSV format needs that).
    state.counters["sim_s_per_s"] = total.simulated / total.wall;
    state.counters["devices"] = 0;
    state.counters["x_ucsim"] = 1;
}
// First, so that the device runs compare against these runs.
BENCHMARK(BM_UcsimSpeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SimSpeed(benchmark::State& state) {
    const int devices = int(state.range(0));
    QTemporaryDir project;
    const CurrentDirGuard keepDir;
    sim::Host host;   // destroyed first: the module saves its window store into the project
    host.setOutput([](const std::string&) {});
    if (devices > 0) {
        const std::string module = modulePath();
        if (!std::filesystem::exists(module)) {
            state.SkipWithError("Wendra.so not built; device runs skipped");
            return;
        }
        QDir::setCurrent(project.path());
        host.setProjectDir(project.path().toStdString());
        if (!writeProject(project.path().toStdString(), devices) || !host.loadModule(module) ||
            !host.pickMenuItem(0)) {
            state.SkipWithError(("module set-up failed: " + host.lastError()).c_str());
            return;
        }
        QCoreApplication::processEvents();
    }
    if (!host.loadFirmware(kFirmware)) {
        state.SkipWithError(("cannot load " + kFirmware).c_str());
        return;
    }
    double simulated = 0;
    for (auto _ : state) {
        host.reset();
        runSimulated(host, kSimulatedPerIteration);
        simulated += double(host.states()) / host.statesPerSecond();
    }
    reportRate(state, simulated);
    state.counters["devices"] = devices;
    const Ucsim& ucsim = ucsimForRatio();
    if (ucsim.wall > 0 && simulated > 0) {
        // Our rate over ucsim's with no device, in the same run.
        state.counters["x_ucsim"] = benchmark::Counter(simulated / (ucsim.simulated / ucsim.wall),
                                                       benchmark::Counter::kIsRate);
    }
}
BENCHMARK(BM_SimSpeed)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
