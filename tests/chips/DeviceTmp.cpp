// The placeholder chip "TMP_DEVICE": its answers to the window and, on the
// bus, an acknowledged address, refused command bytes and 0x00 reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DeviceTmp.h"
#include "chips/InfoDlg.h"
#include "kit/Inspect.h"
#include "kit/TestSupport.h"
#include "support/I2cMaster.h"
#include "support/ModuleHost.h"

namespace {

using test::ModuleHost;

// Two of the tests build a device window by hand, without a device list, and call the chip model's
// methods on it directly. The last one adds the device through the module's list and talks to it
// with a bus master, so the same answers come back through the bus decoding. The fixture's host
// belongs to a single test, as gtest builds a fresh fixture for each. A window from MakeWindow is
// owned by its test, while the bus test looks its window up by title and keeps a plain pointer.
class DeviceTmpTest : public ::testing::Test {
protected:
    std::unique_ptr<CDeviceDlg> MakeWindow()
    {
        auto dlg = std::make_unique<CDeviceDlg>(ModuleHost::Device("TMP_DEVICE", 0x90), nullptr);
        // No list hands this window its address, so it is set here. The tests rely on m_pDevice
        // pointing at the chip model once this helper returns.
        dlg->m_nDevAddr = 0x90;
        dlg->LoadChipParams();
        return dlg;
    }

    static bool HasInfoItem(CDeviceDlg& dlg)
    {
        for (const kit::Menu::Item& item : dlg.getSystemMenu()->items())
            if (item.id == IDC_DEV_SYS_INFO)
                return true;
        return false;
    }

    ModuleHost m_host;
};

TEST_F(DeviceTmpTest, AnswersOfThePlaceholder)
{
    auto dlg = MakeWindow();
    auto* model = dynamic_cast<CDeviceTmp*>(dlg->m_pDevice);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_pWnd, dlg.get());
    EXPECT_EQ(model->m_bViewBuilt, 1);
    // The view is already built at this point, so the call has to give the description without
    // adding labels: the count below stays at 3.
    EXPECT_EQ(model->CreateView(), "Temperature Sensor");
    EXPECT_EQ(dlg->m_labels.size(), 3u);  // no controls of its own
    EXPECT_FALSE(HasInfoItem(*dlg));
    EXPECT_EQ(model->OnEditValue(IDC_DEV_MODEL_FIRST, "x"), "a");

    // Set to 1 first, so that the 0 after Reset is an effect of Reset.
    dlg->m_bCmdAck = 1;
    model->Reset();
    EXPECT_EQ(dlg->m_bCmdAck, 0);
    dlg->m_byData = 0x5A;
    EXPECT_EQ(model->OnCommandByte(), "a");
    EXPECT_EQ(dlg->m_bCmdDone, 1);
    EXPECT_EQ(dlg->m_bCmdAck, 0);
    dlg->m_byData = 0;
    model->OnReadByte();
    EXPECT_EQ(dlg->m_byData, 0);
    model->OnWriteByte();
    EXPECT_EQ(dlg->m_bAckRequest, 0);
    model->OnMouseOver(IDC_DEV_MODEL_FIRST);
    EXPECT_EQ(model->m_tip.m_nShownId, 0u);
}

TEST_F(DeviceTmpTest, ShowInfoOpensTheInfoDialogModally)
{
    auto dlg = MakeWindow();
    std::string title;
    std::string datasheet;
    // The hook acts while the dialog is open and ends it, so ShowInfo can return. The texts are
    // copied out because the checks run after that.
    kit::test::ScopedModalHook hook([&](kit::Dialog& d) {
        title = d.getWindowText();
        if (auto* info = dynamic_cast<CInfoDlg*>(&d))
            datasheet = info->m_linkDatasheet.getUrl();
        d.endDialog(kit::IdOk);
    });
    dlg->m_pDevice->ShowInfo();
    EXPECT_EQ(title, "Info to PCF8583");
    EXPECT_EQ(datasheet, CatalogueLink(2, 4, "PCF8583", 2));
}

TEST_F(DeviceTmpTest, OnTheBusTheAddressIsAcknowledgedAndTheCommandIsNot)
{
    ASSERT_TRUE(m_host.initialised());
    CDeviceListDlg* list = m_host.toggleList();
    ASSERT_NE(list, nullptr);
    list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    const auto windows = kit::findTopLevelWindows("TMP_DEVICE (ID: 0)");
    ASSERT_EQ(windows.size(), 1u);
    auto* dlg = dynamic_cast<CDeviceDlg*>(windows[0]);
    ASSERT_NE(dlg, nullptr);
    dlg->showWindow(kit::SwShowNormal);

    test::I2cMaster master(m_host.host(), {1, 6}, {1, 7});
    master.idle();
    master.start();
    EXPECT_TRUE(master.writeByte(0x90));
    EXPECT_FALSE(master.writeByte(0x12));
    EXPECT_EQ(dlg->getDlgItemText(IDC_DEV_CMD_STATUS), "a");
    master.stop();
    // The first result is the address, then one per data byte: the address is acknowledged and
    // both bytes are refused.
    EXPECT_EQ(master.write(0x90, {0x12, 0x34}), (std::vector<bool>{true, false, false}));
    dlg->RefreshLog();
    EXPECT_EQ(dlg->getDlgItemText(IDC_DEV_DESCRIPTION).substr(0, 18), "Temperature Sensor");

    EXPECT_EQ(master.read(0x90, 2), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_FALSE(HasInfoItem(*dlg));
}

}  // namespace
