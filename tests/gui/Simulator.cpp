// The simulator with the module on a real X server, driven as a user would:
// Peripherals opens the device list, a double click shows a device window,
// the example firmware runs, the log shows the traffic, closing writes the
// window store; the module's boxes, the Load command, owned windows, tips,
// the system menu and the main window's views on a real window system.
#include "sim/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Display.h"
#include "SimulatorFixture.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DevicePCF8574.h"
#include "kit/Controls.h"
#include "kit/ListCtrl.h"
#include "kit/TestSupport.h"
#include "res/DeviceDlgTemplate.h"
#include "res/DeviceListMenu.h"

namespace {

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
    // Owned by the list: above it, also when the list is clicked.
    EXPECT_EQ(gui::transientFor(*device->widget()), list->widget()->winId());
    if (gui::withWindowManager()) {
        kit::test::leftClick(*gui::childOfKind<kit::ListCtrl>(*list), {10, 5});
        list->widget()->activateWindow();
        gui::settle();
        EXPECT_TRUE(gui::isAbove(*device->widget(), *list->widget()));
    }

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

    // Its close box hides it; the row's double click shows it again.
    kit::test::closeBox(*device);
    gui::settle();
    EXPECT_EQ(DeviceWindow(), nullptr);
    DoubleClickDeviceRow();
    device = DeviceWindow();
    ASSERT_NE(device, nullptr) << "shown again after its close box";
    EXPECT_TRUE(HasAdvanceIcon(*device));

    const QString ini = project + "/WinPos.ini";
    ASSERT_TRUE(QFile::remove(ini));
    CloseMain();
    EXPECT_TRUE(QFile::exists(ini)) << "the device list's close processing wrote WinPos.ini";
    EXPECT_FALSE(main->host().moduleLoaded());
}

// Shown and expanded at once by --show-devices, before any window manager
// framed the windows: the device window keeps the size asked for and shows
// its log to the bottom.
TEST_F(Simulator, AdvanceRightAfterTheFirstShowExpandsTheDeviceWindowToItsLog)
{
    options.openDevices = true;
    options.showDevices = true;
    Launch(false);
    kit::Window* device = PlacedDeviceWindow();
    ASSERT_NE(device, nullptr) << kit::dumpAllWindows();
    gui::settle();
    kit::Window* log = device->getDlgItem(IDC_DEV_LOG);
    ASSERT_NE(log, nullptr);
    const int clientBottom = device->clientToScreen(device->getClientRect()).bottom;
    EXPECT_GE(clientBottom, log->getWindowRect().bottom) << kit::dumpAllWindows();
    EXPECT_FALSE(IsCollapsed(*device));
}

// What is saved is what is restored: opening and closing the device list
// without moving it leaves its place in WinPos.ini as it was.
TEST_F(Simulator, TheDeviceListReopensWhereItWasClosed)
{
    Launch();
    const QString ini = project + "/WinPos.ini";
    const QString stored = WindowInfo(ini);
    ASSERT_FALSE(stored.isEmpty());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        PickPeripheral();   // open
        kit::Window* list = DeviceList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(list->widget()); }));
        gui::settle();
        PickPeripheral();   // and close
        EXPECT_EQ(DeviceList(), nullptr);
        EXPECT_EQ(WindowInfo(ini).toStdString(), stored.toStdString());
    }
}

struct BoxSeen {
    QRect frame;
    QRect area;
    std::string title;
};

// Runs a modal box of the module through open, reads where it stands,
// checks that it stays above the program's other windows, leaves a picture
// of the screen and closes it with Escape.
BoxSeen WhereTheBoxAppears(const std::function<void()>& open, const std::string& picture)
{
    BoxSeen seen;
    gui::whenModal<QWidget>([&](QWidget* box) {
        gui::settle();
        seen.frame = gui::frameOf(*box);
        seen.area = box->screen()->availableGeometry();
        seen.title = box->windowTitle().toStdString();
        EXPECT_TRUE(gui::saveScreen(gui::variantName(picture) + ".png"));
        // The program's other windows, clicked, stay below the box.
        if (gui::withWindowManager()) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w == box || !w->isVisible() || !w->windowHandle() || w->windowType() == Qt::Popup) continue;
                w->windowHandle()->requestActivate();
                w->raise();
                gui::settle();
                // The window manager restacks in its own time: wait for it (a box left below stays below).
                EXPECT_TRUE(gui::waitFor([&] { return gui::isAbove(*box, *w); })) << w->windowTitle().toStdString();
            }
        }
        kit::Window* dialog = kit::Window::fromWidget(box);
        ASSERT_NE(dialog, nullptr);
        kit::test::pressKey(*dialog, kit::vk::Escape);
    });
    open();
    return seen;
}

// The about box and the chip info dialog, both run without an owner, appear
// centred on the screen, caption and close box on it.
TEST_F(Simulator, TheAboutBoxAndTheInfoDialogAppearCentredAndOnTheScreen)
{
    Launch();
    PickPeripheral();
    kit::Window* list = DeviceList();
    ASSERT_NE(list, nullptr);
    const BoxSeen about = WhereTheBoxAppears([&] { kit::test::chooseSysCommand(*list, 0x100); }, "simulator-about-box");
    EXPECT_EQ(about.title, "Wendra Info");
    EXPECT_TRUE(about.area.adjusted(-1, -1, 1, 1).contains(about.frame)) << about.frame.left() << "," << about.frame.top();
    EXPECT_LE(std::abs(about.frame.center().x() - about.area.center().x()), 4);
    EXPECT_LE(std::abs(about.frame.center().y() - about.area.center().y()), 16);

    DoubleClickDeviceRow();
    kit::Window* device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    const BoxSeen info = WhereTheBoxAppears([&] { kit::test::chooseSysCommand(*device, IDC_DEV_SYS_INFO); },
                                            "simulator-info-dialog");
    EXPECT_FALSE(info.title.empty());
    EXPECT_TRUE(info.area.adjusted(-1, -1, 1, 1).contains(info.frame)) << info.frame.left() << "," << info.frame.top();
    EXPECT_LE(std::abs(info.frame.center().x() - info.area.center().x()), 4);
    EXPECT_LE(std::abs(info.frame.center().y() - info.area.center().y()), 16);
}

// The device list's free corner is a few pixels: Alt+Space opens its system
// menu, and the corner button keeps off the list's header.
TEST_F(Simulator, AltSpaceOpensTheDeviceListsSystemMenu)
{
    Launch();
    PickPeripheral();
    kit::Window* list = DeviceList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(list->widget()); }));
    auto* rows = gui::childOfKind<kit::ListCtrl>(*list);
    ASSERT_NE(rows, nullptr);
    kit::test::moveMouse(*list, {1, 10});
    auto* button = list->widget()->findChild<QWidget*>("kitSystemMenuButton");
    EXPECT_TRUE(button == nullptr || !button->isVisible());

    std::vector<std::string> items;
    kit::test::ScopedPopupMenuHook hook([&](const kit::Menu& menu, kit::Point) {
        for (int i = 0; i < menu.getMenuItemCount(); ++i) items.push_back(menu.getMenuString(unsigned(i), kit::mf::ByPosition));
        return 0;
    });
    kit::test::pressKey(*rows, kit::vk::Space, kit::test::AltModifier);
    EXPECT_NE(std::find(items.begin(), items.end(), "&About Wendra Simulation..."), items.end())
        << ::testing::PrintToString(items);
}

// Shown while the firmware runs, the device window comes up collapsed with
// its icon, and its log follows the run once expanded.
TEST_F(Simulator, ADeviceWindowShownWhileTheSimulationRuns)
{
    Launch();
    PickPeripheral();
    main->run();
    ASSERT_TRUE(gui::waitFor([&] { return main->host().states() > 100'000; }));
    DoubleClickDeviceRow();
    kit::Window* device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(main->running());
    EXPECT_TRUE(IsCollapsed(*device));
    EXPECT_TRUE(HasAdvanceIcon(*device));
    ASSERT_TRUE(kit::test::clickControl(*device, IDC_DEV_ADVANCE));
    EXPECT_TRUE(gui::waitFor([&] { return LogRows(*device) > 10; }));
    main->stop();
}

// Late in a long run the log's times have more digits than its time columns
// first held: the columns widen so that every time shows whole.
TEST_F(Simulator, LateLogTimesShowWholeInTheDeviceWindow)
{
    options.openDevices = true;
    options.showDevices = true;
    Launch(false);
    kit::Window* device = PlacedDeviceWindow();
    ASSERT_NE(device, nullptr) << kit::dumpAllWindows();
    RunFor(200'000);  // the firmware's start, up to its wait for INT0
    main->host().advanceStates(1'200'000'000);  // some 20 minutes later
    ASSERT_TRUE(main->host().setVtreg("PCF8574_IO_0", 0xF7));
    RunFor(100'000);  // the firmware reads the pins
    auto* log = dynamic_cast<kit::ListCtrl*>(device->getDlgItem(IDC_DEV_LOG));
    ASSERT_NE(log, nullptr);
    ASSERT_GT(log->getItemCount(), 0);
    const std::string time = log->getItemText(0, 1);
    EXPECT_EQ(time.size(), 12u) << time;  // "1302.0000000"
    const QFontMetrics metrics(log->widget()->font());
    EXPECT_GT(log->getColumnWidth(1), metrics.horizontalAdvance(QString::fromStdString(time))) << time;
    gui::settle();
    EXPECT_TRUE(gui::saveScreen(gui::variantName("late-log-times") + ".png"));
}

// A pin's tip goes when the mouse leaves the window, and with a hide and a
// show of the window.
TEST_F(Simulator, APinTipGoesWhenTheMouseLeavesAndWhenTheWindowShowsAgain)
{
    Launch();
    PickPeripheral();
    DoubleClickDeviceRow();
    kit::Window* device = PlacedDeviceWindow();
    ASSERT_NE(device, nullptr);
    const kit::Rect all = device->getClientRect();
    auto showTip = [&] {
        ASSERT_TRUE(kit::test::moveMouseOnto(*device, int(pcf8574::PinBox(3))));
        gui::settle();
        ASSERT_TRUE(device->hasDirectPaint(all)) << "the pin's tip is shown";
    };
    showTip();
    EXPECT_TRUE(gui::saveScreen(gui::variantName("simulator-pin-tip") + ".png"));
    QEvent leave(QEvent::Leave);   // as the window system sends it
    QApplication::sendEvent(device->widget(), &leave);
    gui::settle();
    EXPECT_FALSE(device->hasDirectPaint(all)) << "the mouse left the window";

    showTip();
    DoubleClickDeviceRow();   // hide
    DoubleClickDeviceRow();   // and show
    device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->hasDirectPaint(all)) << "shown again, the window is repainted as a whole";
}


// The Load command's dialog takes any name; the reader reports what it
// cannot open, and a loaded file's devices show in the main window at once.
TEST_F(Simulator, LoadTakesAnyNameAndTheNewDevicesShowInTheMainWindow)
{
    Launch();
    PickPeripheral();
    kit::Window* list = DeviceList();
    ASSERT_NE(list, nullptr);
    const QString missing = project + "/missing.I2C";
    std::string refusal;
    bool taken = false;
    gui::whenModal<QFileDialog>([&](QFileDialog* dialog) {
        gui::whenModal<QMessageBox>([&](QMessageBox* box) {
            refusal = box->text().toStdString();
            box->button(QMessageBox::Ok)->click();
        });
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(missing);
        static_cast<QDialog*>(dialog)->accept();   // as its Open button does
        taken = !dialog->isVisible();
        if (!taken) dialog->reject();
    });
    ListCommand(ID_FILE_LOAD);
    EXPECT_TRUE(gui::waitFor([&] { return !refusal.empty(); }));
    EXPECT_TRUE(taken) << "the dialog refused the name: " << refusal;
    EXPECT_NE(refusal.find("missing.I2C"), std::string::npos) << refusal;
    EXPECT_NE(list->getWindowText().find("missing.I2C"), std::string::npos)
        << "the name stays the current set-up file: " << list->getWindowText();

    ASSERT_TRUE(QFile::copy(project + "/PCF8574.I2C", project + "/second.I2C"));
    gui::whenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(project + "/second.I2C");
        static_cast<QDialog*>(dialog)->accept();
    });
    ListCommand(ID_FILE_LOAD);
    EXPECT_TRUE(gui::waitFor([&] { return !ShownVtreg("PCF8574_IO_1").isEmpty(); }));
    EXPECT_TRUE(gui::waitFor([&] { return !ShownVtreg("I2C_SDA_1").isEmpty(); }));
}

// Save with no device left: the "No data available" box shows its whole
// title.
TEST_F(Simulator, TheNoDataMessageBoxIsWideEnoughForItsTitle)
{
    Launch();
    PickPeripheral();
    ListCommand(ID_DELETE_DEVICE, 0);
    kit::Window* list = DeviceList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(gui::childOfKind<kit::ListCtrl>(*list)->getItemCount(), 0);
    std::string text;
    int width = 0;
    int titleWidth = 0;
    gui::whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text().toStdString();
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        width = box->width();
        EXPECT_TRUE(gui::saveScreen(gui::variantName("simulator-no-data") + ".png"));
        box->button(QMessageBox::Ok)->click();
    });
    ListCommand(ID_FILE_SAVE);
    EXPECT_EQ(text, "No data available");
    EXPECT_GE(width, titleWidth + 60);
}

// While the simulation is stopped, a pin the user unticks in the device
// window shows in the main window's registers without a command.
TEST_F(Simulator, MainWindowFollowsTheMachineWhileStopped)
{
    Launch();
    PickPeripheral();
    DoubleClickDeviceRow();
    kit::Window* device = DeviceWindow();
    ASSERT_NE(device, nullptr) << kit::dumpAllWindows();
    RunFor(200'000);
    ASSERT_FALSE(main->running());

    int bit = 0;
    auto* box = dynamic_cast<kit::Button*>(device->getDlgItem(pcf8574::PinBox(bit)));
    for (; bit < 8 && !(box && box->getCheck() == 1); ++bit)
        box = dynamic_cast<kit::Button*>(device->getDlgItem(pcf8574::PinBox(bit + 1)));
    ASSERT_LT(bit, 8) << "a pin that reads 1";
    const QString io = ShownVtreg("PCF8574_IO_0");
    const QString port3 = ShownVtreg("PORT3");
    ASSERT_EQ(io, ActualVtreg("PCF8574_IO_0"));
    ASSERT_TRUE(kit::test::clickControl(*device, int(pcf8574::PinBox(bit))));
    ASSERT_NE(ActualVtreg("PCF8574_IO_0"), io) << "the pin is held low";
    EXPECT_TRUE(gui::waitFor([&] { return ShownVtreg("PCF8574_IO_0") == ActualVtreg("PCF8574_IO_0"); }));
    EXPECT_TRUE(gui::waitFor([&] { return ShownVtreg("PORT3") == ActualVtreg("PORT3"); }));
    EXPECT_NE(ShownVtreg("PORT3").toStdString(), port3.toStdString()) << "the interrupt line went low";
}

}  // namespace
