// The start-up options of wendra-sim, the host set-up that the main window and
// the headless runner share, and the headless runner itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "sim/HeadlessActions.h"

namespace sim {

class Host;

// A host command (--at) or an action in a device window (--act, then `line`
// is its text) to run when the simulated time reaches `seconds`.
struct TimedCommand {
    double seconds = 0;
    std::string line;
    std::optional<WindowAction> action;
};

struct LaunchOptions {
    bool headless = false;
    std::string firmware;                 // empty: none
    std::string project;                  // empty: the current directory
    std::string module;                   // empty: Wendra.so beside the executable
    bool moduleGiven = false;             // --module was on the command line
    uint32_t crystalHz = 12'000'000;
    std::vector<std::string> commands;    // --command, in order
    std::vector<TimedCommand> timedCommands;   // --at and --act, in order of time, then as given
    bool openDevices = false;
    bool showDevices = false;             // implies openDevices
    std::optional<double> seconds;        // --for
    std::string serialInput;              // --serial-input: the bytes (a file's, for @FILE)
};

// Serial bytes as text: CR LF becomes LF, every other byte passes unchanged.
class SerialText {
public:
    // Appends the text for one byte (a CR is held back until the next byte).
    void put(uint8_t byte, std::string& out);
    // A CR still held back.
    void flush(std::string& out);

private:
    bool pendingCr_ = false;
};

// Paces the headless runner's event processing (painting) by wall-clock
// time, as a screen refreshes about ten times a second whatever the
// simulation's speed. The windows' update callbacks stay at every slice of
// simulated time, so what they show does not depend on the machine's speed.
class EventPacing {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kInterval{100};

    explicit EventPacing(Clock clock = std::chrono::steady_clock::now);
    // True once kInterval has passed since the start or the last true.
    bool due();

private:
    Clock clock_;
    std::chrono::steady_clock::time_point last_;
};

// Parses the arguments (argv[0] first). On a usage error: false and the
// message in `error`; `--help` prints and gives false with an empty error.
// False when the arguments ask for no window (--headless, --help) or are
// wrong, so that the program needs no display to answer.
bool launchNeedsScreen(const QStringList& arguments);
bool parseLaunchOptions(const QStringList& arguments, LaunchOptions& options, std::string& error);

// Wendra.so in the executable's directory.
std::string defaultModulePath();

// Crystal, project directory (also made the current directory, where "Log >file"
// writes) and the module. A module named with --module must load; the default
// module is skipped with a note when its file does not exist. False and a
// message on stderr or in the host's output on a failure.
bool setUpHost(Host& host, const LaunchOptions& options);
// Makes dir (absolute or relative to the current directory) the project
// directory and the current directory. False when it is not a directory.
bool useProjectDir(Host& host, const std::string& dir);
// Runs the --command lines; output of each goes to `out`. False at the first
// that fails.
bool runStartCommands(Host& host, const LaunchOptions& options, std::string& out);
// Picks the module's menu item (the first a module registered). False when
// there is none.
bool openModuleDevices(Host& host);
// Shows every device window of the open device list, as a double click on its
// row does. False when no device list is open.
bool showModuleDevices();

// Runs `seconds` of simulated time from now in slices of a tenth of a
// second, with `afterSlice` between slices. Each timed command or window
// action runs at the first instruction boundary at or after its time; a
// command's output goes to `print`. False (message through the host) when a
// command or an action fails or the simulation does not advance; true when
// the module stops it or the core enters power-down (a message says which).
bool runSimulatedTime(Host& host, double seconds, const std::vector<TimedCommand>& commands,
                      const std::function<void()>& afterSlice,
                      const std::function<void(const std::string&)>& print);

// The headless run: firmware (its symbols exist when the module starts), set-up,
// --open-devices, the commands, --show-devices, the simulated time with the
// --at commands and the window-update callbacks, then the text of every open
// module window on stdout. Serial output goes to stdout as it is sent. Gives
// the exit code: 0, or 1 after a load or run error (message on stderr).
int runHeadless(const LaunchOptions& options);

}  // namespace sim
