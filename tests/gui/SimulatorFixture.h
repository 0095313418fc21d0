// The simulator with the module and the example PCF8574 project, on a real
// X server: what the gui tests of the simulator's windows share.
#pragma once

#include "sim/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <string>

#include "Display.h"
#include "bus/DeviceDlgIds.h"
#include "kit/ListCtrl.h"
#include "kit/TestSupport.h"
#include "res/DeviceDlgTemplate.h"
#include "res/DeviceListMenu.h"

namespace {

// The device list's line of [Window Info] in WinPos.ini.
QString WindowInfo(const QString& ini)
{
    QFile file(ini);
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QString& line : QString::fromLatin1(file.readAll()).split('\n'))
        if (line.startsWith("IDC_LISTI2C=") && line.count(',') == 3) return line.trimmed();
    return {};
}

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

    void Launch(bool waitForExposure = true)
    {
        main = std::make_unique<sim::MainWindow>(options);
        ASSERT_TRUE(main->host().moduleLoaded());
        main->show();
        if (waitForExposure) ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(main.get()); }));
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

    // The device window once it is on the screen and placed for good (a
    // later resize would clear a tip); null when none comes.
    kit::Window* PlacedDeviceWindow()
    {
        if (!gui::waitFor([&] { return DeviceWindow() != nullptr; })) return nullptr;
        kit::Window* device = DeviceWindow();
        if (!gui::waitFor([&] { return gui::isExposed(device->widget()); })) return nullptr;
        gui::frameOf(*device->widget());
        return device;
    }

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

    // The main window's Virtual registers table: the value shown for name.
    QString ShownVtreg(const QString& name)
    {
        auto* table = main->findChild<QTableWidget*>();
        if (!table) return {};
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0) && table->item(row, 0)->text() == name) return table->item(row, 2)->text();
        return {};
    }

    QString ActualVtreg(const char* name)
    {
        uint32_t value = 0;
        if (!main->host().readVtreg(main->host().findVtreg(name), value)) return {};
        return QString("0x%1").arg(value, 2, 16, QChar('0')).toUpper().replace("0X", "0x");
    }

    // The device list's context menu, opened below the rows or on a row:
    // picks the command in it.
    void ListCommand(int command, int row = -1)
    {
        kit::Window* list = DeviceList();
        ASSERT_NE(list, nullptr);
        auto* rows = gui::childOfKind<kit::ListCtrl>(*list);
        ASSERT_NE(rows, nullptr);
        const int count = rows->getItemCount();
        kit::Point at{10, (count ? rows->getItemRect(count - 1).bottom : 30) + 20};
        if (row >= 0) {
            const kit::Rect r = rows->getItemRect(row);
            at = {r.left + 10, (r.top + r.bottom) / 2};
        }
        kit::test::ScopedPopupMenuHook pick([command](const kit::Menu&, kit::Point) { return command; });
        kit::test::moveMouse(*rows, at);
        kit::test::rightClick(*rows, at);
        kit::test::processEvents();
    }

    void CloseMain()
    {
        QCloseEvent close;
        QApplication::sendEvent(main.get(), &close);
        EXPECT_TRUE(close.isAccepted());
        // The program would end now; the next test's modal runs must not
        // end at once: a run of the application's loop clears the exit.
        QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        QApplication::exec();
    }

    QTemporaryDir scratch;
    QString source;
    QString project;
    QString savedDir;
    sim::LaunchOptions options;
    std::unique_ptr<sim::MainWindow> main;
};

}  // namespace
