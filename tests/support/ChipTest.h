// A device window of one chip model in the device list of a fresh module
// host, its bus on P1.6 (SCL) and P1.7 (SDA), driven by the test bus master
// through the real decoder, by the host's registers and by synthetic clicks
// and typing.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Format.h"
#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "bus/DeviceListDlg.h"
#include "kit/Controls.h"
#include "kit/TestSupport.h"
#include "res/DeviceListMenu.h"
#include "sim/Host.h"
#include "support/I2cMaster.h"
#include "support/ModuleHost.h"

namespace test {

template <class Model>
class ChipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.initialised());
        OpenList();
    }

    // Opens the device list window with the bus idle.
    void OpenList()
    {
        m_list = m_module.toggleList();
        ASSERT_NE(m_list, nullptr);
        m_master.idle();
    }

    // Adds a device of the chip at the bus address (write form) with its
    // extra lines (default: not wired).
    CDeviceDlg* Add(const std::string& chip, uint8_t address, const PinInfo& add1 = {}, const PinInfo& add2 = {})
    {
        DeviceInfo d = ModuleHost::Device(chip, address);
        d.ADD1_Info = add1;
        d.ADD2_Info = add2;
        m_list->AddDevice(d);
        return m_list->m_devices.back().pDlg;
    }

    // Adds the device under test: m_dlg, m_chip, and the address Write and
    // Read use.
    void Open(const std::string& chip, uint8_t address, const PinInfo& add1 = {}, const PinInfo& add2 = {})
    {
        m_address = address;
        m_dlg = Add(chip, address, add1, add2);
        m_chip = dynamic_cast<Model*>(m_dlg->m_pDevice);
        ASSERT_NE(m_chip, nullptr) << chip;
    }

    // Deletes the device of a list row as the user does: "Delete" from the
    // row's context menu.
    void DeleteRow(int row)
    {
        m_list->moveWindow(40, 40, 900, 420);  // every row in view
        const kit::Rect r = m_list->m_list.getItemRect(row);
        const kit::Point at{r.left + 10, (r.top + r.bottom) / 2};
        kit::test::ScopedPopupMenuHook hook([](const kit::Menu&, kit::Point) { return int(ID_DELETE_DEVICE); });
        kit::test::moveMouse(m_list->m_list, at);
        kit::test::rightClick(m_list->m_list, at);
        kit::test::processEvents();
    }

    sim::Host& host() { return m_module.host(); }

    std::string Text(unsigned int id) { return m_dlg->getDlgItemText(int(id)); }

    // A register name of the device under test: its id in the format.
    std::string Name(const char* format) { return Format(format, m_dlg->m_nId); }

    // A register's value; 0xDEADBEEF when there is no such register.
    uint32_t Register(const std::string& name)
    {
        uint32_t value = 0xDEADBEEF;
        host().readVtreg(host().findVtreg(name), value);
        return value;
    }
    void SetRegister(const std::string& name, uint32_t value)
    {
        ASSERT_TRUE(host().setVtreg(name, value)) << name;
    }
    float FloatRegister(const std::string& name)
    {
        uint32_t bits = 0;
        EXPECT_TRUE(host().readVtreg(host().findVtreg(name), bits)) << name;
        return std::bit_cast<float>(bits);
    }
    void SetFloatRegister(const std::string& name, float value) { SetRegister(name, std::bit_cast<uint32_t>(value)); }

    // A port line's level as the pins show it.
    bool LineHigh(PortLine line) { return (host().readSfr(sim::kPortSfr[line.port]) & (1u << line.bit)) != 0; }

    // A write transfer to the device under test; every byte is acknowledged.
    void Write(std::vector<uint8_t> bytes)
    {
        EXPECT_EQ(m_master.write(m_address, bytes), std::vector<bool>(bytes.size() + 1, true));
    }
    std::vector<uint8_t> Read(int count) { return m_master.read(m_address, count); }

    // The first byte written, a repeated START and count bytes read, then
    // STOP; m_statusAfterFirst keeps the command status line as the first
    // byte left it.
    std::vector<uint8_t> ReadAfter(uint8_t first, int count)
    {
        m_master.start();
        EXPECT_TRUE(m_master.writeByte(m_address));
        EXPECT_TRUE(m_master.writeByte(first));
        m_statusAfterFirst = Text(IDC_DEV_CMD_STATUS);
        m_master.repeatedStart();
        EXPECT_TRUE(m_master.writeByte(uint8_t(m_address | 1)));
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back(m_master.readByte(i + 1 < count));
        m_master.stop();
        return bytes;
    }

    // Clicks a control of the window as the user does.
    void Click(unsigned int id) { ASSERT_TRUE(kit::test::clickControl(*m_dlg, int(id))) << id; }

    // Selects the whole text of an edit and types into it.
    void Type(unsigned int id, const std::string& text)
    {
        auto* edit = dynamic_cast<kit::Edit*>(m_dlg->getDlgItem(int(id)));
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
    CDeviceDlg* m_dlg = nullptr;
    Model* m_chip = nullptr;
    uint8_t m_address = 0;
    std::string m_statusAfterFirst;
};

}  // namespace test
