/*
 * Turns the command line into LaunchOptions, prepares a Host from them and drives a simulation
 * without a main window. A headless run loads the firmware, then the module, opens the device
 * list, runs the start commands and advances simulated time in slices, with timed commands and
 * window actions placed between them. Results go to stdout and the host's messages to stderr.
 * Order matters throughout: paths are made absolute before the current directory changes, and the
 * timed commands are sorted before the run, which looks no further than the next one.
 */
#include "sim/Headless.h"

#include "kit/Files.h"
#include "kit/Inspect.h"
#include "kit/ListCtrl.h"
#include "kit/Services.h"
#include "kit/TestSupport.h"
#include "sim/Cpu8051.h"
#include "sim/FileRead.h"
#include "sim/Host.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace sim {

// The device list window's list view.
constexpr int kDeviceListId = 2000;
// A device window's button that shows its log part.
constexpr int kAdvanceId = 2016;

// last_ is initialised by calling clock_, which works because clock_ is declared first in the
// class. The first true therefore comes a full interval after construction.
EventPacing::EventPacing(Clock clock) : clock_(std::move(clock)), last_(clock_()) {}

bool EventPacing::due() {
    const auto now = clock_();
    if (now - last_ < kInterval) return false;
    // Restarts from now, not from last_ + kInterval, so a long slice causes no burst: after a gap
    // of 350 ms there is one true, and the next comes 100 ms later at the earliest.
    last_ = now;
    return true;
}

void SerialText::put(uint8_t byte, std::string& out) {
    // For the bytes A CR CR LF B, the first CR is held, the second releases it as '\r' and is held
    // in turn, and LF turns that one into '\n'. The output is A, '\r', '\n', B.
    if (pendingCr_) {
        pendingCr_ = false;
        if (byte == '\n') {
            out += '\n';
            return;
        }
        // The held CR was not part of a line end, so it is written as it is. The current byte
        // still has to be handled below, since it may itself be a CR.
        out += '\r';
    }
    if (byte == '\r')
        pendingCr_ = true;
    else
        out += char(byte);
}

// Needed once after the last byte, when no further byte will decide what the held CR was. A second
// call adds nothing.
void SerialText::flush(std::string& out) {
    if (pendingCr_) out += '\r';
    pendingCr_ = false;
}

namespace {

// File names stay in the bytes the file system holds (kit/Files.h): Qt's
// own file functions would lose those that are not UTF-8.
std::filesystem::path nativePath(const std::string& name) { return kit::toNativeFileName(name); }
std::string fromNative(const std::filesystem::path& path) { return kit::fromNativeFileName(path.string()); }

std::string absolutePath(const QString& path) {
    // Names are resolved while the options are parsed, against the current directory of that
    // moment. setUpHost later moves to the project directory, where a relative name would point to
    // another file.
    std::error_code ignored;
    std::filesystem::path absolute =
        std::filesystem::absolute(nativePath(kit::fileNameFromQString(path)), ignored).lexically_normal();
    // A trailing slash leaves an empty last component: "/a/b/" becomes "/a/b" here. The root "/"
    // has no relative path and stays as it is.
    if (absolute.has_relative_path() && !absolute.has_filename()) absolute = absolute.parent_path();
    return fromNative(absolute);
}

// Bounds the @FILE form of --serial-input; text given directly on the command line is not measured
// against it.
constexpr size_t kMaxSerialInputBytes = 16u << 20;

bool parseCrystal(const QString& text, uint32_t& hz) {
    bool ok = false;
    // Parsed in 64 bits so that 4294967296 is seen as too large instead of wrapping to 0. On
    // failure hz keeps its value.
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value == 0 || value > std::numeric_limits<uint32_t>::max()) return false;
    hz = uint32_t(value);
    return true;
}

// A simulated week at most keeps the state count far from overflowing.
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

bool parseSeconds(const QString& text, double& seconds, bool zeroAllowed = false) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The finite test is needed because Qt also parses "nan", and NaN would slip through the
    // comparisons, which are false for it. Zero is a valid moment for --at and --act but not a
    // valid length for --for.
    if (!ok || !std::isfinite(value) || value < 0 || (value == 0 && !zeroAllowed) || value > kMaxSeconds)
        return false;
    seconds = value;
    return true;
}

// The text of --serial-input, or for @FILE the file's bytes.
bool readSerialInput(const QString& value, std::string& bytes, std::string& error) {
    if (!value.startsWith('@')) {
        bytes = value.toStdString();
        return true;
    }
    const std::string name = kit::fileNameFromQString(value.mid(1));
    FileText file = readRegularFile(name, kMaxSerialInputBytes);
    if (!file.ok()) {
        error = "--serial-input: cannot read " + name + ": " + file.error;
        return false;
    }
    bytes = std::move(file.text);
    return true;
}

// "TIME:COMMAND" of --at; the first colon ends the time.
bool parseTimedCommand(const QString& text, TimedCommand& timed) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) return false;
    if (!parseSeconds(text.left(colon).trimmed(), timed.seconds, true)) return false;
    // Later colons stay in the command: "0.5: a:b" gives 0.5 seconds and the command "a:b".
    timed.line = text.mid(colon + 1).trimmed().toStdString();
    return !timed.line.empty();
}

// "TIME:DEVICE/CONTROL=VALUE" of --act.
bool parseTimedAction(const QString& text, TimedCommand& timed, std::string& error) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0 || !parseSeconds(text.left(colon).trimmed(), timed.seconds, true)) {
        error = "--act wants TIME:DEVICE/CONTROL=VALUE, TIME in seconds (0 to 604800): " + text.toStdString();
        return false;
    }
    WindowAction action;
    // Keeps the whole argument, time included, because runSimulatedTime quotes it when the action
    // fails. What gets carried out is timed.action, whose presence also tells an action from a
    // host command.
    timed.line = text.toStdString();
    if (!parseWindowAction(text.mid(colon + 1).toStdString(), action, error)) {
        // The message from parseWindowAction starts with "wants ...", so the option's name in
        // front completes the sentence.
        error = "--act " + error;
        return false;
    }
    timed.action = std::move(action);
    return true;
}

void printErr(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stderr);
}

}  // namespace

namespace {

// The options of wendra-sim on one parser.
struct LaunchParser {
    // Has to stay the first member, since the initialiser of help calls addHelpOption on it.
    // parseLaunchOptions unpacks the members by position, so a new option must be added to its
    // list at the same place, and to addOptions below.
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption headless{"headless", "Run without a window and print the results."};
    QCommandLineOption project{"project", "Project directory (holds WinPos.ini; becomes the "
                               "current directory).", "DIR"};
    QCommandLineOption module{"module", "Module to load (default: Wendra.so beside the "
                              "executable).", "PATH"};
    QCommandLineOption xtal{"xtal", "Crystal frequency in Hz (default 12000000).", "HZ"};
    QCommandLineOption command{"command", "Host command to run before the simulation, after "
                               "--open-devices; may repeat.", "TEXT"};
    QCommandLineOption at{"at", "Host command to run at a simulated time in seconds, e.g. "
                          "0.5:LM75A_TEMP_0=90 (headless); may repeat.", "TIME:COMMAND"};
    QCommandLineOption act{"act", "Act on a device window at a simulated time in seconds, as a user "
                           "would (headless; implies --open-devices): type VALUE into the edit "
                           "that CONTROL names, or tick (on) or clear (off) the check box; DEVICE "
                           "is \"id N\" or \"row N\" (counted from 1), CONTROL the words beside "
                           "the edit or on the box, e.g. \"0.5:id 0/Input temperature=30.5\"; "
                           "may repeat.", "TIME:DEVICE/CONTROL=VALUE"};
    QCommandLineOption openDevices{"open-devices", "Pick the module's menu item (opens the "
                                   "device list)."};
    QCommandLineOption showDevices{"show-devices", "Also show every device window of the "
                                   "device list (implies --open-devices)."};
    QCommandLineOption forTime{"for", "Simulated time to run, in seconds (headless; a power-down "
                               "ends the run earlier).", "SECONDS"};
    QCommandLineOption serialInput{"serial-input", "Bytes for the serial port, received at its "
                                   "baud rate (headless): the text, or @FILE for a file's bytes.",
                                   "TEXT|@FILE"};

    LaunchParser() {
        parser.setApplicationDescription(
            "8051 simulator host for the Wendra I2C chip module.\n"
            "Without --headless it opens the main window.\n"
            "A headless run prints every message box's title and text on stderr as it\n"
            "is answered, and exits with 1 when a file could not be read or written\n"
            "(a file-error message was shown), as after a load or run error.");
        // help is not in this list because addHelpOption has already registered it.
        parser.addOptions({headless, project, module, xtal, command, at, act, openDevices, showDevices, forTime,
                           serialInput});
        parser.addPositionalArgument("firmware", "Intel HEX firmware (.ihx) to load.", "[firmware.ihx]");
    }
};

}  // namespace

bool launchNeedsScreen(const QStringList& arguments) {
    {
        // Catches --help on a parser of its own, because parseLaunchOptions would print the help
        // text, and this function is meant to answer a question without output.
        LaunchParser launch;
        if (!launch.parser.parse(arguments) || launch.parser.isSet(launch.help)) return false;
    }
    LaunchOptions options;
    std::string error;
    return parseLaunchOptions(arguments, options, error) && !options.headless;
}

bool parseLaunchOptions(const QStringList& arguments, LaunchOptions& options, std::string& error) {
    LaunchParser launch;
    QCommandLineParser& parser = launch.parser;
    const auto& [_, help, headless, project, module, xtal, command, at, act, openDevices, showDevices, forTime,
                 serialInput] = launch;

    if (!parser.parse(arguments)) {
        error = parser.errorText().toStdString();
        return false;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        error.clear();
        return false;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        error = "more than one firmware file given";
        return false;
    }
    // A parse error, --help or a second firmware name leaves the caller's options as they were. A
    // failure after this point leaves them partly filled, so they are of use only when the result
    // is true.
    options = LaunchOptions{};
    options.headless = parser.isSet(headless);
    if (!positional.isEmpty()) options.firmware = absolutePath(positional.front());
    if (parser.isSet(project)) options.project = absolutePath(parser.value(project));
    if (parser.isSet(module)) {
        options.module = absolutePath(parser.value(module));
        options.moduleGiven = true;
    }
    if (parser.isSet(xtal) && !parseCrystal(parser.value(xtal), options.crystalHz)) {
        error = "--xtal wants a frequency in Hz (1 to 4294967295): " + parser.value(xtal).toStdString();
        return false;
    }
    // Converted as file names are, so that a name inside a command, as in "Log >file", keeps its
    // bytes.
    for (const QString& c : parser.values(command)) options.commands.push_back(kit::fileNameFromQString(c));
    options.showDevices = parser.isSet(showDevices);
    // --act finds its device through the device list, so it opens the list even when
    // --open-devices is not given.
    options.openDevices = parser.isSet(openDevices) || options.showDevices || parser.isSet(act);
    if (parser.isSet(forTime)) {
        double seconds = 0;
        if (!parseSeconds(parser.value(forTime), seconds)) {
            error = "--for wants a positive number of seconds (at most 604800): " +
                    parser.value(forTime).toStdString();
            return false;
        }
        options.seconds = seconds;
    }
    if (options.headless && options.firmware.empty()) {
        error = "--headless needs a firmware file";
        return false;
    }
    if (options.headless && !options.seconds) {
        error = "--headless needs --for SECONDS";
        return false;
    }
    // Together with the two checks above, this and the next check ensure that options.seconds
    // holds a value when the loops below dereference it.
    if (parser.isSet(at) && !options.headless) {
        error = "--at needs --headless";
        return false;
    }
    if (parser.isSet(act) && !options.headless) {
        error = "--act needs --headless (in the main window, act on the device window itself)";
        return false;
    }
    for (const QString& text : parser.values(at)) {
        TimedCommand timed;
        if (!parseTimedCommand(text, timed)) {
            error = "--at wants TIME:COMMAND, TIME in seconds (0 to 604800), COMMAND not empty: " +
                    text.toStdString();
            return false;
        }
        // A time equal to the end is accepted: with --for 2, "2:X" passes and "2.1:X" is refused.
        // runSimulatedTime handles what is due before it tests for the end, so the command at 2
        // still runs.
        if (timed.seconds > *options.seconds) {
            error = "--at " + text.toStdString() + " comes after the end of the run (--for " +
                    parser.value(forTime).toStdString() + ")";
            return false;
        }
        options.timedCommands.push_back(std::move(timed));
    }
    for (const QString& text : parser.values(act)) {
        TimedCommand timed;
        if (!parseTimedAction(text, timed, error)) return false;
        if (timed.seconds > *options.seconds) {
            error = "--act " + text.toStdString() + " comes after the end of the run (--for " +
                    parser.value(forTime).toStdString() + ")";
            return false;
        }
        options.timedCommands.push_back(std::move(timed));
    }
    // runSimulatedTime looks only at the next entry, so the list must be in order of time. The
    // sort is stable and --at entries were appended first: at equal times they run before --act
    // entries, wherever the options stood on the command line.
    std::stable_sort(options.timedCommands.begin(), options.timedCommands.end(),
                     [](const TimedCommand& a, const TimedCommand& b) { return a.seconds < b.seconds; });
    if (parser.isSet(serialInput)) {
        if (!options.headless) {
            error = "--serial-input needs --headless (the main window has its own input line)";
            return false;
        }
        // Comes last, so the file is not read when an earlier check has refused the command line.
        if (!readSerialInput(parser.value(serialInput), options.serialInput, error)) return false;
    }
    return true;
}

std::string defaultModulePath() {
    std::error_code error;
    // Reading the link keeps the directory's name in native bytes. The fallback goes through
    // QString and serves when the link cannot be read.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return QDir(QCoreApplication::applicationDirPath()).filePath("Wendra.so").toStdString();
    return fromNative(program.parent_path() / "Wendra.so");
}

bool useProjectDir(Host& host, const std::string& dir) {
    std::error_code error;
    const std::filesystem::path native = std::filesystem::absolute(nativePath(dir), error);
    if (error || !std::filesystem::is_directory(native, error)) return false;
    // Changes the directory for the whole process. The host then gets the path read back from the
    // system, so both agree on where relative names start.
    std::filesystem::current_path(native, error);
    if (error) return false;
    host.setProjectDir(fromNative(std::filesystem::current_path(error)));
    return !error;
}

bool setUpHost(Host& host, const LaunchOptions& options) {
    host.setCrystalHz(options.crystalHz);
    // Done before loadModule, so the project directory is already current when the module is
    // loaded.
    if (!options.project.empty() && !useProjectDir(host, options.project)) {
        host.error("project directory not found: " + options.project);
        return false;
    }
    const std::string module = options.moduleGiven ? options.module : defaultModulePath();
    std::error_code ignored;
    // If the existence test itself fails, for instance for lack of permission, exists gives false
    // and the default module counts as absent. A module given by name skips this test, so its
    // absence is left to loadModule to report.
    if (!options.moduleGiven && !std::filesystem::exists(nativePath(module), ignored)) {
        host.message("no module at " + module + "; running without one");
        return true;
    }
    return host.loadModule(module);
}

bool runStartCommands(Host& host, const LaunchOptions& options, std::string& out) {
    for (const std::string& line : options.commands) {
        const CommandResult result = host.execute(line);
        // The output of earlier commands stays in out, and runHeadless prints it even when this
        // returns false.
        if (!result.ok) return false;   // the host has reported the error
        out += result.output;
    }
    return true;
}

bool openModuleDevices(Host& host) {
    if (host.menuItems().empty()) {
        host.error("--open-devices: no module registered a menu item");
        return false;
    }
    host.pickMenuItem(0);
    return true;
}

bool showModuleDevices() {
    kit::ListCtrl* list = nullptr;
    std::vector<kit::Window*> visibleBefore;
    for (kit::Window* window : kit::topLevelWindows()) {
        if (!window->isWindowVisible()) continue;
        visibleBefore.push_back(window);
        // The first match is kept, but the loop goes on, because visibleBefore must hold all the
        // visible windows for the comparison after the double clicks. The cast passes over a
        // control that has this number but is not a list.
        if (!list) list = dynamic_cast<kit::ListCtrl*>(window->getDlgItem(kDeviceListId));
    }
    if (!list) return false;
    for (int row = 0; row < list->getItemCount(); ++row) kit::test::doubleClickRow(*list, row);
    // Each window that the double clicks showed is a device window: expand
    // it, so that its log is shown too.
    for (kit::Window* window : kit::topLevelWindows()) {
        const bool newlyShown = window->isWindowVisible() &&
            std::find(visibleBefore.begin(), visibleBefore.end(), window) == visibleBefore.end();
        if (newlyShown) kit::test::clickControl(*window, kAdvanceId);
    }
    return true;
}

namespace {

void writeOut(const std::string& text) {
    // Written by length rather than as a C string, because serial output may contain zero bytes.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

bool runSimulatedTime(Host& host, double seconds, const std::vector<TimedCommand>& commands,
                      const std::function<void()>& afterSlice,
                      const std::function<void(const std::string&)>& print) {
    const double perSecond = host.statesPerSecond();
    const uint64_t start = host.states();
    // Times become state counts relative to start, so a host that has already run does not shift
    // them. At 1000000 states a second, 2.5 seconds ends at start + 2500000 and a slice is 100000
    // states. Rounding keeps a product just below a whole number from losing a state.
    const uint64_t end = start + uint64_t(std::llround(seconds * perSecond));
    // A rate below 10 would give a slice of 0 states, and the run could not advance; 1 is the
    // least.
    const uint64_t slice = std::max<uint64_t>(1, host.statesPerSecond() / 10);
    auto next = commands.begin();
    auto dueAt = [&](const TimedCommand& c) { return start + uint64_t(std::llround(c.seconds * perSecond)); };
    for (;;) {
        // Handles everything that has come due before time moves on. The test is "at or before"
        // because a slice can end past the requested count, at an instruction boundary.
        for (; next != commands.end() && dueAt(*next) <= host.states(); ++next) {
            if (next->action) {
                std::string error;
                if (!performWindowAction(*next->action, error)) {
                    host.error("--act " + next->line + ": " + error);
                    return false;
                }
                continue;
            }
            const CommandResult result = host.execute(next->line);
            // Printed before the result is tested, so what a failing command wrote still appears.
            print(result.output);
            if (!result.ok) return false;   // the host has reported the error
        }
        if (host.states() >= end) return true;
        uint64_t until = std::min(end, host.states() + slice);
        // Shortens the slice to meet the next command: at 480000 states with a slice of 100000 and
        // a command due at 500000, it runs to 500000, not 580000. The loop above left nothing due
        // and the end is not reached, so runFor is asked for at least one state.
        if (next != commands.end()) until = std::min(until, dueAt(*next));
        const uint64_t passed = host.runFor(until - host.states());
        // Comes before the stop tests, so the windows are updated for the final, possibly shorter,
        // slice too.
        afterSlice();
        if (host.stopRequested()) {
            host.message("simulation stopped by the module after " + std::to_string(host.states() - start) +
                         " states");
            return true;
        }
        if (host.processor() && host.processor()->stopped()) {
            host.message("power-down after " + std::to_string(host.states() - start) + " states; the run ends");
            return true;
        }
        // Tested after the stop and power-down cases, since those may also leave no states passed
        // and count as a normal end. Without this test a stalled simulation would loop forever.
        if (passed == 0) {
            host.error("the simulation does not advance");
            return false;
        }
    }
}

int runHeadless(const LaunchOptions& options) {
    // Taken before anything can open a file, so the difference at the end counts the message boxes
    // of this run alone.
    const size_t fileErrorsBefore = kit::fileErrorBoxCount();
    Host host;
    host.setOutput(printErr);
    host.setCrystalHz(options.crystalHz);
    if (!host.loadFirmware(options.firmware)) return 1;
    if (!setUpHost(host, options)) return 1;

    SerialText serial;
    bool serialEndsLine = true;
    host.cpu()->onSerialByte = [&](uint8_t byte) {
        std::string text;
        serial.put(byte, text);
        // A held CR gives an empty text and leaves the flag alone, so the flag describes the last
        // serial text actually written.
        if (!text.empty()) serialEndsLine = text.back() == '\n';
        writeOut(text);
    };
    host.cpu()->serialInput(options.serialInput);

    // The device list first, so that the chips' virtual registers exist for the commands.
    if (options.openDevices && !openModuleDevices(host)) return 1;
    QCoreApplication::processEvents();
    std::string commandOutput;
    const bool commandsOk = runStartCommands(host, options, commandOutput);
    // Comes before the test of commandsOk, so the output of the commands that succeeded is not
    // lost.
    writeOut(commandOutput);
    if (!commandsOk) return 1;
    if (options.showDevices && !showModuleDevices()) {
        host.error("--show-devices: no device list is open");
        return 1;
    }

    EventPacing pacing;
    const auto afterSlice = [&] {
        // stdout is usually block-buffered when it goes to a pipe or a file; flushing here lets a
        // reader follow the run.
        std::fflush(stdout);
        host.updateWindows();
        if (pacing.due()) QCoreApplication::processEvents();
    };
    const bool ran = runSimulatedTime(host, *options.seconds, options.timedCommands, afterSlice, writeOut);
    // Detached before the flush, so that no serial byte can follow the text that closes the last
    // line.
    host.cpu()->onSerialByte = nullptr;
    std::string rest;
    serial.flush(rest);
    // Closes an open line so that the window text starts on its own: after "OK" it adds a line
    // feed, after "OK" and CR it writes CR LF, and after "OK" and LF it adds nothing.
    if (!rest.empty() || !serialEndsLine) rest += '\n';
    writeOut(rest);
    if (!ran) return 1;

    // The pacing may have held back events in the last slices, so both steps run once more before
    // the windows' text is taken.
    host.updateWindows();
    QCoreApplication::processEvents();
    const std::string windows = kit::dumpAllWindows(true);
    writeOut(windows.empty() ? "=== no open module windows ===\n" : "=== open module windows ===\n" + windows);
    if (!windows.empty() && windows.back() != '\n') writeOut("\n");
    std::fflush(stdout);
    // A run that reached its end still gives 1 when a file-error box was shown, so a script can
    // tell that a file is missing or incomplete.
    if (const size_t failed = kit::fileErrorBoxCount() - fileErrorsBefore; failed > 0) {
        host.error(std::to_string(failed) + " file error(s) reported; see the message boxes above");
        return 1;
    }
    return 0;
}

}  // namespace sim
