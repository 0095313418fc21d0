// The device list window's commands: the context menu on sorted and unsorted
// rows, Show and the double click, Delete, header sorting, the about entry,
// the file commands and the remembered set-up file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bus/DeviceDlg.h"
#include "kit/Ini.h"
#include "kit/TestSupport.h"
#include "res/DeviceDlgTemplate.h"
#include "res/DeviceListMenu.h"
#include "setup/AboutDlg.h"
#include "setup/SetupFile.h"
#include "support/ModuleHost.h"
#include "support/ProjectTest.h"

namespace fs = std::filesystem;

namespace {

// The rows' ID texts tell which device a row belongs to once sorting has moved it.
constexpr int kIdColumn = 6;
// Pairs of description and pattern separated by bars and ended by two. It is compared as a whole,
// so the blank before "All" counts.
const char* const kFilter = "I\u00b2C Files (*.I2C)|*.I2C| All Files (*.*)|*.*||";

// Open is called by each test rather than by a SetUp, so that a test can first write project files
// or profile values that the list reads when it opens.
class DeviceListCommandsTest : public test::ProjectTest {
protected:
    DeviceListCommandsTest() : ProjectTest("wendra-listcmd-") {}

    // toggleList closes a list that is already open, so call this only while none is. EXPECT does
    // not leave the function, hence the null test before the window is moved.
    CDeviceListDlg* Open()
    {
        list = host.toggleList();
        EXPECT_NE(list, nullptr);
        // Room for every column and some rows, so nothing is scrolled.
        if (list)
            list->moveWindow(40, 40, 900, 420);
        return list;
    }
    void Add(const std::string& chip, uint32_t address, test::PortLine scl = {1, 6}, test::PortLine sda = {1, 7})
    {
        list->AddDevice(test::ModuleHost::Device(chip, address, scl, sda));
    }
    // Three devices: IDs 0, 1, 2 with names in the order B, C, A.
    void AddThree()
    {
        // Sorted by name, ascending, these give the IDs 2, 0, 1, so a row number taken for a
        // device number or an index shows up as the wrong device.
        Add("LM75A", 0x90);
        Add("PCF8574", 0x40, {1, 0}, {1, 1});
        Add("DS1621", 0x9e, {2, 0}, {2, 1});
    }
    // Top to bottom as shown, so the result follows the sorting.
    std::vector<std::string> Column(int col) const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < list->m_list.getItemCount(); ++row)
            texts.push_back(list->m_list.getItemText(row, col));
        return texts;
    }
    // In the order of m_devices, which sorting the rows does not change. Comparing it with the ID
    // column tells whether rows and entries still hold the same devices.
    std::vector<int> DeviceIds() const
    {
        std::vector<int> ids;
        for (const DeviceEntry& e : list->m_devices)
            ids.push_back(e.pDlg->m_nId);
        return ids;
    }
    // The middle in height only; x is 10 pixels in from the row's left edge. The point is in the
    // list control's coordinates.
    kit::Point RowCentre(int row) const
    {
        const kit::Rect r = list->m_list.getItemRect(row);
        return {r.left + 10, (r.top + r.bottom) / 2};
    }
    // A point 20 pixels under the last row, or at y = 50 in an empty list. The check makes sure
    // that the point still lies inside the control, with 10 pixels to spare.
    kit::Point BelowRows() const
    {
        const int rows = list->m_list.getItemCount();
        const int bottom = rows ? list->m_list.getItemRect(rows - 1).bottom : 30;
        EXPECT_LT(bottom + 30, list->m_list.getClientRect().bottom);
        return {10, bottom + 20};
    }
    // Right-clicks the list at pt and chooses command (0 for none); returns
    // the menu as it was shown.
    kit::Menu ContextMenu(kit::Point pt, int command = 0, kit::Point* shownAt = nullptr)
    {
        kit::Menu shown;
        // The hook takes the place of the popup: it copies the menu for checks after the click is
        // over, and its return value is the entry chosen. It ends with this function, so each call
        // can choose another command.
        kit::test::ScopedPopupMenuHook hook([&](const kit::Menu& menu, kit::Point at) {
            shown = menu;
            if (shownAt)
                *shownAt = at;
            return command;
        });
        kit::test::moveMouse(list->m_list, pt);
        kit::test::rightClick(list->m_list, pt);
        // Runs what is still queued, so callers can check the command's effect at once.
        kit::test::processEvents();
        return shown;
    }
    static bool Grey(const kit::Menu& menu, unsigned id) { return (menu.getMenuState(id, 0) & kit::mf::Grayed) != 0; }
    static bool Checked(const kit::Menu& menu, unsigned id)
    {
        return (menu.getMenuState(id, 0) & kit::mf::Checked) != 0;
    }
    // Searches by device number, since deleting shifts the indices but not the numbers. Returns
    // null if no device has it; the pointer is dead once that device is deleted.
    CDeviceDlg* WindowOf(int id) const
    {
        for (const DeviceEntry& e : list->m_devices)
            if (e.pDlg->m_nId == id)
                return e.pDlg;
        return nullptr;
    }
    std::string Title(const fs::path& file) const { return "I\u00b2C-File Menu (" + file.string() + ")"; }

    // Null until Open and stale once the list is closed; a test that reopens the list calls Open
    // again to renew it.
    CDeviceListDlg* list = nullptr;
};

}  // namespace

TEST_F(DeviceListCommandsTest, ContextMenuBelowTheRowsGreysShowAndDelete)
{
    Open();
    AddThree();
    kit::Point at;
    const kit::Menu menu = ContextMenu(BelowRows(), 0, &at);
    ASSERT_EQ(menu.getMenuItemCount(), 5);
    EXPECT_EQ(menu.getMenuString(0, kit::mf::ByPosition), "File");
    ASSERT_NE(menu.getSubMenu(0), nullptr);
    EXPECT_EQ(menu.getSubMenu(0)->getMenuItemID(0), unsigned(ID_FILE_LOAD));
    EXPECT_EQ(menu.getSubMenu(0)->getMenuItemID(2), unsigned(ID_FILE_SAVE_AS));
    EXPECT_TRUE(Grey(menu, ID_SHOW_DEVICE));
    EXPECT_TRUE(Grey(menu, ID_DELETE_DEVICE));
    EXPECT_FALSE(Grey(menu, ID_ADD_DEVICE));
    EXPECT_FALSE(Grey(menu, ID_FILE_SAVE));
    const kit::Rect frame = list->getWindowRect();
    // The menu's position is the clicked point plus the window's corner plus a fixed offset of 5
    // and 25. With the window's left edge at 40, x = 10 becomes 10 + 40 + 5 = 55.
    EXPECT_EQ(at, (kit::Point{BelowRows().x + frame.left + 5, BelowRows().y + frame.top + 25}));

    // Show and Delete on no row do nothing.
    ContextMenu(BelowRows(), ID_DELETE_DEVICE);
    // The hook returns the command although its entry is grey, so the handlers themselves have to
    // cope with there being no row.
    ContextMenu(BelowRows(), ID_SHOW_DEVICE);
    EXPECT_EQ(list->m_devices.size(), 3u);
    for (const DeviceEntry& e : list->m_devices)
        EXPECT_EQ(e.pDlg->m_bShown, 0);
}

TEST_F(DeviceListCommandsTest, CommandsOnASortedListActOnTheClickedRow)
{
    Open();
    AddThree();
    kit::test::clickHeader(list->m_list, 0);  // Name ascending
    kit::test::clickHeader(list->m_list, 0);  // Name descending
    ASSERT_EQ(Column(0), (std::vector<std::string>{"PCF8574", "LM75A", "DS1621"}));
    // Row 0 now shows device 1, which is entry 1 of m_devices, while entry 0 is shown in row 1.
    // Each command below must go from the row to the device by its ID.
    ASSERT_EQ(Column(kIdColumn), (std::vector<std::string>{"1", "0", "2"}));

    kit::Menu menu = ContextMenu(RowCentre(0), ID_SHOW_DEVICE);
    EXPECT_FALSE(Grey(menu, ID_SHOW_DEVICE));
    EXPECT_FALSE(Checked(menu, ID_SHOW_DEVICE));
    EXPECT_EQ(WindowOf(1)->m_bShown, 1);
    EXPECT_TRUE(WindowOf(1)->isWindowVisible());
    EXPECT_EQ(WindowOf(0)->m_bShown, 0);

    // The check mark belongs to the clicked row's device: set for the shown device 1, clear for
    // device 0 in the row below.
    menu = ContextMenu(RowCentre(0));
    EXPECT_TRUE(Checked(menu, ID_SHOW_DEVICE));
    menu = ContextMenu(RowCentre(1));
    EXPECT_FALSE(Checked(menu, ID_SHOW_DEVICE));

    // Deletes entry 1 together with row 0. Taking the row for an index would remove device 0 and
    // leave the IDs 1 and 2.
    ContextMenu(RowCentre(0), ID_DELETE_DEVICE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"LM75A", "DS1621"}));
    EXPECT_EQ(DeviceIds(), (std::vector<int>{0, 2}));
}

TEST_F(DeviceListCommandsTest, DeletingTheFirstOfThreeKeepsTheOthersNumbers)
{
    Open();
    AddThree();
    ContextMenu(RowCentre(0), ID_DELETE_DEVICE);
    // The devices left are not renumbered, so from here on an ID differs from its index even in an
    // unsorted list.
    EXPECT_EQ(DeviceIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Column(kIdColumn), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"PCF8574", "DS1621"}));
}

// Delete takes a device window down as closing the list does: the window
// with its controls first, then the object; a shown, expanded window and its
// log leave no window behind (run under AddressSanitizer too).
TEST_F(DeviceListCommandsTest, DeletingAShownExpandedDeviceDestroysItsWindow)
{
    Open();
    AddThree();
    // After the delete this pointer serves only as an address to compare; it must not be
    // dereferenced any more.
    CDeviceDlg* window = WindowOf(1);
    ContextMenu(RowCentre(1), ID_SHOW_DEVICE);
    ASSERT_TRUE(window->isWindowVisible());
    kit::test::clickControl(*window, IDC_DEV_ADVANCE);
    ASSERT_EQ(window->m_bExpanded, 1);
    // The focus in one of its controls: taking the controls down moves it.
    kit::test::activate(*window);
    window->m_logList.setFocus();
    kit::test::processEvents();
    // Counted with the device window already shown, expanded and focused, so the difference
    // afterwards comes from the delete alone.
    const size_t before = kit::topLevelWindows().size();

    ContextMenu(RowCentre(1), ID_DELETE_DEVICE);
    kit::test::processEvents();
    EXPECT_EQ(DeviceIds(), (std::vector<int>{0, 2}));
    const std::vector<kit::Window*> after = kit::topLevelWindows();
    // Exactly one less: the device window goes and the list window stays.
    EXPECT_EQ(after.size(), before - 1);
    // The count could match by chance if another window had gone, so the address is looked for
    // too. The cast gives the base pointer type that the vector holds.
    EXPECT_EQ(std::find(after.begin(), after.end(), static_cast<kit::Window*>(window)), after.end());
    ContextMenu(RowCentre(0), ID_SHOW_DEVICE);   // the list goes on working
    EXPECT_TRUE(WindowOf(0)->isWindowVisible());
}

TEST_F(DeviceListCommandsTest, DoubleClickTogglesTheDeviceWindow)
{
    Open();
    AddThree();
    CDeviceDlg* window = WindowOf(2);
    // Shown, hidden, shown again. The flag m_bShown and the real visibility are checked together
    // because they have to change together.
    for (int expected : {1, 0, 1}) {
        kit::test::moveMouse(list->m_list, RowCentre(2));
        kit::test::doubleClick(list->m_list, RowCentre(2));
        kit::test::processEvents();
        EXPECT_EQ(window->m_bShown, expected);
        EXPECT_EQ(window->isWindowVisible(), expected == 1);
    }
    EXPECT_EQ(WindowOf(0)->m_bShown, 0);
}

TEST_F(DeviceListCommandsTest, HeaderClicksSortByText)
{
    Open();
    // Eleven devices, so that the ID "10" exists and sorting by text differs from sorting by
    // number. The names alternate between upper and lower case for the check further down.
    for (int i = 0; i < 11; ++i)
        Add(i % 2 ? "LM75A" : "ds1621", 0x90 + 2 * i);
    auto sortedIds = [&] { return Column(kIdColumn); };

    // A right click before any sort sorts ascending.
    kit::test::clickHeader(list->m_list, kIdColumn, kit::RightButton);
    EXPECT_EQ(list->m_nSortColumn, kIdColumn);
    EXPECT_EQ(list->m_bSortAscending, 1);
    // Compared as text, "10" comes after "1" and before "2".
    const std::vector<std::string> ascending = {"0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9"};
    EXPECT_EQ(sortedIds(), ascending);
    EXPECT_EQ(list->m_list.getSortedColumn(), kIdColumn);

    kit::test::clickHeader(list->m_list, kIdColumn);  // same column: descending
    EXPECT_EQ(list->m_bSortAscending, 0);
    // The IDs are all different, so descending is the exact reverse.
    EXPECT_EQ(sortedIds(), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
    EXPECT_EQ(list->m_list.getSortOrder(), kit::SortOrder::Descending);

    // A right click takes the direction the header shows: descending, now on
    // the Name column.
    kit::test::clickHeader(list->m_list, 0, kit::RightButton);
    EXPECT_EQ(list->m_nSortColumn, 0);
    EXPECT_EQ(list->m_bSortAscending, 0);
    EXPECT_EQ(list->m_list.getSortedColumn(), 0);
    EXPECT_EQ(list->m_list.getSortOrder(), kit::SortOrder::Descending);
    EXPECT_EQ(Column(0).front(), "LM75A");

    kit::test::clickHeader(list->m_list, 2);  // another column: ascending
    // A left click on a column other than the current one starts ascending, although the sort
    // before it was descending.
    EXPECT_EQ(list->m_bSortAscending, 1);
    kit::test::clickHeader(list->m_list, 0);  // and again: ascending, case-insensitive
    EXPECT_EQ(list->m_bSortAscending, 1);
    const std::vector<std::string> names = Column(0);
    // Compared by character codes, "LM75A" would come first, as capital L (0x4C) is below small d
    // (0x64). With case ignored, d comes before l.
    EXPECT_EQ(names.front(), "ds1621");
    EXPECT_EQ(names.back(), "LM75A");

    // The middle button does not sort: column 2 was clicked, yet the sort column stays 0.
    kit::test::clickHeader(list->m_list, 2, kit::MiddleButton);
    EXPECT_EQ(list->m_nSortColumn, 0);

    // Only the rows move.
    for (size_t i = 0; i < list->m_devices.size(); ++i)
        EXPECT_EQ(list->m_devices[i].pDlg->m_nId, int(i));
}

TEST_F(DeviceListCommandsTest, AboutEntryOfTheSystemMenu)
{
    Open();
    int shown = 0;
    // Runs in place of the user: it checks the type of the dialog and ends it.
    kit::test::ScopedModalHook hook([&](kit::Dialog& dialog) {
        EXPECT_NE(dynamic_cast<CAboutDlg*>(&dialog), nullptr);
        ++shown;
        dialog.endDialog(kit::IdCancel);
    });
    ASSERT_NE(list->getSystemMenu(), nullptr);
    EXPECT_EQ(list->getSystemMenu()->getMenuString(0x100, kit::mf::ByCommand), "&About Wendra Simulation...");
    EXPECT_TRUE(kit::test::chooseSysCommand(*list, 0x100));
    // The low four bits of a system command are not part of its number: 0x10F & 0xFFF0 is 0x100
    // and opens the dialog again, whereas 0x110 stays 0x110 and does not.
    list->OnSysCommand(0x10F, 0);
    EXPECT_EQ(shown, 2);
    list->OnSysCommand(0x110, 0);
    EXPECT_EQ(shown, 2);
}

TEST_F(DeviceListCommandsTest, SaveAsThenLoadBringsTheDevicesBack)
{
    Open();
    AddThree();
    std::vector<std::string> dialogs;
    // Serves both dialogs of this test, save and then open, so the filter, default extension,
    // empty name and flags are checked for both. The name is returned without an extension; the
    // file arrives as "wiring.i2c".
    kit::test::ScopedFileDialogHook hook([&](const kit::FileDialog& dialog) -> std::optional<std::string> {
        EXPECT_EQ(dialog.filter(), kFilter);
        EXPECT_EQ(dialog.defaultExt(), "i2c");
        EXPECT_EQ(dialog.fileName(), "");
        EXPECT_EQ(dialog.flags(), kit::ofn::HideReadOnly | kit::ofn::OverwritePrompt | kit::ofn::Explorer);
        dialogs.push_back(dialog.isOpen() ? "open " + dialog.initialDir() : "save " + dialog.initialDir());
        return (project / "wiring").string();
    });
    ContextMenu(BelowRows(), ID_FILE_SAVE);  // no current file: the save dialog
    const fs::path file = project / "wiring.i2c";
    EXPECT_EQ(list->m_strFile, file.string());
    EXPECT_EQ(list->getWindowText(), Title(file));
    ASSERT_TRUE(fs::exists(file));
    // The file is nothing but the devices' blocks one after another in list order, with no header
    // or trailer.
    std::string expected;
    for (const DeviceEntry& e : list->m_devices)
        expected += SetupFileBlock(e);
    EXPECT_EQ(test::ReadAll(file), expected);

    ContextMenu(BelowRows(), ID_FILE_LOAD);
    // Loading adds to the list and does not replace it: 3 devices and 3 from the file make 6.
    EXPECT_EQ(list->m_devices.size(), 6u);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"LM75A", "PCF8574", "DS1621", "LM75A", "PCF8574", "DS1621"}));
    EXPECT_EQ(Column(1)[5], "Thermometer") << "the type comes from the chip database";
    // The save dialog starts in the project directory, while the open dialog is given no
    // directory.
    EXPECT_EQ(dialogs, (std::vector<std::string>{"save " + project.string() + "/", "open "}));
    EXPECT_TRUE(kit::test::messageTexts().empty());
}

TEST_F(DeviceListCommandsTest, SaveCases)
{
    Open();
    int dialogs = 0;
    // Stays in place for the whole test and counts the dialogs. The hooks in the loop at the end
    // take over while they are in scope.
    kit::test::ScopedFileDialogHook cancel([&](const kit::FileDialog&) -> std::optional<std::string> {
        ++dialogs;
        return std::nullopt;
    });
    list->OnFileSave();  // empty list, no file: the dialog, cancelled
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(list->m_strFile, "");
    EXPECT_TRUE(kit::test::messageTexts().empty());

    // Set directly, so Save has a current file without a dialog having been confirmed.
    list->m_strFile = (project / "kept.I2C").string();
    list->OnFileSave();  // empty list with a file: the message, no file
    EXPECT_EQ(kit::test::messageTexts(), std::vector<std::string>{"No data available"});
    EXPECT_FALSE(fs::exists(project / "kept.I2C"));

    AddThree();
    // SaveAs returns 0 when the dialog is cancelled and 1 once the list is saved.
    EXPECT_EQ(list->SaveAs(), 0);
    EXPECT_EQ(list->m_strFile, (project / "kept.I2C").string()) << "cancelling keeps the current file";
    list->OnFileSave();
    // Still 2, one from the first Save and one from SaveAs: Save with a current file and devices
    // to write asks nothing.
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(fs::exists(project / "kept.I2C"));

    // An extension typed in the dialog stays; a name without one gets "i2c".
    for (const auto& [typed, chosen] : {std::pair{"typed.txt", "typed.txt"}, std::pair{"bare", "bare.i2c"}}) {
        // The copy in the capture list is needed because C++17 does not let a lambda capture a
        // structured binding directly.
        kit::test::ScopedFileDialogHook pick(
            [&, typed = typed](const kit::FileDialog&) { return std::optional<std::string>((project / typed).string()); });
        EXPECT_EQ(list->SaveAs(), 1);
        EXPECT_EQ(list->m_strFile, (project / chosen).string());
        EXPECT_TRUE(fs::exists(project / chosen));
    }
}

// A list at the bound takes no more: Add says so and opens no dialog. A
// set-up file read only in part is not overwritten by Save, which would drop
// the devices that found no room: Save asks for another file.
TEST_F(DeviceListCommandsTest, AFullListTakesNoMoreAndKeepsTheFileItCut)
{
    Open();
    Add("PCF8574", 0x40);
    const fs::path file = project / "many.I2C";
    std::string text;
    // Three devices in the file, one more than the list will have room for.
    for (uint32_t address : {0x42u, 0x44u, 0x46u})
        text += SetupFileBlock(test::ModuleHost::Device("PCF8574", address));
    test::WriteAll(file, text);
    // Entries without a window stand in for the devices of a long list.
    list->m_devices.resize(kMaxDevices - 2);
    kit::test::ScopedFileDialogHook load([&](const kit::FileDialog&) { return std::optional<std::string>(file.string()); });
    list->OnFileLoad();
    // 2046 entries and two from the file reach the limit of 2048; the third device, 0x46, finds no
    // room.
    ASSERT_EQ(list->m_devices.size(), kMaxDevices);
    // Three rows against 2048 entries, because the resize above added entries but no rows.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"0x40", "0x42", "0x44"}));
    ASSERT_EQ(kit::test::messageTexts().size(), 1u);
    EXPECT_NE(kit::test::messageTexts()[0].find("at most 2048 devices"), std::string::npos);

    kit::test::clearMessageTexts();
    int dialogs = 0;
    // Counts instead of answering; OnAddDevice must refuse before it opens its dialog.
    kit::test::ScopedModalHook modal([&](kit::Dialog&) { ++dialogs; });
    list->OnAddDevice();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(kit::test::messageTexts(),
              std::vector<std::string>{"The device list holds 2048 devices, as many as it can; delete one to add another."});

    kit::test::clearMessageTexts();
    int saveDialogs = 0;
    {
        // Cancels the dialog that Save opens in place of writing, so the file must keep all three
        // of its blocks.
        kit::test::ScopedFileDialogHook cancel([&](const kit::FileDialog&) -> std::optional<std::string> {
            ++saveDialogs;
            return std::nullopt;
        });
        list->OnFileSave();
    }
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(test::ReadAll(file), text);
    EXPECT_EQ(kit::test::messageTexts(),
              std::vector<std::string>{file.string() + " was read only in part; saving the list there would drop "
                                                       "its other devices. Choose another file."});

    // Saved under another name, the list is that file's whole: Save writes it.
    list->m_devices.erase(list->m_devices.begin() + 1, list->m_devices.end() - 2);
    const fs::path other = project / "other.I2C";
    kit::test::ScopedFileDialogHook pick([&](const kit::FileDialog&) { return std::optional<std::string>(other.string()); });
    EXPECT_EQ(list->SaveAs(), 1);
    // Removed so that its return proves that the Save below wrote it, and not the SaveAs before.
    fs::remove(other);
    list->OnFileSave();
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(test::ReadAll(file), text);
}

TEST_F(DeviceListCommandsTest, LoadingAMissingFileKeepsItsName)
{
    Open();
    const fs::path missing = project / "missing.I2C";
    kit::test::ScopedFileDialogHook hook([&](const kit::FileDialog&) { return std::optional<std::string>(missing.string()); });
    list->OnFileLoad();
    // The name is taken over although nothing could be read, and the window title shows it as
    // well.
    EXPECT_EQ(list->m_strFile, missing.string());
    EXPECT_EQ(list->getWindowText(), Title(missing));
    ASSERT_EQ(kit::test::messageTexts().size(), 1u);
    EXPECT_NE(kit::test::messageTexts()[0].find(missing.string()), std::string::npos);
    EXPECT_TRUE(list->m_devices.empty());
}

TEST_F(DeviceListCommandsTest, OpeningWithARememberedSetupFileListsItsDevices)
{
    {
        // The inner block closes this stream before Open, so the text is on disk when the list
        // reads it.
        std::ofstream setup(project / "Saved.I2C", std::ios::binary);
        DeviceInfo a = test::ModuleHost::Device("PCF8574", 0x40);
        DeviceInfo b = test::ModuleHost::Device("NOSUCHCHIP", 0x22, {2, 0}, {2, 1});
        setup << SetupFileBlock(a) << SetupFileBlock(b);
        // The list's key stands in two sections, once with the window's numbers and once with the
        // set-up file. The file is named relative to the project directory; the title later shows
        // its full path.
        std::ofstream(project / "WinPos.ini") << "[Version]\nVersion=0.1\n[Window Info]\nIDC_LISTI2C=28, 1a4, 3c, 2a8\n"
                                                 "[Project Info]\nIDC_LISTI2C=Saved.I2C\n";
    }
    Open();
    // A chip that the database does not know is listed too, with an empty type, just as when it is
    // added by hand.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"PCF8574", "NOSUCHCHIP"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"I/O-Expander", ""}));
    EXPECT_EQ(list->getWindowText(), Title(project / "Saved.I2C"));

    // A later show does not read the file again.
    list->showWindow(kit::SwHide);
    // Reading the file again on this show would add its devices a second time and make 4.
    list->showWindow(kit::SwShowNormal);
    EXPECT_EQ(list->m_devices.size(), 2u);

    // Closing remembers the file; the next opening lists it afresh.
    host.toggleList();
    // Opens a new list and renews the fixture's pointer. Two devices again means that they come
    // from the file and that none are left over from the closed list.
    Open();
    EXPECT_EQ(list->m_devices.size(), 2u);
}

TEST_F(DeviceListCommandsTest, SaveWidthsIsKeptInTheProfile)
{
    // Written before Open, because the list takes the value over when it opens.
    kit::Profile::writeInt("Settings", "SaveWidths", 7);
    Open();
    EXPECT_EQ(list->m_list.m_nSaveWidths, 7);
    EXPECT_EQ(list->m_list.m_pOwner, list);
    // The first call closes the list and the second opens it again. If the value were lost on the
    // way, the default -1 would come back below instead of 7.
    host.toggleList();
    host.toggleList();
    EXPECT_EQ(kit::Profile::getInt("Settings", "SaveWidths", -1), 7);
}
