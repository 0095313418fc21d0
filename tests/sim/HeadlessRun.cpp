// The headless runner's simulated time in this process: the --at commands run
// at their simulated times, in order, and a failing one ends the run.
#include "sim/Headless.h"
#include "sim/Host.h"
#include "sim/HostFunctions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

using namespace sim;

namespace {

// File-level state because the watch callback below is a plain function that carries no pointer to
// the fixture. SetUp clears the list and sets the handle anew for each test.
std::vector<std::pair<uint32_t, uint64_t>> g_writes;   // value, states
AgsiVtrHandle g_register = 0;
// The watch calls this without arguments, so it reads the register back through the current host
// and stamps the value with the simulated time in states. It works only after makeCurrent() and
// once g_register is set.
void recordWrite() {
    uint32_t value = 0;
    Host::current()->readVtreg(g_register, value);
    g_writes.push_back({value, AgsiGetStates()});
}

// Gives each test its own host with one watched byte register, TR_V. A timed command such as "TR_V
// = 2" then leaves a trace in g_writes that shows both what ran and when.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: recordWrite reaches the host through Host::current().
        host.makeCurrent();
        host.setOutput([this](const std::string& line) { messages += line; });
        // The globals outlive a test, so writes of the previous one would otherwise show up in
        // this one's list.
        g_writes.clear();
        g_register = host.defineVtreg("TR_V", AGSI_VTR_BYTE, 0);
        // The watch needs the handle that defineVtreg has just returned, and recordWrite reads
        // through the same handle.
        host.watchVtreg(g_register, recordWrite);
    }
    // Drives the runner directly and returns its success. Slices count its window updates, and its
    // own text goes to printed, apart from what the host puts out, which SetUp gathers in
    // messages.
    bool run(double seconds, const std::vector<TimedCommand>& commands) {
        return runSimulatedTime(host, seconds, commands, [this] { ++slices; },
                                [this](const std::string& text) { printed += text; });
    }
    Host host;
    std::string messages;
    std::string printed;
    int slices = 0;
};

using Writes = std::vector<std::pair<uint32_t, uint64_t>>;

TEST_F(HeadlessRun, TimedCommandsRunAtTheirStatesInOrder) {
    host.setProcessor(nullptr);   // time passes state by state
    // Two commands share 0.25 to show that equal times keep their order in the list, and the last
    // is due exactly at the end of the run, which still counts as within it.
    ASSERT_TRUE(run(0.5, {{0, "TR_V = 1"}, {0.25, "TR_V = 2"}, {0.25, "TR_V = 3"}, {0.3, "dir vtreg"},
                          {0.5, "TR_V = 4"}}))
        << messages;
    // The states follow from 1,000,000 states a second: 0.25 s is state 250,000, and 0.5 s is
    // state 500,000.
    EXPECT_EQ(g_writes, (Writes{{1, 0}, {2, 250'000}, {3, 250'000}, {4, 500'000}}));
    // The listing runs at 0.3 s, so it shows the 3 of the second command at 0.25 s and not yet the
    // 4 written at the end.
    EXPECT_NE(printed.find("TR_V: uchar, 0x03\n"), std::string::npos) << printed;
    EXPECT_EQ(host.states(), 500'000u);
    EXPECT_GE(slices, 5);   // window updates between the tenths of a second
}

TEST_F(HeadlessRun, WithTheCoreACommandRunsAtTheFirstInstructionBoundaryFromItsTime) {
    // Twelve clocks make one state, so this crystal gives 11,059,200 / 12 = 921,600 states a
    // second.
    host.setCrystalHz(11'059'200);
    // One turn of the loop takes 6 states, so instructions begin at states 0, 4, 6, 10, 12 and so
    // on: 6k or 6k + 4. The jump offset 0xFD is -3, counted from address 3 back to 0.
    const uint8_t program[] = {0xA4, 0x80, 0xFD};   // MUL AB (4 cycles); SJMP back (2)
    std::copy(std::begin(program), std::end(program), host.machine().code.begin());
    host.reset();
    ASSERT_TRUE(run(0.01, {{0.001, "TR_V = 9"}})) << messages;
    ASSERT_EQ(g_writes.size(), 1u);
    // 0.001 * 921,600 = 921.6, which rounds up to 922.
    const uint64_t due = 922;   // 0.001 s of 921600 states, rounded
    EXPECT_GE(g_writes[0].second, due);
    // The longest instruction takes 4 states, so the first boundary at or after the due state is
    // at most 3 states late.
    EXPECT_LT(g_writes[0].second, due + 4);
    EXPECT_TRUE(g_writes[0].second % 6 == 0 || g_writes[0].second % 6 == 4)
        << "an instruction boundary: " << g_writes[0].second;
}

TEST_F(HeadlessRun, FailingCommandEndsTheRunAtItsTime) {
    host.setProcessor(nullptr);
    EXPECT_FALSE(run(1, {{0.2, "TR_V = 1"}, {0.4, "NO_SUCH = 1"}, {0.6, "TR_V = 2"}}));
    EXPECT_EQ(g_writes, (Writes{{1, 200'000}}));
    EXPECT_EQ(host.states(), 400'000u);
    // The error must reach both channels, the runner's printed text and the host's own output.
    EXPECT_NE(printed.find("unknown register: NO_SUCH"), std::string::npos) << printed;
    EXPECT_NE(messages.find("unknown register: NO_SUCH"), std::string::npos) << messages;
}

// ---- The options ----

struct AtCase {
    QStringList arguments;
    bool ok;
    std::vector<std::pair<double, std::string>> commands;   // as parsed, in run order
    // Looked for as a part of the parser's error, so a case may give just the telling words.
    std::string error;
};

// Uses a hand-driven clock instead of real waiting. The running times are 0, 40, 99, 100, 100,
// 199, 200, 550 and 560 ms, and only 100, 200 and 550 are due. The late call at 550 reports once,
// without catching up on the intervals it passed.
TEST(HeadlessEventPacing, DueOncePerIntervalOfWallTimeHoweverManySlicesRan) {
    using namespace std::chrono_literals;
    std::chrono::steady_clock::time_point now{};
    // The lambda reads now by reference, so adding to it in the loop moves the clock that pacing
    // sees.
    EventPacing pacing([&] { return now; });
    const struct {
        std::chrono::milliseconds advance;
        bool due;
    } steps[] = {{0ms, false}, {40ms, false}, {59ms, false}, {1ms, true}, {0ms, false},
                 {99ms, false}, {1ms, true}, {350ms, true}, {10ms, false}};
    for (const auto& step : steps) {
        now += step.advance;
        EXPECT_EQ(pacing.due(), step.due) << now.time_since_epoch().count();
    }
}

TEST(HeadlessOptions, AtTakesATimeAndACommandWithinTheRun) {
    const QString fw = "fw.ihx";
    // The first case gives its times out of order and expects them sorted, with the two at 0.5
    // left in argument order. Spaces around a command are dropped, and only the first colon
    // separates time from command, so "Log >C:x" stays whole.
    const AtCase cases[] = {
        {{"--at", "0.5:LM75A_TEMP_0=90", "--at", "0.25: dir vtreg ", "--at", "0.5:Log >C:x"},
         true, {{0.25, "dir vtreg"}, {0.5, "LM75A_TEMP_0=90"}, {0.5, "Log >C:x"}}, ""},
        {{"--at", "0:A = 1"}, true, {{0, "A = 1"}}, ""},
        {{"--at", "2:A = 1"}, true, {{2, "A = 1"}}, ""},
        {{"--at", "0.5"}, false, {}, "--at wants TIME:COMMAND"},
        {{"--at", "soon:A = 1"}, false, {}, "soon:A = 1"},
        {{"--at", "-1:A = 1"}, false, {}, "--at wants TIME:COMMAND"},
        {{"--at", "nan:A = 1"}, false, {}, "--at wants TIME:COMMAND"},
        {{"--at", "0.5:  "}, false, {}, "COMMAND not empty"},
        {{"--at", "2.5:A = 1"}, false, {}, "--at 2.5:A = 1 comes after the end of the run (--for 2)"},
    };
    for (const AtCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        LaunchOptions options;
        std::string error;
        // The run lasts 2 s in every case, so a command at 2 is still accepted while one at 2.5 is
        // refused.
        const QStringList arguments = QStringList{"wendra-sim", "--headless", fw, "--for", "2"} + c.arguments;
        ASSERT_EQ(parseLaunchOptions(arguments, options, error), c.ok) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        std::vector<std::pair<double, std::string>> parsed;
        for (const TimedCommand& t : options.timedCommands) parsed.push_back({t.seconds, t.line});
        if (c.ok) EXPECT_EQ(parsed, c.commands);
    }
    LaunchOptions options;
    std::string error;
    // A well-formed --at is still refused when the run is not headless.
    EXPECT_FALSE(parseLaunchOptions({"wendra-sim", fw, "--at", "1:A = 1"}, options, error));
    EXPECT_EQ(error, "--at needs --headless");
}

TEST(HeadlessOptions, ActNamesADeviceAControlAndAValueWithinTheRun) {
    struct Case {
        QString act;
        bool ok;
        WindowAction::Device by;
        int number;
        std::string control, value, error;
    };
    // The device word is matched without regard to case, and the space before its number is
    // optional. In "1: ROW2 / Ch 0: = 1.25" the control loses its outer spaces but keeps its
    // colon, while the value keeps its leading space.
    const Case cases[] = {
        {"0.5:id 0/Input temperature=30.5", true, WindowAction::Device::Id, 0, "Input temperature", "30.5", ""},
        {"1: ROW2 / Ch 0: = 1.25", true, WindowAction::Device::Row, 2, "Ch 0:", " 1.25", ""},
        {"0:Id 12/Real write time=on", true, WindowAction::Device::Id, 12, "Real write time", "on", ""},
        {"0.5:id 0/VREF=", true, WindowAction::Device::Id, 0, "VREF", "", ""},
        {"0.5:id 0/=30", false, {}, 0, "", "", "DEVICE/CONTROL=VALUE"},
        {"0.5:id 0 Input=30", false, {}, 0, "", "", "DEVICE/CONTROL=VALUE"},
        {"0.5:id 0/Input", false, {}, 0, "", "", "DEVICE/CONTROL=VALUE"},
        {"0.5:dev 0/Input=1", false, {}, 0, "", "", "DEVICE \"id N\" or \"row N\": dev 0/Input=1"},
        {"0.5:id x/Input=1", false, {}, 0, "", "", "DEVICE/CONTROL=VALUE"},
        {"soon:id 0/Input=1", false, {}, 0, "", "", "--act wants TIME:DEVICE/CONTROL=VALUE"},
        {"2.5:id 0/Input=1", false, {}, 0, "", "", "--act 2.5:id 0/Input=1 comes after the end of the run (--for 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act.toStdString());
        LaunchOptions options;
        std::string error;
        ASSERT_EQ(parseLaunchOptions({"wendra-sim", "--headless", "fw.ihx", "--for", "2", "--act", c.act}, options, error),
                  c.ok)
            << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused case has no parsed action to compare; its device and number are mere fillers.
        if (!c.ok) continue;
        // Asserted before front(), which needs a non-empty list.
        ASSERT_EQ(options.timedCommands.size(), 1u);
        const TimedCommand& timed = options.timedCommands.front();
        ASSERT_TRUE(timed.action.has_value());
        EXPECT_EQ(timed.action->by, c.by);
        EXPECT_EQ(timed.action->number, c.number);
        EXPECT_EQ(timed.action->control, c.control);
        EXPECT_EQ(timed.action->value, c.value);
        EXPECT_TRUE(options.openDevices) << "--act opens the device list";
    }
    // Actions and commands of the same time: the commands first, each kind in its order.
    LaunchOptions options;
    std::string error;
    // The command line puts the action at 1 before the command at 1, so the expected order shows
    // that sorting goes by time first and then by kind.
    ASSERT_TRUE(parseLaunchOptions({"wendra-sim", "--headless", "fw.ihx", "--for", "2", "--act", "1:id 0/A=1", "--at",
                                    "1:B = 1", "--act", "0.5:id 0/C=1"},
                                   options, error))
        << error;
    std::vector<std::string> order;
    for (const TimedCommand& t : options.timedCommands) order.push_back(t.line);
    // An action's line holds its whole argument with the time, whereas a command's line holds just
    // the text after the colon.
    EXPECT_EQ(order, (std::vector<std::string>{"0.5:id 0/C=1", "B = 1", "1:id 0/A=1"}));
    EXPECT_FALSE(parseLaunchOptions({"wendra-sim", "fw.ihx", "--act", "1:id 0/A=1"}, options, error));
    EXPECT_NE(error.find("--act needs --headless"), std::string::npos) << error;
}

}  // namespace
