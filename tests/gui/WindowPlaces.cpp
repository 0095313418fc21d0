// Where the module's windows stand on a real X server: the device list's
// place in WinPos.ini restored and saved exactly, whichever window the
// window manager frames first and whichever way the program ends; a device
// window shown again after a move; the list of a new, empty project.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>

#include <functional>
#include <string>

#include "Display.h"
#include "SimulatorFixture.h"

namespace {

class WindowPlaces : public Simulator {
public:
    using Simulator::CloseMain;

    // Opens the device list as --open-devices does (before the main window
    // is framed), or from the menu once the main window is on the screen.
    kit::Window* OpenList(bool beforeMainIsFramed)
    {
        if (beforeMainIsFramed) {
            options.openDevices = true;
            Launch(false);
        } else {
            options.openDevices = false;
            Launch();
            gui::frameOf(*main);
            PickPeripheral();
        }
        kit::Window* list = nullptr;
        EXPECT_TRUE(gui::waitFor([&] { return (list = DeviceList()) && gui::isExposed(list->widget()); }));
        if (!list) return nullptr;
        gui::frameOf(*list->widget());
        gui::frameOf(*main);
        for (int i = 0; i < 5; ++i) gui::settle();
        return list;
    }

    void TriggerExit()
    {
        for (QAction* action : main->findChildren<QAction*>())
            if (action->text() == "E&xit") {
                EXPECT_EQ(action->shortcut(), QKeySequence(QKeySequence::Quit));
                QTimer::singleShot(0, action, &QAction::trigger);
                QApplication::exec();
                return;
            }
        ADD_FAILURE() << "no Exit action";
    }
};

struct WayOut {
    const char* name;
    std::function<void(WindowPlaces&, kit::Window& list)> leave;
};

TEST_F(WindowPlaces, TheDeviceListsPlaceSurvivesEveryWayOutUnchanged)
{
    const std::vector<WayOut> ways = {
        {"the list's close box (Alt+F4 on the list)",
         [](WindowPlaces& t, kit::Window& list) {
             kit::test::closeBox(list);
             t.CloseMain();
         }},
        {"closing the main window (Alt+F4)", [](WindowPlaces& t, kit::Window&) { t.CloseMain(); }},
        {"File/Exit and Ctrl+Q", [](WindowPlaces& t, kit::Window&) { t.TriggerExit(); }},
    };
    const QString ini = project + "/WinPos.ini";
    const std::string stored = WindowInfo(ini).toStdString();
    ASSERT_EQ(stored, "IDC_LISTI2C=3c, 1a4, 28, 2a8");
    for (const bool early : {true, false}) {
        for (const WayOut& way : ways) {
            for (int round = 1; round <= 3; ++round) {
                SCOPED_TRACE(std::string(way.name) + (early ? ", list placed before the main window is framed" : "") +
                             ", round " + std::to_string(round));
                kit::Window* list = OpenList(early);
                ASSERT_NE(list, nullptr);
                const kit::Rect r = list->getWindowRect();
                EXPECT_EQ(QRect(r.left, r.top, r.width(), r.height()), QRect(0x28, 0x3c, 640, 360))
                    << "the frame as stored";
                way.leave(*this, *list);
                main.reset();
                EXPECT_EQ(WindowInfo(ini).toStdString(), stored);
            }
        }
    }
}

// Moved by the user, closed with its close box and shown again: the device
// window comes back at its first place and its own size, collapsed.
TEST_F(WindowPlaces, ADeviceWindowShownAgainAfterAMoveKeepsItsPlaceAndSize)
{
    Launch();
    PickPeripheral();
    DoubleClickDeviceRow();
    kit::Window* device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(device->widget()); }));
    const QRect first = gui::frameOf(*device->widget());
    QElapsedTimer looking;   // the user looks at it a moment before dragging it
    looking.start();
    while (looking.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QSize client = device->widget()->size();
    device->widget()->move(first.topLeft() + QPoint(400, 300));   // as the user drags it
    ASSERT_TRUE(gui::waitFor([&] { return gui::frameOf(*device->widget()).topLeft() != first.topLeft(); }));
    gui::settle();
    kit::test::closeBox(*device);
    gui::settle();
    DoubleClickDeviceRow();
    device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(device->widget()); }));
    for (int i = 0; i < 5; ++i) gui::settle();
    EXPECT_EQ(gui::frameOf(*device->widget()), first);
    // Of the same size but for the frame's bottom edge, which a window
    // manager may draw thinner once it frames the window itself.
    EXPECT_EQ(device->widget()->width(), client.width());
    EXPECT_NEAR(device->widget()->height(), client.height(), 5);
    EXPECT_TRUE(IsCollapsed(*device));
}

// A new project's device list opens wholly on the screen, its caption
// reachable, wide enough for every column and a few rows high.
TEST_F(WindowPlaces, ANewProjectsDeviceListOpensOnTheScreenShowingItsColumns)
{
    ASSERT_TRUE(QDir(project).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(project));
    Launch();
    gui::frameOf(*main);
    PickPeripheral();
    kit::Window* list = DeviceList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(list->widget()); }));
    const QRect frame = gui::frameOf(*list->widget());
    for (int i = 0; i < 5; ++i) gui::settle();
    const QRect area = list->widget()->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.left() << "," << frame.top() << " " << frame.width() << "x" << frame.height();
    if (gui::withWindowManager()) EXPECT_GT(list->widget()->geometry().top(), frame.top()) << "a caption above the client";
    auto* rows = gui::childOfKind<kit::ListCtrl>(*list);
    ASSERT_NE(rows, nullptr);
    auto* view = rows->widget();
    int columns = 0;
    for (int c = 0; c < 7; ++c) columns += rows->getColumnWidth(c);
    EXPECT_GE(view->width(), columns) << "every column in view";
    EXPECT_GE(view->height(), 5 * 16) << "a few rows";
    EXPECT_TRUE(gui::saveScreen(gui::variantName("simulator-new-project") + ".png"));
}

}  // namespace
