// The simulator with the module on a real X server, driven as a user would:
// Peripherals opens the device list, a double click shows a device window,
// the example firmware runs, the log shows the traffic, closing writes the
// window store.
#include "sim/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "Display.h"
#include "kit/Controls.h"
#include "kit/ListCtrl.h"
#include "kit/TestSupport.h"
#include "res/DeviceDlgTemplate.h"

namespace {

const char* const kDeviceTitle = "PCF8574 (ID: 0)";

class Simulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString bin = qEnvironmentVariable("WENDRA_BIN_DIR");
        source = qEnvironmentVariable("WENDRA_SOURCE_DIR");
        ASSERT_TRUE(QFile::exists(bin + "/Wendra.so")) << "Wendra.so is not built";
        ASSERT_TRUE(scratch.isValid());
        project = scratch.filePath("project");
        ASSERT_TRUE(QDir().mkpath(project));
        const QString examples = source + "/examples/pcf8574/project/";
        for (const QString& name : QDir(examples).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(examples + name, project + "/" + name));
        savedDir = QDir::currentPath();
        options.firmware = (source + "/examples/pcf8574/pcf8574.ihx").toStdString();
        options.crystalHz = 11'059'200;
        options.project = project.toStdString();
        options.module = (bin + "/Wendra.so").toStdString();
        options.moduleGiven = true;
    }
    void TearDown() override
    {
        main.reset();
        QDir::setCurrent(savedDir);
    }

    void Launch()
    {
        main = std::make_unique<sim::MainWindow>(options);
        ASSERT_TRUE(main->host().moduleLoaded());
        main->show();
        ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(main.get()); }));
    }

    // Peripherals > Wendra-Simul, as picked from the menu bar.
    void PickPeripheral()
    {
        QMenu* peripherals = nullptr;
        for (QMenu* menu : main->findChildren<QMenu*>())
            if (menu->title() == "&Peripherals") peripherals = menu;
        ASSERT_NE(peripherals, nullptr);
        emit peripherals->aboutToShow();
        ASSERT_FALSE(peripherals->actions().isEmpty());
        QAction* item = peripherals->actions().first();
        EXPECT_TRUE(item->text().contains("Wendra-Simul")) << item->text().toStdString();
        item->trigger();
        gui::settle();
    }

    kit::Window* DeviceList()
    {
        for (kit::Window* w : kit::topLevelWindows())
            if (w->isWindowVisible() && gui::childOfKind<kit::ListCtrl>(*w) && !w->getDlgItem(IDC_DEV_ADVANCE))
                return w;
        return nullptr;
    }

    // Double-clicks the device's row in the list, as the user does.
    void DoubleClickDeviceRow()
    {
        kit::Window* list = DeviceList();
        ASSERT_NE(list, nullptr);
        auto* rows = gui::childOfKind<kit::ListCtrl>(*list);
        ASSERT_NE(rows, nullptr);
        ASSERT_GE(rows->getItemCount(), 1);
        ASSERT_TRUE(kit::test::doubleClickRow(*rows, 0));
        gui::settle();
    }

    kit::Window* DeviceWindow() { return gui::shownWindow(kDeviceTitle); }

    static bool HasAdvanceIcon(kit::Window& device)
    {
        kit::Window* advance = device.getDlgItem(IDC_DEV_ADVANCE);
        auto* button = advance ? qobject_cast<QPushButton*>(advance->widget()) : nullptr;
        return button && !button->icon().isNull();
    }

    // Collapsed: the window ends at the separator, the log lies outside it.
    static bool IsCollapsed(kit::Window& device)
    {
        kit::Window* separator = device.getDlgItem(IDC_DEV_SEPARATOR);
        kit::Window* log = device.getDlgItem(IDC_DEV_LOG);
        if (!separator || !log) return false;
        const int bottom = device.clientToScreen(device.getClientRect()).bottom;
        return bottom <= separator->getWindowRect().top + 1 && log->getWindowRect().top >= bottom;
    }

    static int LogRows(kit::Window& device)
    {
        auto* log = dynamic_cast<kit::ListCtrl*>(device.getDlgItem(IDC_DEV_LOG));
        return log ? log->getItemCount() : -1;
    }

    void RunFor(uint64_t states)
    {
        const uint64_t until = main->host().states() + states;
        main->run();
        ASSERT_TRUE(gui::waitFor([&] { return main->host().states() >= until; }));
        main->stop();
        gui::settle();
    }

    void CloseMain()
    {
        QCloseEvent close;
        QApplication::sendEvent(main.get(), &close);
        EXPECT_TRUE(close.isAccepted());
    }

    QTemporaryDir scratch;
    QString source;
    QString project;
    QString savedDir;
    sim::LaunchOptions options;
    std::unique_ptr<sim::MainWindow> main;
};

TEST_F(Simulator, FirstShowOfTheDeviceWindowIsCollapsedWithItsIconAndItsLogFollowsTheFirmware)
{
    Launch();
    PickPeripheral();
    kit::Window* list = DeviceList();
    ASSERT_NE(list, nullptr) << kit::dumpAllWindows();
    DoubleClickDeviceRow();
    kit::Window* device = DeviceWindow();
    ASSERT_NE(device, nullptr) << kit::dumpAllWindows();
    ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(device->widget()); }));
    EXPECT_TRUE(IsCollapsed(*device)) << "first show";
    EXPECT_TRUE(HasAdvanceIcon(*device)) << "first show";

    RunFor(200'000);
    ASSERT_TRUE(kit::test::clickControl(*device, IDC_DEV_ADVANCE));
    gui::settle();
    EXPECT_FALSE(IsCollapsed(*device));
    EXPECT_GT(LogRows(*device), 10) << "the expanded log shows the traffic";
    EXPECT_TRUE(gui::saveScreen(gui::variantName("simulator-device-expanded") + ".png"));

    // Hidden and shown again by two more double clicks: expanded as left.
    DoubleClickDeviceRow();
    EXPECT_EQ(DeviceWindow(), nullptr);
    DoubleClickDeviceRow();
    device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(IsCollapsed(*device));
    EXPECT_TRUE(HasAdvanceIcon(*device));

    const QString ini = project + "/WinPos.ini";
    ASSERT_TRUE(QFile::remove(ini));
    CloseMain();
    EXPECT_TRUE(QFile::exists(ini)) << "the device list's close processing wrote WinPos.ini";
    EXPECT_FALSE(main->host().moduleLoaded());
}

}  // namespace
