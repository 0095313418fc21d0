// Line sampling: each watch callback samples SCL and SDA of every device,
// queues each change in the device window and decodes it at once; the bus
// timer drives the requested acknowledges one host state later.
#include "bus/LineSampling.h"

#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "chips/I2cDevice.h"
#include "host/HostLink.h"

namespace {

// One line's read for a pass: the level to store and whether it changed.
struct LineRead {
    uint8_t level;
    bool changed;
};

// The line's bits of a host read that covered at least the line's mask.
LineRead LineInRead(const PinInfo& pin, uint32_t read)
{
    const uint32_t value = read & pin.MASK;
    if (value == pin.value)
        return {pin.value, false};
    return {static_cast<uint8_t>(value), true};
}

struct LineReads {
    LineRead scl;
    LineRead sda;
};

uint32_t LineAddress(const PinInfo& pin)
{
    return static_cast<uint32_t>(pin.Address.val);
}

}  // namespace

uint32_t CDeviceListDlg::PortReads::Read(uint32_t address)
{
    if (m_nWrites != ModuleSfrWrites()) {
        m_ports.clear();
        m_nWrites = ModuleSfrWrites();
    }
    for (const Port& port : m_ports)
        if (port.address == address)
            return port.value;
    uint32_t value = 0;
    uint32_t previous = 0;
    g_hostFuncs.AgsiReadSFR(address, &value, &previous, 0xFF);
    m_ports.push_back({address, value});
    return value;
}

bool CDeviceListDlg::PortReads::Unchanged(const std::vector<Port>& before)
{
    if (before.empty())
        return false;
    for (const Port& port : before)
        if (Read(port.address) != port.value)
            return false;
    return true;
}

namespace {

// SCL and SDA of a device, from the pass's reads of its ports.
LineReads ReadLines(CDeviceListDlg::PortReads& ports, const PinInfo& scl, const PinInfo& sda)
{
    return {LineInRead(scl, ports.Read(LineAddress(scl))), LineInRead(sda, ports.Read(LineAddress(sda)))};
}

bool ListWindowOpen()
{
    return g_pDeviceListDlg && g_pDeviceListDlg->GetSafeHwnd();
}

}  // namespace

PinInfo WatchPin(PinInfo pin, int watch)
{
    if (!watch)
        return pin;
    const uint32_t address = static_cast<uint32_t>(pin.Address.val);
    if (pin.SFR == 1)
        g_hostFuncs.AgsiSetWatchOnSFR(address, OnSfrWatch, 1);
    else if (pin.VTREG != 1)
        g_hostFuncs.AgsiSetWatchOnMemory(address, address + pin.length, OnMemoryWatch, 2);
    return pin;
}

void OnSfrWatch()
{
    g_bLineActivity = 1;
    if (ListWindowOpen())
        g_pDeviceListDlg->SampleLines();
}

void OnMemoryWatch()
{
    if (!ListWindowOpen())
        return;
    g_bLineActivity = 1;
    g_pDeviceListDlg->SampleLines();
}

void ArmBusTimer()
{
    if (g_pDeviceListDlg)
        g_hostFuncs.AgsiSetTimer(g_busTimer, 1);
}

void OnBusTimer()
{
    if (g_pDeviceListDlg) {
        if (g_pDeviceListDlg->m_bAckPending)
            g_pDeviceListDlg->ApplyPendingAcks();
        else
            g_pDeviceListDlg->DeliverPendingStops();
    }
    g_hostFuncs.AgsiSetTimer(g_busTimer, AGSI_TIMER_STOP);
}

void OnSdaHoldWrite()
{
    if (!g_pDeviceListDlg)
        return;
    for (DeviceEntry& device : g_pDeviceListDlg->m_devices)
        if (device.pDlg)
            device.pDlg->ReadSdaHold();
}

void CDeviceListDlg::SampleLines()
{
    const uint64_t t = HostStates();
    // The ports are read once a pass and again only after the module wrote
    // one. When they hold what the last full pass left in every device's
    // stored levels and the module wrote none since, no line changed: only
    // the acknowledge scan runs.
    PortReads ports;
    // A module write since (the bus timer's acknowledge) may have moved a
    // device's stored level without a pass.
    if (m_nQuietWrites != ModuleSfrWrites() || !ports.Unchanged(m_quietPorts)) {
        m_quietPorts.clear();
        const uint64_t writesBefore = ModuleSfrWrites();
        if (!SampleDevices(ports, t))
            return;
        if (ModuleSfrWrites() == writesBefore) {
            m_quietPorts = ports.Taken();
            m_nQuietWrites = writesBefore;
        }
    }
    m_bAckPending = 0;
    for (const DeviceEntry& device : m_devices) {
        if (device.pDlg && device.pDlg->m_bAckRequest == 1) {
            m_bAckPending = 1;
            ArmBusTimer();
            break;
        }
    }
}

bool CDeviceListDlg::SampleDevices(PortReads& ports, uint64_t t)
{
    // The count is read anew at each step: a decoder's model call may change it.
    for (size_t i = 0; i < m_devices.size(); ++i) {
        DeviceEntry& device = m_devices[i];
        CDeviceDlg* dlg = device.pDlg;
        const auto [scl, sda] = ReadLines(ports, device.SCL_Info, device.SDA_Info);
        if (sda.changed && sda.level != 0 && dlg && dlg->SdaHeldLow()) {
            const PinInfo& line = device.SDA_Info;
            WriteHostSfr(LineAddress(line), 0, line.MASK);
            return false;
        }
        if (!scl.changed && !sda.changed)
            continue;
        device.SCL_Info.value = scl.level;
        device.SDA_Info.value = sda.level;
        if (!dlg)
            continue;
        dlg->ProcessSample(LineSample{scl.level, scl.changed ? t : 0, sda.level, sda.changed ? t : 0});
    }
    return true;
}

void CDeviceListDlg::ForgetQuietPorts()
{
    m_quietPorts.clear();
}

void CDeviceListDlg::NoteSdaDriven(const CDeviceDlg* dlg, uint8_t level)
{
    for (DeviceEntry& device : m_devices) {
        if (device.pDlg == dlg) {
            device.SDA_Info.value = level;
            return;
        }
    }
}

void CDeviceListDlg::ApplyPendingAcks()
{
    m_bAckPending = 0;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        CDeviceDlg* dlg = m_devices[i].pDlg;
        if (dlg && dlg->m_bAckRequest == 1) {
            dlg->DriveAck();
            dlg->m_bAckForced = 0;
        }
    }
}

void CDeviceListDlg::DeliverPendingStops()
{
    for (size_t i = 0; i < m_devices.size(); ++i) {
        CDeviceDlg* dlg = m_devices[i].pDlg;
        if (dlg && dlg->m_bBusy == 1) {
            if (dlg->m_pDevice)
                dlg->m_pDevice->OnStop();
            dlg->m_bBusy = 0;
        }
    }
}
