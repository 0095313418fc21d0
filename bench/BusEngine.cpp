// Sampled bus edges per second through line sampling, decoding and logging,
// for 1, 4 and 16 devices on one bus, and the process's peak memory after
// 10 million edges against after 1 million. The program is the host: the
// module is linked in whole and a master writes the port bits as the program
// would, one host state between edges.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "chips/I2cDevice.h"
#include "host/HostLink.h"
#include "bench/QtBenchmarkMain.h"
#include "sim/Host.h"
#include "sim/HostFunctions.h"

namespace {

constexpr int kPort = 1;
constexpr int kSclBit = 6;
constexpr int kSdaBit = 7;
constexpr uint8_t kAddress = 0x90;

// A chip that acknowledges every byte and sends a counter.
class AckingChip : public CI2cDevice {
public:
    explicit AckingChip(CDeviceDlg& w) : w(w) {}
    void ShowInfo() override {}
    std::string OnEditValue(unsigned int, std::string) override { return {}; }
    void OnCheckButton(unsigned int, int) override {}
    void Reset() override {}
    void OnReadByte() override { w.m_byData = m_next++; }
    void OnWriteByte() override { w.m_bAckRequest = 1; }
    std::string OnCommandByte() override
    {
        w.m_bCmdAck = 1;
        w.m_bCmdDone = 1;
        return "ok";
    }
    std::string CreateView() override { return {}; }
    void OnStop() override {}
    void OnMouseOver(unsigned int) override {}

private:
    CDeviceDlg& w;
    uint8_t m_next = 0;
};

// The master: writes a line only when its pin differs, so every write is an
// edge, and counts them.
class Master {
public:
    explicit Master(sim::Host& host) : m_host(host) {}

    uint64_t edges() const { return m_edges; }

    void transfers()
    {
        start();
        writeByte(kAddress);
        for (int i = 0; i < 16; ++i)
            writeByte(uint8_t(0x5A + i));
        stop();
        start();
        writeByte(kAddress | 1);
        for (int i = 0; i < 16; ++i)
            readByte(i < 15);
        stop();
    }

private:
    bool pin(int bit) const { return (m_host.readSfr(sim::kPortSfr[kPort]) >> bit) & 1; }
    void set(int bit, bool high, bool wait = true)
    {
        if (pin(bit) == high)
            return;
        m_host.writePortBit(kPort, bit, high);
        if (wait)
            m_host.advance(1);
        ++m_edges;
    }
    void scl(bool high) { set(kSclBit, high); }
    void sda(bool high) { set(kSdaBit, high); }
    void start()
    {
        sda(false);
        scl(false);
    }
    void stop()
    {
        sda(false);
        scl(true);
        sda(true);
    }
    void clock()
    {
        scl(true);
        scl(false);
    }
    // SDA is released in the state of the eighth SCL fall, before the
    // device's acknowledge one state later.
    void writeByte(uint8_t value)
    {
        for (int bit = 7; bit >= 0; --bit) {
            sda((value >> bit) & 1);
            scl(true);
            set(kSclBit, false, bit != 0);
        }
        sda(true);
        clock();
    }
    void readByte(bool ack)
    {
        for (int bit = 0; bit < 8; ++bit)
            clock();
        // The acknowledge bit is always written: SDA may have been freed by
        // the device since the last sample.
        m_host.writePortBit(kPort, kSdaBit, !ack);
        m_host.advance(1);
        ++m_edges;
        clock();
    }

    sim::Host& m_host;
    uint64_t m_edges = 0;
};

// The host with the module initialised, the device list open and `devices`
// acknowledging devices on P1.6/P1.7.
std::string SourceDir();

class Bus {
public:
    explicit Bus(int devices, bool checkTiming = false) : m_master(m_host)
    {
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
            dlg->m_pDevice = new AckingChip(*dlg);
            dlg->m_bCheckTiming = checkTiming ? 1 : 0;
        }
    }
    ~Bus()
    {
        AgsiEntry(2, nullptr);
        g_hostWindow.window = nullptr;
    }

    Master& master() { return m_master; }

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
    Master m_master;
};

std::string SourceDir()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/bench/"));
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

void RunEdges(Master& master, uint64_t edges)
{
    while (master.edges() < edges)
        master.transfers();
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
    Master& master = bus.master();
    const uint64_t before = master.edges();
    for (auto _ : state)
        master.transfers();
    const double edges = double(master.edges() - before);
    state.counters["edges/s"] = benchmark::Counter(edges, benchmark::Counter::kIsRate);
    state.counters["device_edges/s"] = benchmark::Counter(edges * double(state.range(0)), benchmark::Counter::kIsRate);
}

void BM_BusEdges(benchmark::State& state) { BusEdges(state, false); }
void BM_BusEdgesCheckTiming(benchmark::State& state) { BusEdges(state, true); }
BENCHMARK(BM_BusEdges)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_BusEdgesCheckTiming)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
    // The module looks the host functions up by name in this executable, so
    // they are linked in.
    AgsiGetStates();
    return RunBenchmarksInQtApplication(argc, argv);
}
