// Line sampling: each watch callback samples SCL and SDA of every device,
// queues each change in the device window and decodes it at once; the bus
// timer drives the requested acknowledges one host state later.
#include "bus/LineSampling.h"

#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "chips/I2cDevice.h"
#include "host/HostLink.h"

namespace {

uint32_t LineAddress(const PinInfo& pin)
{
    return static_cast<uint32_t>(pin.Address.val);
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
        m_quietPorts.Clear();
        const uint64_t writesBefore = ModuleSfrWrites();
        if (!SampleDevices(ports, t))
            return;
        if (ModuleSfrWrites() == writesBefore) {
            m_quietPorts.Keep(ports);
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

// Inline in its one caller: it runs at every watch call.
[[gnu::always_inline]] inline bool CDeviceListDlg::SampleDevices(PortReads& ports, uint64_t t)
{
    // The count is read anew at each step: a decoder's model call may change it.
    for (size_t i = 0; i < m_devices.size(); ++i) {
        if (m_bSampledStale)
            GatherSampledLines();
        SampledLines& lines = m_sampled[i];
        const uint8_t scl = static_cast<uint8_t>(ports.Read(lines.sclAddress) & lines.sclMask);
        const uint8_t sda = static_cast<uint8_t>(ports.Read(lines.sdaAddress) & lines.sdaMask);
        const bool sclChanged = scl != lines.sclLevel;
        const bool sdaChanged = sda != lines.sdaLevel;
        if (!sclChanged && !sdaChanged)
            continue;
        CDeviceDlg* dlg = lines.dlg;
        if (sdaChanged && sda != 0 && dlg && dlg->SdaHeldLow()) {
            WriteHostSfr(lines.sdaAddress, 0, lines.sdaMask);
            return false;
        }
        lines.sclLevel = scl;
        lines.sdaLevel = sda;
        m_devices[i].SCL_Info.value = scl;
        m_devices[i].SDA_Info.value = sda;
        if (!dlg)
            continue;
        dlg->ProcessSample(LineSample{scl, sclChanged ? t : 0, sda, sdaChanged ? t : 0});
    }
    return true;
}

void CDeviceListDlg::GatherSampledLines()
{
    m_sampled.clear();
    for (const DeviceEntry& device : m_devices) {
        const PinInfo& scl = device.SCL_Info;
        const PinInfo& sda = device.SDA_Info;
        m_sampled.push_back({LineAddress(scl), LineAddress(sda), scl.MASK, sda.MASK, scl.value, sda.value, device.pDlg});
    }
    m_bSampledStale = false;
}

void CDeviceListDlg::ForgetQuietPorts()
{
    m_quietPorts.Clear();
    m_bSampledStale = true;
}

void CDeviceListDlg::NoteSdaDriven(const CDeviceDlg* dlg, uint8_t level)
{
    for (size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].pDlg == dlg) {
            m_devices[i].SDA_Info.value = level;
            if (!m_bSampledStale)
                m_sampled[i].sdaLevel = level;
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
