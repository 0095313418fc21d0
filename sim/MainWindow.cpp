/*
 * Shows the simulator's main window and drives the simulation from Qt's event loop. A
 * zero-interval timer runs the host in short slices, whose length adapts to the time they take, so
 * the window stays responsive without a second thread. Between slices the module's windows and the
 * views are refreshed; a second timer refreshes the views while stopped. Callbacks of the host may
 * open nested event loops, so running_, inSlice_ and the loop level decide whether a user action
 * or a slice may start. Serial bytes and command output arrive through callbacks set before
 * start-up and cleared in the destructor.
 */
#include "sim/MainWindow.h"

#include "kit/Files.h"
#include "sim/Cpu8051.h"
#include "sim/Vtreg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sim {

namespace {

constexpr int kUpdateIntervalMs = 100;      // window-update callbacks while running
// 8 ms: adaptSlice steers the slice length towards this, so clicks and repaints wait about that
// long.
constexpr qint64 kSliceTargetNs = 8'000'000;  // one run slice
constexpr int kBlockedRetryMs = 20;         // while a nested event loop runs
constexpr int kSerialBlocks = 5000;
constexpr int kOutputBlocks = 5000;
constexpr size_t kSerialPendingMax = 1 << 16;

// Inserts thin spaces from the right so that the earlier positions stay valid: 1234567 gets them
// at 4 and then at 1, giving 1 234 567. The test i > 0 keeps a separator from the front of 123456.
QString withThousands(uint64_t value) {
    QString digits = QString::number(value);
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QChar(0x2009));
    return digits;
}

QFont fixedFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(fixedFont());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void styleBit(QLabel* bit, bool high) {
    bit->setText(high ? "1" : "0");
    bit->setStyleSheet(high ? "QLabel { background: #3c9a4c; color: white; border: 1px solid #2d7439;"
                              " border-radius: 3px; }"
                            : "QLabel { background: #e4e6e8; color: #555; border: 1px solid #c4c7ca;"
                              " border-radius: 3px; }");
}

}  // namespace

MainWindow::MainWindow(const LaunchOptions& options, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Wendra simulator");
    // The lambda holds this, so the destructor has to clear it. It only buffers; flushSerial moves
    // the text to the view.
    host_.cpu()->onSerialByte = [this](uint8_t byte) {
        serialText_.put(byte, serialPending_);
        // Bytes wait here until the next refresh. Past 65536 the oldest go and the newest 32768
        // stay, so a program that sends faster than the views refresh cannot grow the string
        // without limit.
        if (serialPending_.size() > kSerialPendingMax)
            serialPending_.erase(0, serialPending_.size() - kSerialPendingMax / 2);
    };

    // Actions come first because the menus and the toolbar add them; the central widget comes
    // before setOutput because appendOutput writes to its output view.
    buildActions();
    buildMenus();
    setCentralWidget(buildCentral());
    projectLabel_ = new QLabel(this);
    statusBar()->addPermanentWidget(projectLabel_);
    host_.setOutput([this](const std::string& text) { appendOutput(QString::fromStdString(text)); });

    // With interval 0 the timer fires once the waiting window events are handled, which gives
    // input and repaints their turn between slices.
    runTimer_.setInterval(0);
    connect(&runTimer_, &QTimer::timeout, this, &MainWindow::runSlice);
    // While stopped, the module and the user's clicks change the machine too.
    viewTimer_.setInterval(kUpdateIntervalMs);
    connect(&viewTimer_, &QTimer::timeout, this, [this] {
        if (!running_ && !inSlice_) refreshViews();
    });
    viewTimer_.start();

    // Needs the views, the output callback and projectLabel_ in place, since loading firmware
    // already writes output and refreshes the views.
    startUp(options);
    refreshActions();
    refreshViews();
    resize(1100, 720);
}

MainWindow::~MainWindow() {
    // Timers and callbacks go first, so neither a slice nor output caused by unloading the module
    // can reach the widgets through them.
    runTimer_.stop();
    viewTimer_.stop();
    host_.setOutput(nullptr);
    if (host_.cpu()) host_.cpu()->onSerialByte = nullptr;
    host_.unloadModule();
}

// ---- Building the window ----

void MainWindow::buildActions() {
    QStyle* s = style();
    openAction_ = new QAction(s->standardIcon(QStyle::SP_DialogOpenButton), "&Open Firmware...", this);
    openAction_->setShortcut(QKeySequence::Open);
    connect(openAction_, &QAction::triggered, this, &MainWindow::chooseFirmware);
    projectAction_ = new QAction(s->standardIcon(QStyle::SP_DirOpenIcon), "&Project Directory...", this);
    connect(projectAction_, &QAction::triggered, this, &MainWindow::chooseProjectDir);
    exitAction_ = new QAction("E&xit", this);
    exitAction_->setShortcut(QKeySequence::Quit);
    // Goes through closeEvent, so Exit is refused too while the host is not idle.
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);

    runAction_ = new QAction(s->standardIcon(QStyle::SP_MediaPlay), "&Run", this);
    runAction_->setShortcut(Qt::Key_F5);
    connect(runAction_, &QAction::triggered, this, &MainWindow::run);
    stopAction_ = new QAction(s->standardIcon(QStyle::SP_MediaStop), "S&top", this);
    stopAction_->setShortcut(Qt::SHIFT | Qt::Key_F5);
    connect(stopAction_, &QAction::triggered, this, &MainWindow::stop);
    stepAction_ = new QAction(s->standardIcon(QStyle::SP_MediaSeekForward), "&Step", this);
    stepAction_->setShortcut(Qt::Key_F11);
    connect(stepAction_, &QAction::triggered, this, &MainWindow::stepInstruction);
    resetAction_ = new QAction(s->standardIcon(QStyle::SP_BrowserReload), "R&eset", this);
    connect(resetAction_, &QAction::triggered, this, &MainWindow::resetMachine);
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(openAction_);
    file->addAction(projectAction_);
    file->addSeparator();
    file->addAction(exitAction_);

    QMenu* debug = menuBar()->addMenu("&Debug");
    debug->addAction(runAction_);
    debug->addAction(stopAction_);
    debug->addAction(stepAction_);
    debug->addSeparator();
    debug->addAction(resetAction_);

    peripheralsMenu_ = menuBar()->addMenu("&Peripherals");
    // Rebuilt each time the menu is about to open, so entries and check marks follow the module's
    // current windows.
    connect(peripheralsMenu_, &QMenu::aboutToShow, this, &MainWindow::fillPeripheralsMenu);
    fillPeripheralsMenu();

    QToolBar* tools = addToolBar("Debug");
    tools->setObjectName("debugToolBar");
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tools->addAction(openAction_);
    tools->addSeparator();
    tools->addAction(runAction_);
    tools->addAction(stopAction_);
    tools->addAction(stepAction_);
    tools->addAction(resetAction_);
}

QWidget* MainWindow::buildCentral() {
    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(buildSerialBox());
    left->addWidget(buildCommandBox());
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);

    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildMachineBox());
    column->addWidget(buildPortsBox());
    column->addWidget(buildVtregBox(), 1);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setContentsMargins(6, 6, 6, 0);
    return split;
}

QWidget* MainWindow::buildMachineBox() {
    auto* box = new QGroupBox("Machine");
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    statusValue_ = valueLabel(box);
    pcValue_ = valueLabel(box);
    statesValue_ = valueLabel(box);
    timeValue_ = valueLabel(box);
    crystalValue_ = valueLabel(box);
    form->addRow("Status:", statusValue_);
    form->addRow("PC:", pcValue_);
    form->addRow("States:", statesValue_);
    form->addRow("Time:", timeValue_);
    form->addRow("Crystal:", crystalValue_);
    return box;
}

QWidget* MainWindow::buildPortsBox() {
    auto* box = new QGroupBox("Ports");
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    for (int bit = 0; bit < 8; ++bit) {
        // Bit 7 stands on the left: column 1 + bit shows bit 7 - bit. portBits_ is indexed by the
        // real bit number, so refreshPorts needs no reversal.
        auto* head = new QLabel(QString::number(7 - bit), box);
        head->setAlignment(Qt::AlignCenter);
        head->setStyleSheet("color: #777;");
        grid->addWidget(head, 0, 1 + bit);
    }
    for (int port = 0; port < 4; ++port) {
        grid->addWidget(new QLabel(QString("P%1").arg(port), box), 1 + port, 0);
        for (int bit = 0; bit < 8; ++bit) {
            auto* cell = new QLabel(box);
            cell->setAlignment(Qt::AlignCenter);
            cell->setFixedSize(22, 20);
            cell->setFont(fixedFont());
            cell->setToolTip(QString("P%1.%2").arg(port).arg(7 - bit));
            portBits_[port][7 - bit] = cell;
            grid->addWidget(cell, 1 + port, 1 + bit);
        }
        portHex_[port] = valueLabel(box);
        grid->addWidget(portHex_[port], 1 + port, 9);
    }
    grid->setColumnMinimumWidth(9, 48);
    grid->setColumnStretch(10, 1);
    return box;
}

QWidget* MainWindow::buildVtregBox() {
    auto* box = new QGroupBox("Virtual registers");
    auto* layout = new QVBoxLayout(box);
    vtregTable_ = new QTableWidget(0, 3, box);
    vtregTable_->setHorizontalHeaderLabels({"Name", "Type", "Value"});
    vtregTable_->verticalHeader()->hide();
    vtregTable_->horizontalHeader()->setStretchLastSection(true);
    vtregTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    vtregTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    vtregTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the Value column can be edited; refreshVtregs takes the editable flag off the other
    // two.
    vtregTable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    vtregTable_->setAlternatingRowColors(true);
    vtregTable_->verticalHeader()->setDefaultSectionSize(vtregTable_->fontMetrics().height() + 8);
    vtregTable_->setToolTip("Double-click a value to set it (decimal or 0x hexadecimal)");
    // The signal also comes when refreshVtregs sets a text; refreshingVtregs_ tells these cases
    // from the user's edits.
    connect(vtregTable_, &QTableWidget::itemChanged, this, &MainWindow::onVtregEdited);
    layout->addWidget(vtregTable_);
    return box;
}

QWidget* MainWindow::buildSerialBox() {
    auto* box = new QGroupBox("Serial console");
    auto* layout = new QVBoxLayout(box);
    serialView_ = new QPlainTextEdit(box);
    serialView_->setObjectName("serialView");
    serialView_->setReadOnly(true);
    serialView_->setFont(fixedFont());
    serialView_->setMaximumBlockCount(kSerialBlocks);
    serialView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(serialView_);
    serialInput_ = new QLineEdit(box);
    serialInput_->setObjectName("serialInput");
    serialInput_->setFont(fixedFont());
    serialInput_->setPlaceholderText("Input: Enter sends the line and a CR at the port's baud rate");
    connect(serialInput_, &QLineEdit::returnPressed, this, [this] {
        sendSerialInput(serialInput_->text());
        serialInput_->clear();
    });
    layout->addWidget(serialInput_);
    return box;
}

void MainWindow::sendSerialInput(const QString& line) {
    // Without a core the line is dropped. Otherwise typing AT sends 0x41 0x54 0x0D, and an empty
    // line sends the CR alone.
    if (!host_.cpu()) return;
    // Bytes as the console shows them (Latin-1); a terminal's Enter sends CR.
    host_.cpu()->serialInput((line.toLatin1() + '\r').toStdString());
}

QWidget* MainWindow::buildCommandBox() {
    auto* box = new QGroupBox("Command");
    auto* layout = new QVBoxLayout(box);
    outputView_ = new QPlainTextEdit(box);
    outputView_->setReadOnly(true);
    outputView_->setFont(fixedFont());
    outputView_->setMaximumBlockCount(kOutputBlocks);
    outputView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    commandLine_ = new QLineEdit(box);
    commandLine_->setFont(fixedFont());
    commandLine_->setPlaceholderText("dir public | dir vtreg | Log >file | log off | NAME = value");
    connect(commandLine_, &QLineEdit::returnPressed, this, [this] {
        const QString line = commandLine_->text().trimmed();
        if (line.isEmpty()) return;
        commandLine_->clear();
        executeCommand(line);
    });
    layout->addWidget(outputView_);
    layout->addWidget(commandLine_);
    return box;
}

// Runs inside the constructor, before the window is visible. Firmware and set-up happen at once;
// the start commands wait for the event loop when devices are to be opened. The delayed lambda
// copies options, since the caller's object may be gone by then.
void MainWindow::startUp(const LaunchOptions& options) {
    host_.setCrystalHz(options.crystalHz);
    if (!options.firmware.empty()) openFirmware(QString::fromStdString(options.firmware));
    setUpHost(host_, options);
    if (!options.openDevices) {
        runCommands(options);
        return;
    }
    // After the main window is shown, so that the module's window comes on
    // top; the commands after it, so that the chips' virtual registers exist.
    QTimer::singleShot(0, this, [this, options] {
        const bool opened = openModuleDevices(host_);
        if (opened) QApplication::processEvents();
        runCommands(options);
        if (opened && options.showDevices && !showModuleDevices())
            host_.error("--show-devices: no device list is open");
        refreshViews();
    });
}

void MainWindow::runCommands(const LaunchOptions& options) {
    std::string out;
    runStartCommands(host_, options, out);
    appendOutput(QString::fromStdString(out));
}

void MainWindow::fillPeripheralsMenu() {
    peripheralsMenu_->clear();
    const auto& items = host_.menuItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const HostMenuItem* item = items[i];
        QAction* action = peripheralsMenu_->addAction(QString::fromUtf8(item->text ? item->text : "(unnamed)"));
        action->setCheckable(true);
        action->setChecked(item->window && item->window->window);
        // The index and not the pointer is captured; it matches the list because the menu is
        // rebuilt before it opens.
        connect(action, &QAction::triggered, this, [this, i] { pickPeripheral(int(i)); });
    }
    if (items.empty()) peripheralsMenu_->addAction("(no module loaded)")->setEnabled(false);
}

// ---- Running ----

bool MainWindow::idleForUser() const {
    // A module callback can run its own event loop, for a dialog for example, so a click may
    // arrive while the host is still inside a call. Acting on it would enter the host a second
    // time.
    return !inSlice_ && !host_.busy() && !QApplication::activeModalWidget();
}

// Chosen at level 1, Run goes on at level 1; a popup menu raises the level to 2 and the slices
// pause until it closes, although the popup is no modal widget.
bool MainWindow::sliceAllowed() const {
    // A loop deeper than the one Run was chosen in is a modal dialog's, a
    // message box's or a popup menu's.
    return idleForUser() && QThread::currentThread()->loopLevel() <= runLoopLevel_;
}

void MainWindow::run() {
    if (running_) return;
    // A stop request left from an earlier time would otherwise end the new run after its first
    // slice.
    host_.clearStop();
    runLoopLevel_ = QThread::currentThread()->loopLevel();
    running_ = true;
    sinceUpdate_.start();
    runTimer_.start(0);
    refreshActions();
    refreshMachine();
}

void MainWindow::stop() {
    if (!running_) return;
    // Cleared before windowsUpdate so that the views already show "Stopped". Calls while stopped
    // return above, so openFirmware and closeEvent need no test.
    running_ = false;
    runTimer_.stop();
    windowsUpdate();
    refreshActions();
}

void MainWindow::runSlice() {
    if (!running_) return;
    if (!sliceAllowed()) {
        // Retries every 20 ms; with interval 0 the timer would spin while the dialog is open. The
        // next allowed slice sets 0 again.
        runTimer_.setInterval(kBlockedRetryMs);
        return;
    }
    runTimer_.setInterval(0);
    // Stays set while runFor is in the module's callbacks, and blocks a nested runSlice, the view
    // timer's refresh and the user's actions.
    inSlice_ = true;
    QElapsedTimer clock;
    clock.start();
    host_.runFor(sliceStates_);
    adaptSlice(clock.nsecsElapsed());
    inSlice_ = false;
    if (host_.stopRequested()) {
        appendOutput("Simulation stopped by the module.\n");
        stop();
        return;
    }
    if (sinceUpdate_.elapsed() >= kUpdateIntervalMs) {
        sinceUpdate_.restart();
        windowsUpdate();
    }
}

void MainWindow::adaptSlice(qint64 elapsedNs) {
    // With the target of 8 ms, a slice of 1000 states that took 2 ms would allow a factor of 4, is
    // capped at 2 and becomes 2000; one that took 16 ms is halved to 500. The cap keeps a single
    // odd measurement from changing the length too far, and the lower bound of 1 ns avoids a
    // division by zero.
    const double factor = std::clamp(double(kSliceTargetNs) / double(std::max<qint64>(elapsedNs, 1)), 0.5, 2.0);
    // One slice is at most one simulated second, or 1000 states if that is more, so the ceiling is
    // never below the floor of 100, as std::clamp requires.
    const uint64_t ceiling = std::max<uint64_t>(1000, host_.statesPerSecond());
    sliceStates_ = std::clamp<uint64_t>(uint64_t(double(sliceStates_) * factor), 100, ceiling);
}

void MainWindow::windowsUpdate() {
    // The module goes first because its update may change registers and ports that refreshViews
    // then shows.
    host_.updateWindows();
    refreshViews();
}

void MainWindow::stepInstruction() {
    if (running_ || !idleForUser()) return;
    host_.step();
    windowsUpdate();
}

void MainWindow::resetMachine() {
    // Works while running too: running_ is left alone, so the slices go on from the reset machine.
    if (!idleForUser()) return;
    host_.reset();
    windowsUpdate();
}

bool MainWindow::openFirmware(const QString& path) {
    // Stopped first so that no slice runs between replacing the code and the user's next Run; a
    // failed load leaves the simulation stopped, with the old title and path.
    stop();
    if (!host_.loadFirmware(kit::fileNameFromQString(path))) {
        statusBar()->showMessage("Cannot load " + path, 5000);
        // The box is shown only in a visible window; at start-up it would hold up the constructor
        // with a modal dialog.
        if (isVisible()) QMessageBox::warning(this, "Open firmware", QString::fromStdString(host_.lastError()));
        return false;
    }
    firmwarePath_ = path;
    setWindowTitle(QFileInfo(path).fileName() + " - Wendra simulator");
    appendOutput("Loaded " + path + "\n");
    windowsUpdate();
    return true;
}

bool MainWindow::openProjectDir(const QString& dir) {
    if (!useProjectDir(host_, kit::fileNameFromQString(dir))) {
        appendOutput("*** error: not a directory: " + dir + "\n");
        return false;
    }
    refreshViews();
    return true;
}

void MainWindow::chooseFirmware() {
    const QString start = firmwarePath_.isEmpty() ? QString::fromStdString(host_.projectDir())
                                                  : QFileInfo(firmwarePath_).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, "Open firmware", start,
                                                      "Intel HEX (*.ihx *.hex);;All files (*)");
    if (!path.isEmpty()) openFirmware(path);
}

void MainWindow::chooseProjectDir() {
    const QString dir = QFileDialog::getExistingDirectory(this, "Project directory",
                                                          QString::fromStdString(host_.projectDir()));
    if (!dir.isEmpty()) openProjectDir(dir);
}

void MainWindow::executeCommand(const QString& line) {
    appendOutput("> " + line + "\n");
    const CommandResult result = host_.execute(line.toStdString());
    if (result.ok) appendOutput(QString::fromStdString(result.output));   // errors came through the output
    refreshViews();
}

void MainWindow::pickPeripheral(int index) {
    if (!idleForUser()) return;
    host_.pickMenuItem(size_t(index));
    refreshViews();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!idleForUser()) {   // a dialog of the module is still running
        event->ignore();
        return;
    }
    // The run ends before the module is unloaded, so no slice can call into it afterwards.
    stop();
    if (host_.moduleLoaded())
        host_.unloadModule();   // the module's close callbacks, then term
    else
        host_.closeWindows();
    event->accept();
    // exit, not quit: quit would ask the remaining windows, and a window
    // that only hides on closing would keep the program running.
    QApplication::exit(0);
}

// ---- Views ----

void MainWindow::refreshViews() {
    flushSerial();
    refreshMachine();
    refreshPorts();
    refreshVtregs();
    projectLabel_->setText("Project: " + QString::fromStdString(host_.projectDir()));
}

void MainWindow::refreshMachine() {
    const uint64_t states = host_.states();
    const double seconds = double(states) / double(std::max<uint32_t>(1, host_.statesPerSecond()));
    const Processor* core = host_.processor();
    QString status = running_ ? "Running" : "Stopped";
    // Power-down is tested first so that it wins when the core reports both.
    if (core && core->stopped())
        status += " (power-down)";
    else if (core && core->sleeping())
        status += " (idle)";
    statusValue_->setText(status);
    statusValue_->setStyleSheet(running_ ? "color: #2d7439; font-weight: bold;" : "font-weight: bold;");
    pcValue_->setText("0x" + QString("%1").arg(host_.programCounter(), 4, 16, QChar('0')).toUpper());
    statesValue_->setText(withThousands(states));
    timeValue_->setText(QString::number(seconds, 'f', 6) + " s");
    crystalValue_->setText(QString::number(host_.crystalHz() / 1e6, 'f', 4) + " MHz");
}

void MainWindow::refreshPorts() {
    for (int port = 0; port < 4; ++port) {
        const int value = host_.readSfr(kPortSfr[port]);
        // A port is redrawn only when its value differs from the one shown, which saves nine label
        // updates for an unchanged port.
        if (value == shownPorts_[port]) continue;
        shownPorts_[port] = value;
        // For 0xA5, bit 5 gives 0xA5 >> 5 = 5 and 5 & 1 = 1, so that cell is high; bits 7, 2 and 0
        // are the others.
        for (int bit = 0; bit < 8; ++bit) styleBit(portBits_[port][bit], value >> bit & 1);
        portHex_[port]->setText("0x" + QString("%1").arg(value, 2, 16, QChar('0')).toUpper());
    }
}

void MainWindow::refreshVtregs() {
    // An open cell editor is a child of the viewport, so the focus lying inside means that an edit
    // is under way. The table catches up at the first refresh after it closes.
    if (vtregTable_->viewport()->isAncestorOf(QApplication::focusWidget())) return;   // keep the user's edit
    const auto& regs = host_.vtregs().all();
    refreshingVtregs_ = true;
    // Items are created again only when the number of registers changes; otherwise the rows are
    // reused and their texts compared.
    if (vtregTable_->rowCount() != int(regs.size())) {
        vtregTable_->setRowCount(int(regs.size()));
        for (int row = 0; row < int(regs.size()); ++row) {
            for (int col = 0; col < 3; ++col) {
                auto* item = new QTableWidgetItem;
                if (col != 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                if (col == 2) item->setFont(fixedFont());
                vtregTable_->setItem(row, col, item);
            }
        }
    }
    for (int row = 0; row < int(regs.size()); ++row) {
        const Vtreg& reg = regs[size_t(row)];
        const QString value = QString::fromStdString(formatVtregValue(reg.type, host_.vtregs().value(reg)));
        auto set = [&](int col, const QString& text) {
            if (vtregTable_->item(row, col)->text() != text) vtregTable_->item(row, col)->setText(text);
        };
        set(0, QString::fromStdString(reg.name));
        set(1, QString::fromUtf8(vtregTypeWord(reg.type).data(), qsizetype(vtregTypeWord(reg.type).size())));
        set(2, value);
    }
    refreshingVtregs_ = false;
}

void MainWindow::onVtregEdited(QTableWidgetItem* item) {
    if (refreshingVtregs_ || item->column() != 2) return;
    const QString name = vtregTable_->item(item->row(), 0)->text();
    // Goes out as the command NAME = value, after this event: executeCommand ends in refreshViews,
    // and by then the editor has closed, so the refresh of the table is not skipped.
    const QString value = item->text().trimmed();
    // The table shows the register again as it is, accepted or not.
    QTimer::singleShot(0, this, [this, line = name + " = " + value] { executeCommand(line); });
}

void MainWindow::flushSerial() {
    if (serialPending_.empty()) return;
    QScrollBar* bar = serialView_->verticalScrollBar();
    // Read before the insert, since new text moves the maximum. The view follows the text only if
    // the user had not scrolled up.
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(serialView_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromLatin1(serialPending_.data(), qsizetype(serialPending_.size())));
    serialPending_.clear();
    if (atEnd) bar->setValue(bar->maximum());
}

void MainWindow::refreshActions() {
    // Reset is not switched here because it is allowed in both states.
    runAction_->setEnabled(!running_);
    stopAction_->setEnabled(running_);
    stepAction_->setEnabled(!running_);
}

// No line end is added; callers pass it within the text, so output may arrive in parts. Unlike the
// serial view, this one scrolls to the end on each call that adds text.
void MainWindow::appendOutput(const QString& text) {
    if (text.isEmpty()) return;
    QTextCursor cursor(outputView_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    outputView_->verticalScrollBar()->setValue(outputView_->verticalScrollBar()->maximum());
}

}  // namespace sim
