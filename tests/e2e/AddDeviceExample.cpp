// A device added in the window, end to end: in an empty project the device
// list's Add opens the add-device dialog, a PCF8574 is chosen in the tree and
// its lines typed; the example firmware then talks to it and its window logs
// the traffic; Save As writes a set-up file that Load reads back to the same
// device.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

#include "kit/Dialog.h"
#include "kit/Inspect.h"
#include "kit/ListCtrl.h"
#include "kit/TestSupport.h"
#include "kit/TreeCtrl.h"
#include "sim/Host.h"
#include "support/ExampleHost.h"

namespace {

constexpr uint32_t kCrystal = 11'059'200;
// Ids the tests pass to getDlgItem: this one is looked up in the device list's window, the next
// three in the add-device dialog. They must match the ids those windows give their controls.
constexpr int kListId = 2000;
constexpr int kChipTreeId = 2001;
constexpr int kSclEntryId = 2002;
constexpr int kSdaEntryId = 2003;
constexpr int kAdvanceId = 2016;  // a device window's button that shows its log
// Menu commands that ListCommand hands back through the popup hook, as though the user had picked
// the entry.
constexpr int kAddCommand = 40001;
constexpr int kDeleteCommand = 40004;
constexpr int kLoadCommand = 40007;
constexpr int kSaveAsCommand = 40009;

// Both directories come from the environment; an unset variable gives an empty string, which SetUp
// checks for the first of them.
QString binDir() { return qEnvironmentVariable("WENDRA_BIN_DIR"); }
QString sourceDir() { return qEnvironmentVariable("WENDRA_SOURCE_DIR"); }
QString firmware() { return sourceDir() + "/examples/pcf8574/pcf8574.ihx"; }
QString modulePath() { return binDir() + "/Wendra.so"; }

// Reads in binary mode so that two saved files can be compared byte for byte. A file that can't be
// opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives null when no window has the title and also when several do, so a caller's null check
// rejects duplicates too.
kit::Window* OnlyWindow(const std::string& title)
{
    const std::vector<kit::Window*> windows = kit::findTopLevelWindows(title);
    return windows.size() == 1 ? windows[0] : nullptr;
}

// Searches only the root and its siblings, not their children. Without a match the loop runs off
// the last sibling and returns a null item.
kit::TreeItem RootNamed(const kit::TreeCtrl& tree, const std::string& name)
{
    kit::TreeItem item = tree.getRootItem();
    while (item && tree.getItemText(item) != name)
        item = tree.getNextSiblingItem(item);
    return item;
}

class AddDeviceExample : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(binDir().isEmpty()) << "WENDRA_BIN_DIR is not set";
        if (!QFile::exists(modulePath()))
            GTEST_SKIP() << "Wendra.so is not built";
        ASSERT_TRUE(m_scratch.isValid());
        m_project = m_scratch.filePath("project");
        ASSERT_TRUE(QDir().mkpath(m_project));
        // Must be read before setCurrent, since TearDown returns to this directory.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_project);
    }
    // Runs before the members are destroyed, so the process has left the project directory when
    // m_scratch removes it.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // Right-clicks the device list below its rows and chooses a command.
    void ListCommand(kit::Window& list, int command, kit::Point at = {10, 60})
    {
        kit::Window* rows = list.getDlgItem(kListId);
        ASSERT_NE(rows, nullptr);
        // The hook answers the popup menu only while it is in scope, so the click and the event
        // processing have to happen before this method returns.
        kit::test::ScopedPopupMenuHook menu([command](const kit::Menu&, kit::Point) { return command; });
        kit::test::moveMouse(*rows, at);
        kit::test::rightClick(*rows, at);
        kit::test::processEvents();
    }

    QTemporaryDir m_scratch;
    QString m_project;
    QString m_previous;
};

TEST_F(AddDeviceExample, DeviceAddedInTheWindowRunsTheExampleAndSurvivesSaveAndLoad)
{
    test::ExampleHost example;
    ASSERT_TRUE(example.Start(firmware(), m_project, kCrystal)) << example.messages;
    sim::Host& host = example.host;
    ASSERT_TRUE(host.pickMenuItem(0));
    kit::Window* list = OnlyWindow("I\u00b2C-Bus");
    ASSERT_NE(list, nullptr) << kit::dumpAllWindows();
    list->moveWindow(40, 40, 700, 300);
    auto* rows = dynamic_cast<kit::ListCtrl*>(list->getDlgItem(kListId));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->getItemCount(), 0);

    // Add: the chip from the tree, its lines typed, OK.
    bool dialogSeen = false;
    {
        // A failed ASSERT in here leaves only the lambda, not the test. That is why dialogSeen and
        // the row count are checked again afterwards.
        kit::test::ScopedModalHook hook([&](kit::Dialog& dialog) {
            dialogSeen = true;
            auto* tree = dynamic_cast<kit::TreeCtrl*>(dialog.getDlgItem(kChipTreeId));
            ASSERT_NE(tree, nullptr);
            const kit::TreeItem chip = RootNamed(*tree, "PCF8574");
            ASSERT_NE(chip, nullptr);
            tree->selectItem(chip);
            kit::test::processEvents();
            ASSERT_TRUE(kit::test::clickTreeItem(*tree, chip));
            kit::test::typeText(*dialog.getDlgItem(kSclEntryId), "P1.6");
            kit::test::typeText(*dialog.getDlgItem(kSdaEntryId), "P1.7");
            kit::test::processEvents();
            ASSERT_TRUE(kit::test::clickControl(dialog, kit::IdOk));
        });
        // The dialog is modal and runs inside this call, so its hook has to be in place first.
        ListCommand(*list, kAddCommand);
    }
    ASSERT_TRUE(dialogSeen);
    ASSERT_EQ(rows->getItemCount(), 1) << kit::dumpAllWindows();
    EXPECT_EQ(rows->getItemText(0, 0), "PCF8574");
    EXPECT_EQ(rows->getItemText(0, 1), "I/O-Expander");
    // The address was not typed in the dialog; the same value is expected as DevAddr in the saved
    // file.
    EXPECT_EQ(rows->getItemText(0, 2), "0x40");
    EXPECT_EQ(rows->getItemText(0, 3), "P1.6");
    EXPECT_EQ(rows->getItemText(0, 4), "P1.7");
    // Zero stands for a register that was not found.
    EXPECT_NE(host.findVtreg("PCF8574_IO_0"), 0u);

    // The example firmware talks to it; its window logs the traffic.
    ASSERT_TRUE(kit::test::doubleClickRow(*rows, 0));
    kit::Window* device = OnlyWindow("PCF8574 (ID: 0)");
    ASSERT_NE(device, nullptr) << kit::dumpAllWindows();
    ASSERT_TRUE(kit::test::clickControl(*device, kAdvanceId));
    // A fifth of a second of simulated time.
    host.runFor(host.statesPerSecond() / 5);
    host.updateWindows();
    kit::test::processEvents();
    // rfind with position 0 matches only at the very start, so the report must open with these
    // lines but may go on after them.
    EXPECT_EQ(example.serial.rfind("PCF8574 example\nwrite 0x5a: ACK\nread 0x5a\npattern read back\n", 0), 0u)
        << example.serial << example.messages;
    const std::string window = kit::dumpWindowText(*device);
    EXPECT_NE(window.find("I2C start"), std::string::npos) << window;
    EXPECT_NE(window.find("I2C stop"), std::string::npos) << window;

    // Save As, Delete, Load: the same device back, written the same way.
    const std::string saved = (m_project + "/added").toStdString();
    {
        // The chosen name has no extension, yet the file is read back as added.i2c: saving appends
        // it. The load below is given the full name.
        kit::test::ScopedFileDialogHook file([&](const kit::FileDialog&) { return saved; });
        ListCommand(*list, kSaveAsCommand);
    }
    const std::string first = ReadFile(saved + ".i2c");
    EXPECT_NE(first.find("DevName: PCF8574"), std::string::npos) << first;
    EXPECT_NE(first.find("Symbol: P1.6"), std::string::npos) << first;
    EXPECT_NE(first.find("Symbol: P1.7"), std::string::npos) << first;
    EXPECT_NE(first.find("DevAddr: 0x40"), std::string::npos) << first;

    // Delete needs a click on the row itself, not below it: 10 to the right of its left edge and
    // halfway down, so a row from 20 to 40 is hit at 30.
    const kit::Rect row = rows->getItemRect(0);
    ListCommand(*list, kDeleteCommand, {row.left + 10, (row.top + row.bottom) / 2});
    // The list has to be empty here, or the single row after Load would not prove that the file
    // brought the device back.
    ASSERT_EQ(rows->getItemCount(), 0);
    {
        kit::test::ScopedFileDialogHook file([&](const kit::FileDialog&) { return saved + ".i2c"; });
        ListCommand(*list, kLoadCommand);
    }
    ASSERT_EQ(rows->getItemCount(), 1);
    EXPECT_EQ(rows->getItemText(0, 3), "P1.6");
    EXPECT_EQ(rows->getItemText(0, 4), "P1.7");
    const std::string again = (m_project + "/again").toStdString();
    {
        kit::test::ScopedFileDialogHook file([&](const kit::FileDialog&) { return again; });
        ListCommand(*list, kSaveAsCommand);
    }
    // Comparing whole files also covers saved fields that no column check above looks at.
    EXPECT_EQ(ReadFile(again + ".i2c"), first);
}

}  // namespace
