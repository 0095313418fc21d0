// Sampled bus edges per second through line sampling, decoding and logging,
// for 1, 4 and 16 devices on one bus, and the process's peak memory after
// 10 million edges against after 1 million. The program is the host: the
// module is linked in whole and the test bus master (tests/support) writes
// the port bits as the program would, one host state between its edges. Its
// writes that leave a line at its level (the acknowledge bit of a read, a
// released SDA) are timed but not counted as edges. Beside it, sigrok's I2C
// decoder (sigrok-cli from PATH) decodes a capture of the same transfers
// taken from the bus. Not measured: the 8051 core and the windows' painting.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/QtBenchmarkMain.h"
#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "chips/ChipModel.h"
#include "host/HostLink.h"
#include "sim/Host.h"
#include "sim/HostFunctions.h"
#include "support/I2cMaster.h"

namespace {

constexpr int kPort = 1;
constexpr int kSclBit = 6;
constexpr int kSdaBit = 7;
constexpr uint8_t kAddress = 0x90;

// A chip that acknowledges every byte and sends a counter.
class AckingChip : public CChipModel {
public:
    explicit AckingChip(CDeviceDlg* w) : CChipModel(w) {}
    void Reset() override {}
    void OnReadByte() override { m_pWnd->m_byData = m_next++; }
    void OnWriteByte() override { m_pWnd->m_bAckRequest = 1; }
    std::string OnCommandByte() override
    {
        m_pWnd->m_bCmdAck = 1;
        m_pWnd->m_bCmdDone = 1;
        return "ok";
    }
    std::string CreateView() override { return {}; }

private:
    uint8_t m_next = 0;
};

// One host state between the master's edges; SDA is released in the state of
// the eighth SCL fall, before the device's acknowledge one state later.
test::I2cTiming Tight()
{
    test::I2cTiming t;
    t.hold = 1;
    t.setup = 1;
    t.high = 1;
    t.startHold = 1;
    t.stopSetup = 1;
    t.busFree = 1;
    t.ackRelease = 0;
    return t;
}

// A write of 16 bytes and a read of 16, each with its START and STOP.
void Transfers(test::I2cMaster& master)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i)
        bytes.push_back(uint8_t(0x5A + i));
    master.write(kAddress, bytes);
    master.read(kAddress, 16);
}

// The host with the module initialised, the device list open and `devices`
// acknowledging devices on P1.6/P1.7.
std::string SourceDir();

class Bus {
public:
    explicit Bus(int devices, bool checkTiming = false)
        : m_master(m_host, {kPort, kSclBit}, {kPort, kSdaBit})
    {
        m_master.timing() = Tight();
        uint32_t processor = sim::Host::kProcessor8051;
        AgsiEntry(0, &processor);
        HostInitRecord record = {dlopen(nullptr, RTLD_NOW), 0, 0, 0, 0};
        AgsiEntry(1, &record);
        g_helpPath = SourceDir() + "/examples/Wendra.HLP";
        m_host.pickMenuItem(0);
        for (int i = 0; i < devices; ++i) {
            g_pDeviceListDlg->AddDevice(Device());
            CDeviceDlg* dlg = g_pDeviceListDlg->m_devices.back().pDlg;
            delete dlg->m_pDevice;
            dlg->m_pDevice = new AckingChip(dlg);
            dlg->m_bCheckTiming = checkTiming ? 1 : 0;
        }
    }
    ~Bus()
    {
        AgsiEntry(2, nullptr);
        g_hostWindow.window = nullptr;
    }

    test::I2cMaster& master() { return m_master; }

private:
    static DeviceInfo Device()
    {
        DeviceInfo d;
        auto wire = [](PinInfo& pin, int bit, const char* role) {
            pin.Address.val = sim::kPortSfr[kPort];
            pin.Address.Ok = 1;
            pin.SFR = 1;
            pin.MASK = uint8_t(1u << bit);
            pin.SymbolName = role;
            pin.Symbol = std::string("P1.") + std::to_string(bit);
        };
        wire(d.SCL_Info, kSclBit, "SCL");
        wire(d.SDA_Info, kSdaBit, "SDA");
        d.DevAddr = kAddress;
        d.DevName = "TMP_DEVICE";
        return d;
    }

    sim::Host m_host;
    test::I2cMaster m_master;
};

std::string SourceDir()
{
    return WENDRA_SOURCE_DIR;
}

// Peak resident memory of the process (VmHWM) in kB.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void RunEdges(test::I2cMaster& master, uint64_t edges)
{
    while (master.edges() < edges)
        Transfers(master);
}

// Registered first, so that no other run has raised the peak before it.
void BM_PeakMemory(benchmark::State& state)
{
    for (auto _ : state) {
        Bus bus(1);
        RunEdges(bus.master(), 1'000'000);
        const long after1M = PeakKb();
        RunEdges(bus.master(), 10'000'000);
        const long after10M = PeakKb();
        state.counters["peak_kB_1M"] = double(after1M);
        state.counters["peak_kB_10M"] = double(after10M);
        state.counters["growth_pct"] = after1M > 0 ? 100.0 * double(after10M - after1M) / double(after1M) : 0;
    }
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BusEdges(benchmark::State& state, bool checkTiming)
{
    Bus bus(int(state.range(0)), checkTiming);
    test::I2cMaster& master = bus.master();
    master.idle();
    const uint64_t before = master.edges();
    for (auto _ : state)
        Transfers(master);
    const double edges = double(master.edges() - before);
    state.counters["edges/s"] = benchmark::Counter(edges, benchmark::Counter::kIsRate);
    state.counters["device_edges/s"] = benchmark::Counter(edges * double(state.range(0)), benchmark::Counter::kIsRate);
}

void BM_BusEdges(benchmark::State& state) { BusEdges(state, false); }
void BM_BusEdgesCheckTiming(benchmark::State& state) { BusEdges(state, true); }
BENCHMARK(BM_BusEdges)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_BusEdgesCheckTiming)->Arg(1);

// The same transfers as a logic capture of the bus with one device: one
// sample per change of the lines (bit 0 SCL, bit 1 SDA), the device's
// acknowledges and read bits included, taken after every write and wait of
// the master.
class Capture {
public:
    explicit Capture(uint64_t edges)
    {
        Bus bus(1);
        test::I2cMaster& master = bus.master();
        master.idle();
        master.setObserver([this, &master] { record(master.readScl(), master.readSda()); });
        record(master.readScl(), master.readSda());
        do {
            Transfers(master);
            m_dataBytes += 2 * 16;
        } while (this->edges() < edges);
        master.setObserver(nullptr);
    }

    uint64_t edges() const { return m_samples.size() - 1; }
    const std::vector<uint8_t>& samples() const { return m_samples; }
    // Data bytes written and read.
    size_t dataBytes() const { return m_dataBytes; }

private:
    void record(bool scl, bool sda)
    {
        const uint8_t sample = uint8_t((scl ? 1 : 0) | (sda ? 2 : 0));
        if (m_samples.empty() || m_samples.back() != sample)
            m_samples.push_back(sample);
    }

    std::vector<uint8_t> m_samples;
    size_t m_dataBytes = 0;
};

// sigrok-cli's full path from PATH, or empty.
std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// A fresh folder for the captures, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wendra-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

bool WriteCapture(const std::filesystem::path& file, const Capture& capture)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(capture.samples().data()), std::streamsize(capture.samples().size()));
    return bool(out);
}

size_t CountLinesWith(const std::filesystem::path& file, const std::string& text)
{
    std::ifstream in(file);
    std::string line;
    size_t count = 0;
    while (std::getline(in, line))
        count += line.find(text) != std::string::npos;
    return count;
}

struct SigrokRun {
    double seconds = 0;
    size_t dataBytes = 0;  // "Data write" and "Data read" annotations
    bool ok = false;
};

// Wall time of sigrok-cli decoding `capture` with all I2C annotations shown.
SigrokRun RunSigrok(const std::string& sigrok, const std::filesystem::path& folder, const Capture& capture)
{
    const std::filesystem::path input = folder / "capture.bin";
    const std::filesystem::path output = folder / "annotations.txt";
    if (!WriteCapture(input, capture))
        return {};
    const std::string cmd = "'" + sigrok + "' -i '" + input.string() +
        "' -I binary:numchannels=2:samplerate=1000000 -P i2c:scl=0:sda=1 -A i2c > '" + output.string() +
        "' 2>/dev/null < /dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const auto end = std::chrono::steady_clock::now();
    SigrokRun run;
    run.seconds = std::chrono::duration<double>(end - start).count();
    run.ok = rc == 0;
    run.dataBytes = CountLinesWith(output, "Data write") + CountLinesWith(output, "Data read");
    return run;
}

// Seconds the module takes for `edges` edges with one device.
double WendraSeconds(uint64_t edges)
{
    Bus bus(1);
    const auto start = std::chrono::steady_clock::now();
    RunEdges(bus.master(), edges);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

// sigrok's I2C decoder on the same traffic as BM_BusEdges/1. Its start-up
// (one transfer's capture) is subtracted; wendra_x_sigrok is the module's
// edges per second over sigrok's, the module timed here on the same count.
void BM_SigrokI2cEdges(benchmark::State& state)
{
    const std::string sigrok = FindOnPath("sigrok-cli");
    if (sigrok.empty()) {
        state.SkipWithError("sigrok-cli not on PATH (Debian package sigrok-cli): no peer to compare with");
        return;
    }
    TempFolder folder;
    if (folder.path().empty()) {
        state.SkipWithError("no temporary folder for the sigrok capture");
        return;
    }
    const Capture tiny(1);
    const Capture capture(uint64_t(state.range(0)));
    SigrokRun startup;
    SigrokRun run;
    for (auto _ : state) {
        startup = RunSigrok(sigrok, folder.path(), tiny);
        run = RunSigrok(sigrok, folder.path(), capture);
        if (!startup.ok || !run.ok || startup.dataBytes != tiny.dataBytes() || run.dataBytes != capture.dataBytes()) {
            state.SkipWithError("sigrok-cli failed or decoded other bytes than were sent");
            return;
        }
        state.SetIterationTime(run.seconds - startup.seconds);
    }
    const double edges = double(capture.edges());
    const double sigrokRate = edges / (run.seconds - startup.seconds);
    const double wendraRate = edges / WendraSeconds(capture.edges());
    state.counters["edges"] = edges;
    state.counters["startup_s"] = startup.seconds;
    state.counters["sigrok_edges/s"] = sigrokRate;
    state.counters["wendra_edges/s"] = wendraRate;
    state.counters["wendra_x_sigrok"] = wendraRate / sigrokRate;
}
BENCHMARK(BM_SigrokI2cEdges)->Arg(2'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // The module looks the host functions up by name in this executable, so
    // they are linked in.
    AgsiGetStates();
    return RunBenchmarksInQtApplication(argc, argv);
}
