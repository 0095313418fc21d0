// The simulator's main window driven by code: run slices in the event loop,
// no slice inside a nested event loop, update callbacks while running and at
// stop, menu items of a module, close callbacks at closing, commands and
// VTREG edits.
#include "sim/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

#include "kit/Inspect.h"
#include "kit/Window.h"

namespace {

// Drives sim::MainWindow through its public calls and through Qt events, and observes it mostly
// through the host's state and counters raised by callbacks. The fixture registers one menu item
// with the window's host; the item leads to a window record, which carries the update and close
// callbacks. The callbacks are plain functions with no access to the fixture, so the counters are
// file-wide and SetUp clears them. Running needs the event loop, so the tests wait by processing
// events. The last two tests build their own window, one for serial firmware and one for the real
// module.
int g_updates = 0;
int g_opens = 0;
int g_closes = 0;
// The item passed to the latest open callback, kept to check that the host hands back the very
// pointer that was registered.
HostMenuItem* g_openedItem = nullptr;
// Only its address is used: a non-null window pointer marks the record's window as open.
int g_windowDummy = 0;

void countUpdate() { ++g_updates; }
void countOpen(HostMenuItem* item) {
    ++g_opens;
    g_openedItem = item;
}
// Clearing the pointer marks the window as closed, and the same record goes back to the caller.
HostWindowRecord* countClose(HostWindowRecord* record) {
    ++g_closes;
    record->window = nullptr;
    return record;
}

// The firmware path is built from WENDRA_SOURCE_DIR; when that is unset the path starts at the
// file system root.
sim::LaunchOptions exampleOptions() {
    sim::LaunchOptions options;
    options.firmware = qEnvironmentVariable("WENDRA_SOURCE_DIR").toStdString() +
                       "/examples/placeholder/placeholder.ihx";
    options.crystalHz = 11'059'200;
    options.module = "/nonexistent/no-module.so";   // these tests bring their own menu item
    options.moduleGiven = true;
    return options;
}

// Keeps the event loop going for at least ms milliseconds. A plain sleep would not do, because run
// slices and timers get their turn only while events are processed.
void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Processes events until the condition holds (true) or 5 s have passed.
template <class Condition> bool spinUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // processing any event.
    while (!condition()) {
        if (clock.elapsed() > 5000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class RunnerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        g_updates = g_opens = g_closes = 0;
        g_openedItem = nullptr;
        record = HostWindowRecord{};
        record.update = countUpdate;
        record.close = countClose;
        item = HostMenuItem{};
        item.text = "&Test Device     ";
        item.open = countOpen;
        item.window = &record;
        window = std::make_unique<sim::MainWindow>(exampleOptions());
        ASSERT_TRUE(window->host().defineMenuItem(&item));
    }
    // Destroys the window while the item and the record that its host points to still exist.
    void TearDown() override { window.reset(); }

    // The lookup gives no name, so it relies on the command output being the first QPlainTextEdit
    // found in the window; the serial console is one too.
    QString commandOutput() { return window->findChild<QPlainTextEdit*>()->toPlainText(); }

    HostWindowRecord record{};
    HostMenuItem item{};
    std::unique_ptr<sim::MainWindow> window;
};

TEST_F(RunnerWindow, RunsInSlicesAndUpdatesWhileRunningAndOnceAtStop) {
    sim::Host& host = window->host();
    window->run();
    EXPECT_TRUE(spinUntil([] { return g_updates >= 2; }));   // about ten a second
    EXPECT_GT(host.states(), 0u);
    // No events are processed between this line and stop(), so the one further update can only
    // come from the stop itself.
    const int whileRunning = g_updates;
    window->stop();
    EXPECT_EQ(g_updates, whileRunning + 1);
    const uint64_t stoppedAt = host.states();
    // Gives a slice or an update left pending after the stop 100 ms in which to show itself.
    spin(100);
    EXPECT_EQ(host.states(), stoppedAt);
    EXPECT_EQ(g_updates, whileRunning + 1);
}

TEST_F(RunnerWindow, NoSliceRunsInsideANestedEventLoop) {
    sim::Host& host = window->host();
    window->run();
    ASSERT_TRUE(spinUntil([&] { return host.states() > 0; }));
    uint64_t before = 0, after = 0;
    QTimer::singleShot(0, [&] {
        before = host.states();
        QEventLoop nested;   // as a modal dialog runs one
        // Holds the nested loop open for 200 ms, time enough for slices to raise the state count
        // if they ran there.
        QTimer::singleShot(200, &nested, &QEventLoop::quit);
        nested.exec();
        after = host.states();
    });
    // after doubles as the sign that the nested loop has ended: the state count was above 0 before
    // the timer was set, so the value stored is not 0.
    ASSERT_TRUE(spinUntil([&] { return after != 0; }));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(spinUntil([&] { return host.states() > after; }));   // and the run goes on afterwards
    window->stop();
}

TEST_F(RunnerWindow, PeripheralsPickCallsTheOpenCallbackAndClosingTheCloseCallback) {
    window->pickPeripheral(0);
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(g_openedItem, &item);
    window->pickPeripheral(5);   // no such item
    EXPECT_EQ(g_opens, 1);

    record.window = &g_windowDummy;   // the item's window is open
    QCloseEvent close;
    // sendEvent delivers the event before it returns, so the checks can follow without spinning.
    QApplication::sendEvent(window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_EQ(g_closes, 1);
}

TEST_F(RunnerWindow, CommandsAndRegisterEditsShareTheInterpreter) {
    sim::Host& host = window->host();
    window->executeCommand("PORT2 = 0x5A");
    uint32_t value = 0;
    ASSERT_TRUE(host.readVtreg(host.findVtreg("PORT2"), value));
    EXPECT_EQ(value, 0x5Au);
    window->executeCommand("dir vtreg");
    EXPECT_TRUE(commandOutput().contains("PORT2:")) << commandOutput().toStdString();

    auto* table = window->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    // The row is found by the name in column 0, so the table's order does not matter; -1 remains
    // if PORT3 is not listed. Column 2 holds the value that is edited.
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == "PORT3") row = r;
    ASSERT_GE(row, 0);
    // The write need not be done when setText returns, so the test waits for the register to
    // change.
    table->item(row, 2)->setText("0x21");   // as the user's edit ends
    EXPECT_TRUE(spinUntil([&] { return host.readVtreg(host.findVtreg("PORT3"), value) && value == 0x21u; }));

    table->item(row, 2)->setText("0x1234");   // too wide for a byte: refused, nothing changes
    // A refused edit gives no new value to wait for, so a fixed 20 ms lets it be handled before
    // the old value is checked.
    spin(20);
    ASSERT_TRUE(host.readVtreg(host.findVtreg("PORT3"), value));
    EXPECT_EQ(value, 0x21u);
    EXPECT_TRUE(commandOutput().contains("*** error")) << commandOutput().toStdString();
    EXPECT_EQ(table->item(row, 2)->text(), "0x21");   // the table shows the register as it is
}

// The serial console's input line: what the user types and Enter reach the
// firmware at the baud rate, and its answer shows in the console.
TEST(RunnerWindowSerial, InputLineSendsTheLineToTheFirmware) {
    const QString echo = qEnvironmentVariable("WENDRA_BIN_DIR") + "/firmware/echo/echo.ihx";
    if (!QFile::exists(echo)) GTEST_SKIP() << "no SDCC-built test firmware " << echo.toStdString();
    sim::LaunchOptions options = exampleOptions();
    options.firmware = echo.toStdString();
    sim::MainWindow window(options);
    auto* input = window.findChild<QLineEdit*>("serialInput");
    auto* console = window.findChild<QPlainTextEdit*>("serialView");
    ASSERT_NE(input, nullptr);
    ASSERT_NE(console, nullptr);
    window.run();
    // Input waits for the firmware's greeting, so that it is not sent to a program that is still
    // starting up.
    ASSERT_TRUE(spinUntil([&] { return console->toPlainText().contains("ready"); }));
    input->setFocus();
    // The non-ASCII letter shows that the text survives the way to bytes and back; plain ASCII
    // would also pass with two encodings that do not match.
    input->setText("h\u00e9 there");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
    // Enter must empty the line at once, before any further event is processed.
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_TRUE(spinUntil([&] { return console->toPlainText().contains("got h\u00e9 there"); }))
        << console->toPlainText().toStdString();
    window.stop();
}

// The real module on the PCF8574 example: --show-devices opens the device
// list and the expander's window; closing the main window runs the list's
// close processing (it writes WinPos.ini) and the module's term.
TEST(RunnerWindowModule, ShowDevicesThenClosingRunsTheCloseCallbackAndTerm) {
    const QString bin = qEnvironmentVariable("WENDRA_BIN_DIR");
    const QString source = qEnvironmentVariable("WENDRA_SOURCE_DIR");
    if (!QFile::exists(bin + "/Wendra.so")) GTEST_SKIP() << "Wendra.so is not built";
    // Closing writes into the project folder, so the test works on a copy and leaves the example
    // in the source tree as it is.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("project");
    ASSERT_TRUE(QDir().mkpath(project));
    const QString examples = source + "/examples/pcf8574/project/";
    for (const QString& name : QDir(examples).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(examples + name, project + "/" + name));
    const QString ini = project + "/WinPos.ini";
    {
        // ReadWrite creates the file if the example has none. Setting its time back by a day makes
        // a later write visible, since the check at the end wants a time within the last 60
        // seconds.
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    // The working directory belongs to the whole process, so it is put back at the end to keep
    // other tests independent of this one.
    const QString saved = QDir::currentPath();

    sim::LaunchOptions options;
    options.firmware = (source + "/examples/pcf8574/pcf8574.ihx").toStdString();
    options.crystalHz = 11'059'200;
    options.project = project.toStdString();
    options.module = (bin + "/Wendra.so").toStdString();
    options.moduleGiven = true;
    options.openDevices = options.showDevices = true;
    auto window = std::make_unique<sim::MainWindow>(options);
    ASSERT_TRUE(window->host().moduleLoaded());
    // Looks for a visible top-level kit window whose dumped text contains the title. The match is
    // by substring, so the shorter "PCF8574" used after closing also covers "PCF8574 (ID: 0)".
    auto shown = [](const char* title) {
        for (kit::Window* w : kit::topLevelWindows())
            if (w->isWindowVisible() && kit::dumpWindowText(*w).find(title) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(spinUntil([&] { return shown("PCF8574 (ID: 0)"); }));
    window->run();
    EXPECT_TRUE(spinUntil([&] { return window->host().states() > 50'000; }));

    // The run is still going and stop() is not called, so the close event alone has to end the
    // run, close the module's windows and unload it.
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_FALSE(window->running());
    EXPECT_FALSE(window->host().moduleLoaded()) << "term ran and the module is unloaded";
    EXPECT_GT(QFileInfo(ini).lastModified(), QDateTime::currentDateTime().addSecs(-60))
        << "the device list's close processing wrote WinPos.ini";
    EXPECT_FALSE(shown("PCF8574")) << "no window of the module is left shown";
    // The window goes before scratch deletes the project folder at the end of the test.
    window.reset();
    QDir::setCurrent(saved);
}

}  // namespace
