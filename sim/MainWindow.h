// The simulator's main window: firmware and project, run control, the
// module's menu items, the command line, the serial console, the ports, the
// VTREGs and the machine's time.
//
// The core runs in slices from a zero-interval timer inside the event loop.
// No slice starts while a modal dialog or another nested event loop runs
// (a module's message box during a slice included). The module's
// window-update callbacks run about ten times a second while running and once
// at every stop. While stopped, the views follow the machine about ten times a
// second (writes by the module and by the user's clicks in its windows).
#pragma once

#include "sim/Headless.h"
#include "sim/Host.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QTableWidgetItem;

namespace sim {

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const LaunchOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    Host& host() { return host_; }
    bool running() const { return running_; }

    void run();
    void stop();
    void stepInstruction();
    void resetMachine();
    bool openFirmware(const QString& path);
    bool openProjectDir(const QString& dir);
    // Runs one host command as the user typed it and shows its output.
    void executeCommand(const QString& line);
    // The line and a CR for the serial port, as the input line sends them.
    void sendSerialInput(const QString& line);
    // Picks the module's menu item at that index.
    void pickPeripheral(int index);
    // Brings every view up to date with the machine now.
    void refreshViews();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    QWidget* buildCentral();
    QWidget* buildMachineBox();
    QWidget* buildPortsBox();
    QWidget* buildVtregBox();
    QWidget* buildSerialBox();
    QWidget* buildCommandBox();
    void startUp(const LaunchOptions& options);
    void runCommands(const LaunchOptions& options);   // the --command lines
    void fillPeripheralsMenu();

    // No host call is under way and no modal dialog runs.
    bool idleForUser() const;
    bool sliceAllowed() const;
    void runSlice();
    void adaptSlice(qint64 elapsedNs);
    void windowsUpdate();

    void refreshMachine();
    void refreshPorts();
    void refreshVtregs();
    void flushSerial();
    void refreshActions();
    void appendOutput(const QString& text);
    void onVtregEdited(QTableWidgetItem* item);
    void chooseFirmware();
    void chooseProjectDir();

    Host host_;
    QString firmwarePath_;

    QTimer runTimer_;
    QTimer viewTimer_;   // the views follow the machine while stopped
    QElapsedTimer sinceUpdate_;
    uint64_t sliceStates_ = 10'000;
    bool running_ = false;
    bool inSlice_ = false;
    int runLoopLevel_ = 1;   // event loop depth at which Run was chosen
    bool refreshingVtregs_ = false;

    SerialText serialText_;
    std::string serialPending_;

    QAction* openAction_ = nullptr;
    QAction* projectAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* runAction_ = nullptr;
    QAction* stopAction_ = nullptr;
    QAction* stepAction_ = nullptr;
    QAction* resetAction_ = nullptr;
    QMenu* peripheralsMenu_ = nullptr;

    QLabel* statusValue_ = nullptr;
    QLabel* pcValue_ = nullptr;
    QLabel* statesValue_ = nullptr;
    QLabel* timeValue_ = nullptr;
    QLabel* crystalValue_ = nullptr;
    QLabel* projectLabel_ = nullptr;
    std::array<std::array<QLabel*, 8>, 4> portBits_{};
    std::array<QLabel*, 4> portHex_{};
    std::array<int, 4> shownPorts_{-1, -1, -1, -1};
    QTableWidget* vtregTable_ = nullptr;
    QPlainTextEdit* serialView_ = nullptr;
    QLineEdit* serialInput_ = nullptr;
    QPlainTextEdit* outputView_ = nullptr;
    QLineEdit* commandLine_ = nullptr;
};

}  // namespace sim
