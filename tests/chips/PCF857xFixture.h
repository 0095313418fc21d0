// A device window with an I/O expander on P1.6 (SCL) and P1.7 (SDA), its
// interrupt output on P3.2 unless told otherwise, driven by the test bus
// master through the real decoder and by synthetic clicks and typing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bus/DeviceControls.h"
#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "kit/Inspect.h"
#include "kit/TestSupport.h"
#include "sim/Host.h"
#include "support/I2cMaster.h"
#include "support/ModuleHost.h"

namespace test {

// How the device's first extra line (the interrupt output) is wired.
enum class Add1 { Sfr, NotWired, NotSfr };

inline PinInfo InterruptLine(Add1 wiring)
{
    PinInfo pin;
    if (wiring == Add1::Sfr) {
        pin = ModuleHost::PortBit({3, 2}, "_INT");
    } else if (wiring == Add1::NotSfr) {
        pin.Address.Name = "flag";
        pin.Address.val = 0x20;
        pin.Address.Ok = 1;
        pin.SFR = 0;
        pin.MASK = 0x01;
        pin.SymbolName = "_INT";
        pin.Symbol = "flag";
    }
    return pin;
}

class ExpanderTest : public ::testing::Test {
protected:
    // Adds a device of the chip at the bus address (write form).
    CDeviceDlg* AddExpander(const std::string& chip, uint8_t address, Add1 wiring = Add1::Sfr)
    {
        DeviceInfo d = ModuleHost::Device(chip, address);
        d.ADD1_Info = InterruptLine(wiring);
        m_list->AddDevice(d);
        return m_list->m_devices.back().pDlg;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_module.initialised());
        m_list = m_module.toggleList();
        ASSERT_NE(m_list, nullptr);
        m_master.idle();
    }

    sim::Host& host() { return m_module.host(); }

    // The device window as a picture in the build's bin directory.
    void Picture(CDeviceDlg& dlg, const std::string& name)
    {
        dlg.showWindow(kit::SwShowNormal);
        kit::test::processEvents();
        const char* dir = std::getenv("WENDRA_BIN_DIR");
        EXPECT_TRUE(kit::grabPng(dlg, std::string(dir != nullptr ? dir : ".") + "/" + name));
    }

    uint32_t Register(const std::string& name)
    {
        uint32_t value = 0xDEADBEEF;
        host().readVtreg(host().findVtreg(name), value);
        return value;
    }

    // The interrupt output P3.2 as the pins show it.
    bool InterruptLineHigh() { return (host().readSfr(0xB0) & 0x04) != 0; }

    // Clicks a check box of the window as the user does.
    void Click(CDeviceDlg* dlg, unsigned int id)
    {
        ASSERT_TRUE(kit::test::clickControl(*dlg, int(id))) << id;
    }

    // Selects the whole text of a masked edit and types into it.
    void Type(CDeviceDlg* dlg, unsigned int id, const std::string& text)
    {
        auto* edit = dynamic_cast<kit::Edit*>(dlg->getDlgItem(int(id)));
        ASSERT_NE(edit, nullptr) << id;
        edit->setSel(0, int(edit->getWindowText().size()));
        kit::test::typeText(*edit, text);
    }

    // The control's rectangle in the window's client coordinates.
    static kit::Rect ClientRect(CDeviceDlg* dlg, kit::Window& control)
    {
        return dlg->screenToClient(control.getWindowRect());
    }

    ModuleHost m_module;
    CDeviceListDlg* m_list = nullptr;
    I2cMaster m_master{m_module.host(), {1, 6}, {1, 7}};
};

}  // namespace test
