// A host for module tests: the simulator host core with the module that is
// linked into the test executable checked and initialised (the executable
// exports the host functions), and the chip database of examples/.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "agsi/agsi.h"
#include "bus/DeviceListDlg.h"
#include "bus/DeviceRecords.h"
#include "host/HostLink.h"
#include "sim/Host.h"
#include "support/I2cMaster.h"

namespace test {

class ModuleHost {
public:
    ModuleHost()
    {
        uint32_t processor = sim::Host::kProcessor8051;
        AgsiEntry(0, &processor);
        HostInitRecord record = {dlopen(nullptr, RTLD_NOW), 0, 0, 0, 0};
        m_initialised = AgsiEntry(1, &record) != 0;
        g_helpPath = SourceDir() + "/examples/Wendra.HLP";
        g_bLineActivity = 0;
        g_hostWindow.word0 = 0;
        g_hostWindow.window = nullptr;
    }
    ~ModuleHost()
    {
        AgsiEntry(2, nullptr);
        g_pDeviceListDlg = nullptr;
    }
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    bool initialised() const { return m_initialised; }
    sim::Host& host() { return m_host; }

    // Picks the module's menu item: opens the device list window, or closes it.
    CDeviceListDlg* toggleList()
    {
        m_host.pickMenuItem(0);
        return g_pDeviceListDlg;
    }

    static std::string SourceDir()
    {
        const char* dir = std::getenv("WENDRA_SOURCE_DIR");
        return dir ? dir : ".";
    }

    // A line on a port bit, as the connection-entry resolution gives it.
    static PinInfo PortBit(PortLine line, const std::string& role)
    {
        PinInfo pin;
        pin.Address.Mask = 0x207;
        pin.Address.Name = "P" + std::to_string(line.port) + "." + std::to_string(line.bit);
        pin.Address.val = sim::kPortSfr[line.port];
        pin.Address.Ok = 1;
        pin.SFR = 1;
        pin.MASK = uint8_t(1u << line.bit);
        pin.SymbolName = role;
        pin.Symbol = pin.Address.Name;
        return pin;
    }

    // A device on two port bits with its bus address in write form.
    static DeviceInfo Device(const std::string& chip, uint32_t address, PortLine scl = {1, 6},
                             PortLine sda = {1, 7})
    {
        DeviceInfo d;
        d.SCL_Info = PortBit(scl, "SCL");
        d.SDA_Info = PortBit(sda, "SDA");
        d.DevAddr = address;
        d.DevName = chip;
        return d;
    }

private:
    sim::Host m_host;
    bool m_initialised = false;
};

}  // namespace test
