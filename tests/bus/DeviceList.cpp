// The device list window: its template, columns, AddDevice with its rows,
// watches and instance numbers, the State column, the close processing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "host/HostLink.h"
#include "support/ModuleHost.h"

namespace {

using test::ModuleHost;

// Number of watch requests per SFR address since the last SetUp. A count rather than a set, so
// that a second request for the same byte shows up as 2.
std::map<uint32_t, int> g_sfrWatches;
// The host's own function, kept so that the counter can pass calls on and TearDown can put it
// back.
AgsiSetWatchOnSFR_t g_hostSetWatchOnSfr = nullptr;

// Stands in for the host function in g_hostFuncs. It counts the request and then forwards it with
// the same arguments, so the module still gets its watch and the host's own result.
AgsiBool CountSfrWatch(uint32_t sfr, AgsiCallback callback, uint32_t access)
{
    ++g_sfrWatches[sfr];
    return g_hostSetWatchOnSfr(sfr, callback, access);
}

// The module is a member and so exists before SetUp runs and until after TearDown. That lets SetUp
// swap one entry of the module's host function table, and TearDown restore it while the module is
// still there.
class DeviceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.initialised());
        g_sfrWatches.clear();
        // Save first, then replace: the other way round CountSfrWatch would save itself and call
        // itself without end. Both happen before the list opens, so a watch requested during
        // opening would be counted too.
        g_hostSetWatchOnSfr = g_hostFuncs.AgsiSetWatchOnSFR;
        g_hostFuncs.AgsiSetWatchOnSFR = CountSfrWatch;
        m_list = m_module.toggleList();
        ASSERT_NE(m_list, nullptr);
    }
    void TearDown() override { g_hostFuncs.AgsiSetWatchOnSFR = g_hostSetWatchOnSfr; }

    // Texts of one row in column order: index 1 is the type, 5 the state and 6 the ID. The row is
    // a position in the control, which after a sort no longer matches the index in m_devices.
    std::vector<std::string> Row(int row) const
    {
        std::vector<std::string> texts;
        for (int col = 0; col < 7; ++col)
            texts.push_back(m_list->m_list.getItemText(row, col));
        return texts;
    }

    ModuleHost m_module;
    // Borrowed from the module; the fixture does not delete it.
    CDeviceListDlg* m_list = nullptr;
};

TEST_F(DeviceListTest, WindowFromTemplateWithSevenColumns)
{
    EXPECT_EQ(m_list->getWindowText(), "I\u00b2C-Bus");
    EXPECT_TRUE(m_list->isWindowVisible());
    EXPECT_EQ(m_list->m_list.getDlgCtrlID(), 2000);
    const std::vector<std::pair<std::string, int>> columns = {
        {"Name", 80}, {"Type", 90}, {"Address", 70}, {"SCL Con.", 100},
        {"SDA Con.", 100}, {"State", 75}, {"ID", 30},
    };
    // Has to be an ASSERT: the loop below indexes the expected table by column.
    ASSERT_EQ(m_list->m_list.getColumnCount(), 7);
    for (int col = 0; col < 7; ++col) {
        EXPECT_EQ(m_list->m_list.getColumnHeading(col), columns[size_t(col)].first);
        EXPECT_EQ(m_list->m_list.getColumnWidth(col), columns[size_t(col)].second);
    }
    // -1 means that no column has been sorted yet.
    EXPECT_EQ(m_list->m_nSortColumn, -1);
    EXPECT_EQ(m_list->m_bSortAscending, 1);
    EXPECT_EQ(m_list->m_bShowSfr, 1);
    kit::Menu* sysMenu = m_list->getSystemMenu();
    ASSERT_NE(sysMenu, nullptr);
    // Used as an existence check: the result is the entry's earlier state, or negative when the
    // menu has no entry 0x100.
    EXPECT_GE(sysMenu->enableMenuItem(0x100, kit::mf::Enabled), 0) << "the about item is appended";
    EXPECT_GT(m_list->m_chips.Size(), 0u) << "the chip database is read";
}

TEST_F(DeviceListTest, AddedDeviceFillsItsRowAndWindow)
{
    DeviceInfo d = ModuleHost::Device("TMP_DEVICE", 0x9E);
    // Deliberately unlike the database's type, so the checks below show that AddDevice replaces
    // the caller's text in the row, in the entry and in the window's copy.
    d.DevType = "given by the caller";
    m_list->AddDevice(d);
    ASSERT_EQ(m_list->m_devices.size(), 1u);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"TMP_DEVICE", "Placeholder", "0x9E", "P1.6", "P1.7", "Idle", "0"}));
    const DeviceEntry& entry = m_list->m_devices[0];
    EXPECT_EQ(entry.DevType, "Placeholder");
    // The level is kept as the bit in its place in the port byte, not as 0 or 1: P1.6 high gives 1
    // << 6 = 0x40, P1.7 high gives 0x80.
    EXPECT_EQ(entry.SCL_Info.value, 0x40) << "the starting levels are read";
    EXPECT_EQ(entry.SDA_Info.value, 0x80);
    CDeviceDlg* dlg = entry.pDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->m_nId, 0);
    EXPECT_EQ(dlg->m_nDevAddr, 0x9E);
    EXPECT_EQ(dlg->m_info.DevType, "Placeholder");
    EXPECT_NE(dlg->m_props.Find("ChipType"), nullptr);
    EXPECT_EQ(dlg->getWindowText(), "TMP_DEVICE (ID: 0)");
    // The SDA line also appears as a host register whose name ends in the device's number, here 0.
    ASSERT_NE(dlg->m_hSdaVtreg, 0u);
    uint32_t value = 0;
    EXPECT_TRUE(m_module.host().readVtreg(m_module.host().findVtreg("I2C_SDA_0"), value));
    EXPECT_EQ(value, 0xFFu);
}

TEST_F(DeviceListTest, ChipMissingFromTheDatabaseIsStillAdded)
{
    // A failed lookup does not stop the add. The type stays empty and the window's m_pDevice is
    // null, so code that uses m_pDevice must allow for that.
    m_list->AddDevice(ModuleHost::Device("NO SUCH CHIP", 0x40));
    ASSERT_EQ(m_list->m_devices.size(), 1u);
    EXPECT_EQ(Row(0)[1], "");
    EXPECT_EQ(m_list->m_devices[0].DevType, "");
    EXPECT_EQ(m_list->m_devices[0].pDlg->m_pDevice, nullptr);
}

TEST_F(DeviceListTest, WatchesArePerAddressValue)
{
    // The pairs are port and bit. On the 8051, P1 is at 0x90, P2 at 0xA0 and P3 at 0xB0, and one
    // watch covers all eight bits of a port.
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90, {1, 0}, {1, 1}));
    EXPECT_EQ(g_sfrWatches, (std::map<uint32_t, int>{{0x90, 1}})) << "SDA shares the SCL line's address";
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x92, {1, 2}, {1, 3}));
    EXPECT_EQ(g_sfrWatches, (std::map<uint32_t, int>{{0x90, 1}})) << "bits of a watched byte";
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x94, {2, 0}, {3, 1}));
    EXPECT_EQ(g_sfrWatches, (std::map<uint32_t, int>{{0x90, 1}, {0xA0, 1}, {0xB0, 1}}));
    // SCL on P3.2 and SDA on P2.3 swap the roles of the device before, so each line finds its
    // address only among lines of the other kind.
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x96, {3, 2}, {2, 3}));
    EXPECT_EQ(g_sfrWatches.size(), 3u) << "SCL matched against an earlier SDA line and vice versa";
    // The size alone would miss a repeated watch on a known address.
    EXPECT_EQ(g_sfrWatches[0xA0], 1);
}

TEST_F(DeviceListTest, InstanceNumbersStayApartAfterADeviceIsRemoved)
{
    for (int i = 0; i < 3; ++i)
        m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    // Remove the device with number 1, as Delete does.
    delete m_list->m_devices[1].pDlg;
    // The entry does not delete its window, hence the delete before it. Window, entry and row have
    // to go together; index 1 fits both containers because the list is unsorted.
    m_list->m_devices.erase(m_list->m_devices.begin() + 1);
    m_list->m_list.deleteItem(1);

    // Numbers 0 and 2 are left. Using the count of devices as the next number would give 2 a
    // second time.
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    EXPECT_EQ(m_list->m_devices.back().pDlg->m_nId, 1) << "two listed: 2 is taken, 1 is free";
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    EXPECT_EQ(m_list->m_devices.back().pDlg->m_nId, 3);
    std::vector<std::string> ids;
    for (int row = 0; row < m_list->m_list.getItemCount(); ++row)
        ids.push_back(m_list->m_list.getItemText(row, 6));
    // Rows stand in the order of adding, so the reused number 1 comes after 2.
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "2", "1", "3"}));
}

TEST_F(DeviceListTest, DeviceAddedOnTheLinesOfARemovedDeviceWatchesAnew)
{
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    delete m_list->m_devices[0].pDlg;
    m_list->m_devices.clear();
    m_list->m_list.deleteItem(0);
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    // With its last device gone, P1 no longer counts as watched, so the second add asks the host
    // again: one request before the removal, one after.
    EXPECT_EQ(g_sfrWatches[0x90], 2);
}

TEST_F(DeviceListTest, StateColumnOfTheRowWithThatId)
{
    for (int i = 0; i < 3; ++i)
        m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    m_list->m_list.sortItemsByColumnText(6, false);  // rows 2, 1, 0
    // The number is matched against the ID column, not used as an index into m_devices.
    m_list->SetDeviceState(1, "write");
    EXPECT_EQ(m_list->m_list.getItemText(1, 5), "write");
    EXPECT_EQ(m_list->m_list.getItemText(0, 5), "Idle");
    // No row has the ID 7, so the call must leave every row as it is.
    m_list->SetDeviceState(7, "read");
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(m_list->m_list.getItemText(row, 5), "read");
    // In descending order the ID 3 would belong on top, yet the row is appended and the older rows
    // keep their places.
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    EXPECT_EQ(m_list->m_list.getItemText(3, 6), "3") << "a new row goes last, out of the sort order";
}

// The row is looked up again after the rows or their ID texts change between
// two calls; the first call has already written a state into the list.
TEST_F(DeviceListTest, StateGoesToTheFirstRowWhoseIdReadsAsTheNumber)
{
    using Change = std::function<void(kit::ListCtrl&)>;
    const Change none = [](kit::ListCtrl&) {};
    // One run: rows with these ID texts, a first call, the change, then a second call. The field
    // row is where the second call must write.
    struct Case {
        const char* what;
        std::vector<std::string> ids;
        Change change;
        int id;
        int row;  // -1: no row
    };
    // The match is by value, not by text: for 7, "07" in row 1 wins over "7" in row 2. An empty
    // cell is skipped, but "x" reads as 0 and so matches the number 0.
    const std::vector<Case> cases = {
        {"leading zero", {"0", "07", "7"}, none, 7, 1},
        {"duplicate ids: the first", {"3", "1", "3"}, none, 3, 0},
        {"an empty cell reads as no number", {"", "0"}, none, 0, 1},
        {"text reads as atoi reads it", {"x", "0"}, none, 0, 0},
        {"blanks, sign and trailing text", {" 5", "+4", "-2", "6abc"}, none, -2, 2},
        {"a number past the first digits", {"6abc", "6"}, none, 6, 0},
        {"no such id", {"0", "1"}, none, 2, -1},
        {"re-sorted", {"0", "1", "2"}, [](kit::ListCtrl& l) { l.sortItemsByColumnText(6, false); }, 2, 0},
        {"row deleted", {"0", "1", "2"}, [](kit::ListCtrl& l) { l.deleteItem(0); }, 1, 0},
        {"row inserted on top",
         {"0", "1", "2"},
         [](kit::ListCtrl& l) {
             // The IDs become 2, 0, 1, 2. The first call wrote to the old row, now at 3; the
             // second must take the new row 0.
             l.insertItem(0, "new");
             l.setItemText(0, 6, "2");
         },
         2, 0},
        {"id texts changed",
         {"0", "1", "2"},
         [](kit::ListCtrl& l) {
             // The IDs become 0, 9, 1, so number 1 moves from row 1 to row 2 although no row was
             // added or removed.
             l.setItemText(1, 6, "9");
             l.setItemText(2, 6, "1");
         },
         1, 2},
        {"all rows replaced",
         {"0", "1"},
         [](kit::ListCtrl& l) {
             // The row count stays 2 but the IDs are now 5 and 0. A row remembered from the first
             // call would be 0; the right one is 1.
             l.deleteAllItems();
             l.insertItem(0, "a");
             l.setItemText(0, 6, "5");
             l.insertItem(1, "b");
             l.setItemText(1, 6, "0");
         },
         0, 1},
    };
    kit::ListCtrl& list = m_list->m_list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are put straight into the control with no entries in m_devices, so
        // SetDeviceState has just the ID texts to go by.
        list.deleteAllItems();
        for (const std::string& id : c.ids) {
            const int row = list.insertItem(list.getItemCount(), "dev");
            list.setItemText(row, 5, "Idle");
            list.setItemText(row, 6, id);
        }
        // A different word from the second call, so that what this one wrote is not mistaken for
        // the second result.
        m_list->SetDeviceState(c.id, "read");
        c.change(list);
        m_list->SetDeviceState(c.id, "write");
        // Collects every row that reads "write", so a second row written by mistake fails the case
        // as well.
        std::vector<int> written;
        for (int row = 0; row < list.getItemCount(); ++row)
            if (list.getItemText(row, 5) == "write")
                written.push_back(row);
        EXPECT_EQ(written, c.row < 0 ? std::vector<int>{} : std::vector<int>{c.row});
    }
}

TEST_F(DeviceListTest, CloseBoxDeletesTheDevicesAndFillsTheHostRecord)
{
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
    // Read before OnClose, because the window is gone afterwards.
    const kit::Rect r = m_list->getWindowRect();
    m_list->OnClose();
    EXPECT_TRUE(m_list->m_devices.empty());
    EXPECT_EQ(m_list->GetSafeHwnd(), nullptr);
    EXPECT_EQ(g_pDeviceListDlg, m_list) << "the empty object stays until the host link deletes it";
    // The record loses its window but gets the last position, as left, top, right, bottom.
    EXPECT_EQ(g_hostWindow.window, nullptr);
    EXPECT_EQ(g_hostWindow.rect[0], r.left);
    EXPECT_EQ(g_hostWindow.rect[1], r.top);
    EXPECT_EQ(g_hostWindow.rect[2], r.right);
    EXPECT_EQ(g_hostWindow.rect[3], r.bottom);
}

}  // namespace
