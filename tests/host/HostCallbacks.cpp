// The menu item's and the window record's callbacks with the device list
// window: toggling, the close box, term while open, the window update.
#include <gtest/gtest.h>

#include <filesystem>

#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "host/HostLink.h"
#include "kit/TestSupport.h"
#include "support/Files.h"
#include "support/I2cMaster.h"
#include "support/ModuleHost.h"

namespace fs = std::filesystem;

namespace {

using test::ModuleHost;

// Runs the callbacks through a ModuleHost with a fresh project folder for each test, and reads the
// results from the module's globals.
class HostCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.initialised());
        m_project = test::FreshTestFolder("wendra-hostcb-");
        m_module.host().setProjectDir(m_project.string());
        // Preset to -1, so that a test can tell whether the close processing wrote the rectangle.
        for (int32_t& edge : g_hostWindow.rect)
            edge = -1;
    }
    // Runs while m_module still exists. If SetUp() stopped early, m_project is empty and nothing
    // is removed.
    void TearDown() override { fs::remove_all(m_project); }

    bool WinPosWritten() const { return fs::exists(m_project / "WinPos.ini"); }

    ModuleHost m_module;
    fs::path m_project;
};

TEST_F(HostCallbacksTest, MenuItemOpensAndClosesTheList)
{
    CDeviceListDlg* list = m_module.toggleList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isWindowVisible());
    EXPECT_EQ(g_hostWindow.window, list->GetSafeHwnd());
    list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));

    // The same call closes an open list and then gives null.
    EXPECT_EQ(m_module.toggleList(), nullptr);
    EXPECT_EQ(g_hostWindow.window, nullptr);
    EXPECT_EQ(g_hostWindow.word0, 0u);
    EXPECT_NE(g_hostWindow.rect[2], -1) << "the close processing wrote the rectangle";
    EXPECT_TRUE(WinPosWritten());
}

TEST_F(HostCallbacksTest, CloseBoxThenMenuItemGivesAFreshList)
{
    CDeviceListDlg* list = m_module.toggleList();
    ASSERT_NE(list, nullptr);
    list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    kit::test::closeBox(*list);
    // The close box destroys the window but leaves the global pointer set, so the pointer alone
    // doesn't tell whether a list is open. The window handle does.
    EXPECT_EQ(g_pDeviceListDlg, list);
    EXPECT_EQ(list->GetSafeHwnd(), nullptr);
    EXPECT_EQ(g_hostWindow.window, nullptr);

    CDeviceListDlg* fresh = m_module.toggleList();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->GetSafeHwnd(), nullptr);
    // Devices added to the closed list are not carried over to the next one.
    EXPECT_TRUE(fresh->m_devices.empty());
    EXPECT_EQ(fresh->m_list.getItemCount(), 0);
    EXPECT_EQ(g_hostWindow.window, fresh->GetSafeHwnd());
}

TEST_F(HostCallbacksTest, TermWhileOpenWritesNothing)
{
    CDeviceListDlg* list = m_module.toggleList();
    ASSERT_NE(list, nullptr);
    list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    // Code 2 deletes the list without the close processing, so neither WinPos.ini nor the host's
    // rectangle is written.
    EXPECT_EQ(AgsiEntry(2, nullptr), 1);
    EXPECT_EQ(g_pDeviceListDlg, nullptr);
    EXPECT_FALSE(WinPosWritten());
    for (int32_t edge : g_hostWindow.rect)
        EXPECT_EQ(edge, -1);
    g_hostWindow.window = nullptr;  // the host forgets the deleted window
}

TEST_F(HostCallbacksTest, UpdateRefreshesTheDeviceWindowsOnceLinesWereActive)
{
    CDeviceListDlg* list = m_module.toggleList();
    ASSERT_NE(list, nullptr);
    list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    CDeviceDlg* dlg = list->m_devices[0].pDlg;
    dlg->showWindow(kit::SwShow);
    // Expands the window. The log is compared below with the window both shown and expanded.
    dlg->OnAdvance();
    ASSERT_EQ(dlg->m_bShown, 1);
    ASSERT_EQ(dlg->m_bExpanded, 1);

    test::I2cMaster master(m_module.host(), {1, 6}, {1, 7});
    master.start();
    ASSERT_EQ(dlg->m_nLogHead, 2);
    // The start has already put two entries in the log. With the flag at 0 an update leaves the
    // visible list at 0 rows, with 1 it brings in both.
    g_bLineActivity = 0;
    m_module.host().updateWindows();
    EXPECT_EQ(dlg->m_logList.getItemCount(), 0);
    g_bLineActivity = 1;
    m_module.host().updateWindows();
    EXPECT_EQ(dlg->m_logList.getItemCount(), 2);
    EXPECT_EQ(dlg->m_logList.getItemText(0, 3), "I2C start") << "newest on top";

    // The list object outlives its window, so bus traffic and an update after the close have to
    // cope with a list that has no window.
    kit::test::closeBox(*list);
    master.stop();
    m_module.host().updateWindows();  // a closed list is not refreshed
    EXPECT_EQ(g_pDeviceListDlg, list);
}

}  // namespace
