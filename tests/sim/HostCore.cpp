// The host's machine, watches, VTREGs, timers, clock, symbols, menus and ext info.
#include "sim/Cpu8051.h"
#include "sim/Host.h"
#include "sim/HostFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace sim;

namespace {

// The AGSI callbacks are plain functions without arguments, so they can report to a test only
// through globals. The vector keeps their calls in order, and HostTest::SetUp empties it so that
// one test does not see the events of another.
std::vector<std::string> g_events;
uint32_t g_addressSeen = 0;
uint64_t g_statesSeen = 0;

// The address is sampled inside the callback, because AgsiGetLastMemoryAddress names the access of
// the running callback only while it runs and goes back to the earlier address afterwards.
void onP1() { g_events.push_back("P1"); g_addressSeen = AgsiGetLastMemoryAddress(); }
void onP2() { g_events.push_back("P2"); }
void onVtr() { g_events.push_back("VTR"); g_addressSeen = AgsiGetLastMemoryAddress(); }
void onMem() { g_events.push_back("MEM"); g_addressSeen = AgsiGetLastMemoryAddress(); }

// Base of the host tests. The Agsi functions take no host argument, so makeCurrent must come
// before a test calls one of them; otherwise the calls would not reach this fixture's host.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.makeCurrent();
        // Collects what the host prints, so that a test can compare the text, as
        // TargetKeysAndMessages does.
        host.setOutput([this](const std::string& line) { output += line; });
        g_events.clear();
        g_addressSeen = 0;
        g_statesSeen = 0;
    }
    Host host;
    std::string output;
};

// ---- Which writes fire which watch ----

struct WatchCase {
    const char* what;
    // The cases use lambdas without captures, which convert to this plain pointer. The host and
    // the VTREG handle therefore come in as arguments.
    void (*act)(Host&, AgsiVtrHandle);
    // The exact list of events expected, in order; an empty list means that the action must fire
    // no watch at all.
    std::vector<std::string> fired;
};

// A module's own SFR and memory writes fire nothing, while its VTREG writes do fire. The cases
// share one host, so TV is set to 7 three times in a row and fires each time: a watch reacts to
// the write, not to a change of value.
const WatchCase kWatchCases[] = {
    {"program writes P1", [](Host& h, AgsiVtrHandle) { h.writeSfr(0x90, 0x12); }, {"P1"}},
    {"program writes one bit of P1", [](Host& h, AgsiVtrHandle) { h.writePortBit(1, 3, false); }, {"P1"}},
    {"program writes P3", [](Host& h, AgsiVtrHandle) { h.writeSfr(0xB0, 0x12); }, {}},
    {"module writes P1", [](Host&, AgsiVtrHandle) { AgsiWriteSFR(0x90, 0, 0x04); }, {}},
    {"module writes P1 in host encoding", [](Host&, AgsiVtrHandle) { AgsiWriteSFR(0xF0000090, 0, 0x04); }, {}},
    {"module writes the VTREG", [](Host&, AgsiVtrHandle v) { AgsiWriteVTR(v, 7); }, {"VTR"}},
    {"user sets the VTREG", [](Host& h, AgsiVtrHandle) { h.setVtreg("TV", 7); }, {"VTR"}},
    {"command sets the VTREG", [](Host& h, AgsiVtrHandle) { h.execute("TV = 7"); }, {"VTR"}},
    {"command sets P1", [](Host& h, AgsiVtrHandle) { h.execute("P1 = 0x55"); }, {"P1"}},
    {"user drives PORT1 pins", [](Host& h, AgsiVtrHandle) { h.setVtreg("PORT1", 0xFE); }, {"P1"}},
    {"program writes XDATA in the range", [](Host& h, AgsiVtrHandle) { h.accessMemory(Space::Xdata, 0x101, true); }, {"MEM"}},
    {"program reads XDATA in the range", [](Host& h, AgsiVtrHandle) { h.accessMemory(Space::Xdata, 0x102, false); }, {"MEM"}},
    {"program writes XDATA beyond the range", [](Host& h, AgsiVtrHandle) { h.accessMemory(Space::Xdata, 0x103, true); }, {}},
    {"program writes DATA at the same address", [](Host& h, AgsiVtrHandle) { h.accessMemory(Space::Data, 0x01, true); }, {}},
    {"module writes XDATA memory", [](Host&, AgsiVtrHandle) { uint8_t b = 1; AgsiWriteMemory(0x01000101, 1, &b); }, {}},
};

TEST_F(HostTest, WritesFireTheWatchesOfWhatTheyWrite) {
    AgsiVtrHandle v = AgsiDefineVTR("TV", AGSI_VTR_BYTE, 0);
    // P1 is named here in the host encoding and P2 below by its bare SFR address; both forms are
    // accepted. P2 is watched as well, so a watch that fired for the wrong port would show up as
    // an extra event.
    ASSERT_TRUE(AgsiSetWatchOnSFR(0xF0000090, onP1, 1));
    ASSERT_TRUE(AgsiSetWatchOnSFR(0xA0, onP2, 1));
    ASSERT_TRUE(AgsiSetWatchOnVTR(v, onVtr, 1));
    // Access 2 covers reads and writes, and the end address belongs to the range: 0x102 fires and
    // 0x103 does not.
    ASSERT_TRUE(AgsiSetWatchOnMemory(0x01000100, 0x01000102, onMem, 2));
    for (const WatchCase& c : kWatchCases) {
        // Without this the events of earlier cases would pile up and the comparison would fail
        // from the second firing case on.
        g_events.clear();
        c.act(host, v);
        EXPECT_EQ(g_events, c.fired) << c.what;
    }
}

// Setting the same watch again succeeds but adds no second entry, so one write to P1 gives one
// event, not two.
TEST_F(HostTest, SameWatchTwiceFiresOnceAndBadWatchesAreRefused) {
    EXPECT_TRUE(AgsiSetWatchOnSFR(0x90, onP1, 1));
    EXPECT_TRUE(AgsiSetWatchOnSFR(0x90, onP1, 1));
    host.writeSfr(0x90, 0);
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_FALSE(AgsiSetWatchOnSFR(0x40, onP1, 1));        // not an SFR
    EXPECT_FALSE(AgsiSetWatchOnSFR(0x01000090, onP1, 1));  // XDATA
    EXPECT_FALSE(AgsiSetWatchOnVTR(12345, onVtr, 1));
    // A range that ends before it starts is refused.
    EXPECT_FALSE(AgsiSetWatchOnMemory(0x10, 0x0F, onMem, 2));
}

TEST_F(HostTest, WriteOnlyMemoryWatchIgnoresReads) {
    // Access 1 means writes only. Equal start and end make a range of one byte, here DATA 0x30 in
    // the host encoding.
    AgsiSetWatchOnMemory(0xF0000030, 0xF0000030, onMem, 1);
    host.accessMemory(Space::Data, 0x30, false);
    EXPECT_TRUE(g_events.empty());
    host.accessMemory(Space::Data, 0x30, true);
    EXPECT_EQ(g_events, std::vector<std::string>{"MEM"});
}

TEST_F(HostTest, LastMemoryAddressNamesTheAccessOfTheRunningCallback) {
    AgsiVtrHandle v = AgsiDefineVTR("TV", AGSI_VTR_BYTE, 0);
    AgsiSetWatchOnSFR(0x90, onP1, 1);
    AgsiSetWatchOnVTR(v, onVtr, 1);
    AgsiSetWatchOnMemory(0x01000200, 0x010002FF, onMem, 2);
    host.accessMemory(Space::Xdata, 0x234, false);
    EXPECT_EQ(g_addressSeen, 0x01000234u);
    // Outside a callback the last access stays readable.
    EXPECT_EQ(AgsiGetLastMemoryAddress(), 0x01000234u);
    host.writeSfr(0x90, 1);
    EXPECT_EQ(g_addressSeen, 0xF0000090u);
    AgsiWriteVTR(v, 1);
    EXPECT_EQ(g_addressSeen, 0u);                          // a register, no memory
    EXPECT_EQ(AgsiGetLastMemoryAddress(), 0xF0000090u);   // restored afterwards
}

// ---- SFRs and ports ----

TEST_F(HostTest, ResetValuesOfTheSfrs) {
    // Ports come out of reset with their latches at 1, which on the 8051 lets the pins serve as
    // inputs.
    for (uint8_t port : kPortSfr) EXPECT_EQ(host.readSfr(port), 0xFF);
    // The 8051 resets its stack pointer (81h) to 07h, so the first push lands at 08h; the
    // accumulator (E0h) starts at 0.
    EXPECT_EQ(host.readSfr(0x81), 0x07);
    EXPECT_EQ(host.readSfr(0xE0), 0x00);
    EXPECT_EQ(host.portLatch(1), 0xFF);
}

TEST_F(HostTest, ModuleSfrWritesChangeOnlyTheMaskedBits) {
    host.writeSfr(0x90, 0xA5);
    // The arguments are address, value, mask, and bits outside the mask keep their state: 0xA5
    // with the bits of 0x05 cleared is 0xA0. The latch follows the module's write too.
    ASSERT_TRUE(AgsiWriteSFR(0x90, 0x00, 0x05));
    EXPECT_EQ(host.readSfr(0x90), 0xA0);
    EXPECT_EQ(host.portLatch(1), 0xA0);
    // Although the value is 0xFF, only bit 6 is in the mask, so 0xA0 becomes 0xE0.
    ASSERT_TRUE(AgsiWriteSFR(0xF0000090, 0xFF, 0x40));
    EXPECT_EQ(host.readSfr(0x90), 0xE0);
    uint32_t value = 0, previous = 0;
    // Reads are masked as well: 0xE0 & 0x60 = 0x60.
    ASSERT_TRUE(AgsiReadSFR(0x90, &value, &previous, 0x60));
    EXPECT_EQ(value, 0x60u);
    // SFR addresses run from 0x80 to 0xFF; one below and one above are refused.
    EXPECT_FALSE(AgsiWriteSFR(0x7F, 0, 0xFF));
    EXPECT_FALSE(AgsiReadSFR(0x100, &value, &previous, 0xFF));
}

// A bit write by the program must change its own bit and leave the others as they stand. Here the
// port goes 0x7F, 0x3F, 0x7F. If the write brought back an older port value, P1.7 would rise and
// the device's low level on the bus would be lost.
TEST_F(HostTest, ProgramWriteOfAnotherBitKeepsTheModulesLowBit) {
    ASSERT_TRUE(AgsiWriteSFR(0x90, 0x00, 0x80));         // a device holds SDA (P1.7) low
    host.writePortBit(1, 6, false);                      // the program moves SCL (P1.6)
    host.writePortBit(1, 6, true);
    EXPECT_EQ(host.readSfr(0x90), 0x7F);
}

// Clearing bit 7 of a port at 0xFF gives 0x7F. With nothing outside pulling on the pins, latch and
// pins agree.
TEST_F(HostTest, ProgramPortWriteSetsLatchAndPins) {
    host.writePortBit(2, 7, false);
    EXPECT_EQ(host.portLatch(2), 0x7F);
    EXPECT_EQ(host.readSfr(0xA0), 0x7F);
    host.writePortBit(2, 7, true);
    EXPECT_EQ(host.readSfr(0xA0), 0xFF);
}

// A PORTx register has two sides: reading it gives the pin levels, writing it sets what the
// outside drives. The pins are the AND of the latch and the outside, so either side can pull a pin
// low and neither can lift it alone.
TEST_F(HostTest, PortVtregsReadThePinsAndDriveThem) {
    uint32_t pins = 0;
    AgsiVtrHandle port1 = host.findVtreg("PORT1");
    ASSERT_NE(port1, 0u);
    host.writeSfr(0x90, 0x0F);
    ASSERT_TRUE(AgsiReadVTR(port1, &pins));
    EXPECT_EQ(pins, 0x0Fu);
    host.writeSfr(0x90, 0xFF);
    host.setVtreg("PORT1", 0xF0);                          // the outside pulls 0-3 low
    EXPECT_EQ(host.readSfr(0x90), 0xF0);
    host.writeSfr(0x90, 0xFF);                             // the program cannot lift them
    EXPECT_EQ(host.readSfr(0x90), 0xF0);
    // The outside level does not enter the latch: the program still holds 0xFF while the pins read
    // 0xF0.
    EXPECT_EQ(host.portLatch(1), 0xFF);
    // Driving 0xFF lets go of the pins, and they follow the latch again.
    host.setVtreg("PORT1", 0xFF);
    EXPECT_EQ(host.readSfr(0x90), 0xFF);
}

// ---- VTREGs ----

TEST_F(HostTest, VtregsHoldValuesAsTheirTypeHoldsThem) {
    // Narrow types keep the low bits of what is written: 0x1FF becomes 0xFF in a byte and 0x12345
    // becomes 0x2345 in a word. Floats travel as their 32-bit pattern, so -0.0 keeps its sign bit.
    struct Case { uint32_t type; uint32_t written; uint32_t held; };
    const Case cases[] = {
        {AGSI_VTR_BYTE, 0x1FF, 0xFF},
        {AGSI_VTR_WORD, 0x12345, 0x2345},
        {AGSI_VTR_LONG, 0xDEADBEEF, 0xDEADBEEF},
        {AGSI_VTR_FLOAT, floatBits(3.14159f), floatBits(3.14159f)},
        {AGSI_VTR_FLOAT, floatBits(-0.0f), 0x80000000u},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs a name of its own, V0 to V4, because defining a known name would hand
        // back the older register with its type and value.
        AgsiVtrHandle h = AgsiDefineVTR(("V" + std::to_string(n++)).c_str(), c.type, c.written);
        ASSERT_NE(h, 0u);
        uint32_t v = 0;
        AgsiReadVTR(h, &v);
        EXPECT_EQ(v, c.held) << "initial, type " << c.type;
        // The initial value and later writes must be cut down in the same way, so both paths are
        // checked with the same number.
        AgsiWriteVTR(h, c.written);
        AgsiReadVTR(h, &v);
        EXPECT_EQ(v, c.held) << "written, type " << c.type;
    }
    uint32_t v = 0;
    // V3 is the fourth case, the one that holds 3.14159f.
    AgsiReadVTR(host.findVtreg("V3"), &v);
    EXPECT_EQ(bitsToFloat(v), 3.14159f);
}

// The second definition is a lookup: its type and initial value are ignored. A word of 0x1234 is
// asked for, yet the register stays a byte holding the 0 written before.
TEST_F(HostTest, DefiningANameTwiceGivesTheSameRegisterUnchanged) {
    AgsiVtrHandle first = AgsiDefineVTR("I2C_SDA_0", AGSI_VTR_BYTE, 0xFF);
    AgsiWriteVTR(first, 0);
    AgsiVtrHandle second = AgsiDefineVTR("I2C_SDA_0", AGSI_VTR_WORD, 0x1234);
    EXPECT_EQ(first, second);
    // Starts at 1 so that a read which leaves it untouched cannot pass for the expected 0.
    uint32_t v = 1;
    AgsiReadVTR(second, &v);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(host.vtregs().get(first)->type, uint32_t(AGSI_VTR_BYTE));
    // The registers that the host defines itself follow the same rule.
    EXPECT_EQ(AgsiDefineVTR("PORT1", AGSI_VTR_BYTE, 0), host.findVtreg("PORT1"));
    int listed = 0;
    for (const std::string& line : host.vtregListing()) listed += line.starts_with("I2C_SDA_0:");
    EXPECT_EQ(listed, 1);
}

// A refused definition gives handle 0, and handle 0 is refused in turn by the functions that take
// one, so a module that ignores a failed definition does not write to some other register.
TEST_F(HostTest, BadVtregDefinitionsAndHandlesAreRefused) {
    EXPECT_EQ(AgsiDefineVTR("X", 7, 0), 0u);
    EXPECT_EQ(AgsiDefineVTR("", AGSI_VTR_BYTE, 0), 0u);
    EXPECT_EQ(AgsiDefineVTR(nullptr, AGSI_VTR_BYTE, 0), 0u);
    uint32_t v = 0;
    EXPECT_FALSE(AgsiWriteVTR(0, 1));
    EXPECT_FALSE(AgsiReadVTR(999, &v));
    // The handle is valid here; it is the null output pointer that is refused.
    EXPECT_FALSE(AgsiReadVTR(host.findVtreg("PORT0"), nullptr));
}

TEST_F(HostTest, HostFunctionsTakeOnlyTheAddressesAndHandlesThatNameSomething) {
    host.writeSfr(0x90, 0x5A);
    host.writeSfr(0xFF, 0x3C);
    struct SfrCase { uint32_t address; bool known; uint32_t value; };
    // An SFR is named by its bare address or with the 0xF0 space byte, and the whole offset
    // counts. 0xF0000190 and 0x00010090 both end in 0x90 but are refused, so the address must not
    // be cut to its low byte.
    const SfrCase sfrs[] = {
        {0x90, true, 0x5A},        {0xF0000090, true, 0x5A}, {0xFF, true, 0x3C},
        {0xF00000FF, true, 0x3C},  {0x80, true, 0xFF},       {0x7F, false, 0},
        {0xF000007F, false, 0},    {0x100, false, 0},        {0xF0000190, false, 0},
        {0x00010090, false, 0},    {0x01000090, false, 0},   {0xF3000090, false, 0},
        {0xFFFFFFFF, false, 0},
    };
    for (const SfrCase& c : sfrs) {
        uint32_t value = 0xDEAD, previous = 0xDEAD;
        EXPECT_EQ(bool(AgsiReadSFR(c.address, &value, &previous, 0xFF)), c.known) << std::hex << c.address;
        // A refused read leaves the outputs alone, so both still hold 0xDEAD.
        EXPECT_EQ(value, c.known ? c.value : 0xDEAD) << std::hex << c.address;
        EXPECT_EQ(previous, value) << std::hex << c.address;
    }

    const AgsiVtrHandle last = AgsiDefineVTR("LAST", AGSI_VTR_WORD, 0x1234);
    // Handles count up from 1, so the newest one equals the number of registers, and the next
    // higher one names nothing.
    ASSERT_EQ(last, host.vtregs().size());
    struct HandleCase { AgsiVtrHandle handle; bool known; uint32_t value; };
    // The last handle has 1 in its low 32 bits. Cut to 32 bits it would pass for the first
    // register, so it has to be compared at full width.
    const HandleCase handles[] = {
        {0, false, 0}, {1, true, 0xFF}, {last, true, 0x1234}, {last + 1, false, 0},
        {UINTPTR_MAX, false, 0}, {AgsiVtrHandle(1) << 32 | 1, false, 0},
    };
    for (const HandleCase& c : handles) {
        uint32_t value = 0xDEAD;
        EXPECT_EQ(bool(AgsiReadVTR(c.handle, &value)), c.known) << c.handle;
        EXPECT_EQ(value, c.known ? c.value : 0xDEAD) << c.handle;
        EXPECT_EQ(host.vtregs().get(c.handle) != nullptr, c.known) << c.handle;
    }
}

// ---- Timers ----

std::vector<std::pair<char, uint64_t>> g_fired;
AgsiTimerHandle g_timerA, g_timerB, g_timerC;
// How many more times timerC arms itself again: with 2 it fires three times in all, and with 0 it
// fires once.
int g_rearms = 0;

void timerA() { g_fired.push_back({'A', AgsiGetStates()}); }
void timerB() { g_fired.push_back({'B', AgsiGetStates()}); }
void timerC() {
    g_fired.push_back({'C', AgsiGetStates()});
    if (g_rearms-- > 0) AgsiSetTimer(g_timerC, 10);
}
// Arms timer A with a count of 0 from inside a callback, the case in which a queue could go on
// running timers within the same state.
void timerZero() {
    g_fired.push_back({'Z', AgsiGetStates()});
    AgsiSetTimer(g_timerA, 0);
}

class TimerTest : public HostTest {
protected:
    void SetUp() override {
        // The base must come first: it makes the host current, and the timers below are created in
        // that host.
        HostTest::SetUp();
        g_fired.clear();
        g_rearms = 0;
        g_timerA = AgsiCreateTimer(timerA);
        g_timerB = AgsiCreateTimer(timerB);
        g_timerC = AgsiCreateTimer(timerC);
    }
    using Fired = std::vector<std::pair<char, uint64_t>>;
};

TEST_F(TimerTest, CreatedUnarmed) {
    EXPECT_NE(g_timerA, 0u);
    EXPECT_NE(g_timerA, g_timerB);
    host.advanceStates(1000);
    EXPECT_TRUE(g_fired.empty());
    // Without a callback no timer is created, and 0 is the handle that means failure.
    EXPECT_EQ(AgsiCreateTimer(nullptr), 0u);
}

TEST_F(TimerTest, DueTimersRunInOrderOfDueTimeThenOfArming) {
    host.advanceStates(5);
    AgsiSetTimer(g_timerB, 10);   // due 15, armed first
    AgsiSetTimer(g_timerA, 10);   // due 15
    AgsiSetTimer(g_timerC, 3);    // due 8, armed last
    host.advanceStates(100);
    // One advance passes both due states, yet the callbacks see 8 and 15, not 105: the counter
    // stands at a timer's due state while its callback runs. B comes before A at 15 because it was
    // armed first.
    EXPECT_EQ(g_fired, (Fired{{'C', 8}, {'B', 15}, {'A', 15}}));
    EXPECT_EQ(AgsiGetStates(), 105u);
}

TEST_F(TimerTest, FiresOnlyWhenTheCountIsReached) {
    AgsiSetTimer(g_timerA, 10);
    host.advanceStates(9);
    EXPECT_TRUE(g_fired.empty());
    host.advanceStates(1);
    EXPECT_EQ(g_fired, (Fired{{'A', 10}}));
    host.advanceStates(100);
    EXPECT_EQ(g_fired.size(), 1u);   // ran once, then unarmed
}

TEST_F(TimerTest, CallbackMayRearm) {
    g_rearms = 2;
    AgsiSetTimer(g_timerC, 10);
    host.advanceStates(35);
    // The new delay counts from the due state of the running callback, so one advance of 35 fires
    // at 10, 20 and 30.
    EXPECT_EQ(g_fired, (Fired{{'C', 10}, {'C', 20}, {'C', 30}}));
}

// A timer has a single due time. Arming B with 50 replaces its 10, so nothing runs in the first 40
// states and B runs once at 50.
TEST_F(TimerTest, StopAndRearmReplaceTheDueTime) {
    AgsiSetTimer(g_timerA, 10);
    EXPECT_TRUE(AgsiSetTimer(g_timerA, AGSI_TIMER_STOP));
    AgsiSetTimer(g_timerB, 10);
    AgsiSetTimer(g_timerB, 50);
    host.advanceStates(40);
    EXPECT_TRUE(g_fired.empty());
    host.advanceStates(10);
    EXPECT_EQ(g_fired, (Fired{{'B', 50}}));
    EXPECT_FALSE(AgsiSetTimer(0, 10));
    EXPECT_FALSE(AgsiSetTimer(999, 10));
}

// A count of 0 is treated as 1. Z runs at state 1 and arms A for state 2, so time moves on between
// the two. Were A due at once, callbacks that arm each other with 0 would never let the advance
// end.
TEST_F(TimerTest, ZeroCountRunsOneStateLaterAndCannotSpinForever) {
    AgsiTimerHandle z = AgsiCreateTimer(timerZero);
    AgsiSetTimer(z, 0);
    host.advanceStates(1);
    EXPECT_EQ(g_fired, (Fired{{'Z', 1}}));
    host.advanceStates(1);
    EXPECT_EQ(g_fired, (Fired{{'Z', 1}, {'A', 2}}));
}

// The timer is armed at state 100 and due at 130. Reset sets the counter to 0, so the due state
// has to move to 30 with it; otherwise the module would wait 130 states instead of 30.
TEST_F(TimerTest, ResetKeepsTheRemainingDelay) {
    host.setProcessor(nullptr);
    host.advanceStates(100);
    AgsiSetTimer(g_timerA, 30);
    host.reset();
    EXPECT_EQ(AgsiGetStates(), 0u);
    host.advanceStates(30);
    EXPECT_EQ(g_fired, (Fired{{'A', 30}}));
}

// The queue against a plain model: many timers armed, re-armed and stopped in
// a scrambled order come out by due time, then by the order of arming.
TEST(TimerQueueOrder, ManyTimersComeOutByDueTimeThenByArming) {
    TimerQueue queue;
    struct Armed { uint64_t due; uint64_t order; AgsiTimerHandle handle; };
    // Indexed by handle, with slot 0 left over because the 40 handles count from 1. A handle of 0
    // in an entry marks a timer that is not armed.
    std::vector<Armed> model(41, Armed{0, 0, 0});
    std::vector<AgsiTimerHandle> handles;
    for (int i = 0; i < 40; ++i) handles.push_back(queue.create(timerA));
    uint64_t order = 0;
    // A fixed start value makes the scrambled order the same in every run, so a failure can be
    // repeated.
    uint32_t scramble = 7;
    for (int round = 0; round < 3; ++round) {
        for (AgsiTimerHandle h : handles) {
            scramble = scramble * 1103515245u + 12345u;
            // Counts run from 0 to 7. As 0 counts as 1, the due times are 101 to 107, so 40 timers
            // must share seven states and the arming order decides many places.
            const uint32_t count = (scramble >> 16) % 8;   // many equal due times
            // In the last round the handles 5, 10 up to 40 are stopped, which leaves 32 of the 40
            // timers armed.
            if (round == 2 && h % 5 == 0) {
                queue.set(h, AGSI_TIMER_STOP, 100);
                model[h] = {0, 0, 0};
                continue;
            }
            queue.set(h, count, 100);
            // Arming again takes a new order number, so a timer loses its earlier place among
            // those due at the same state.
            model[h] = {100 + std::max<uint32_t>(count, 1), order++, h};
        }
    }
    std::vector<Armed> expected;
    for (const Armed& a : model)
        if (a.handle) expected.push_back(a);
    std::sort(expected.begin(), expected.end(),
              [](const Armed& a, const Armed& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    EXPECT_EQ(queue.nextDue(), expected.front().due);
    std::vector<std::pair<AgsiTimerHandle, uint64_t>> taken, wanted;
    for (const Armed& a : expected) wanted.push_back({a.handle, a.due});
    // With a limit one state before the earliest due time the queue gives nothing and keeps its
    // timers.
    EXPECT_FALSE(queue.takeNextDue(expected.front().due - 1));
    while (auto due = queue.takeNextDue(UINT64_MAX)) taken.push_back({due->handle, due->due});
    EXPECT_EQ(taken, wanted);
    EXPECT_FALSE(queue.nextDue());
    for (AgsiTimerHandle h : handles) EXPECT_FALSE(queue.armed(h));
}

// A 10 ms clock re-armed from its own callback, as a clock chip keeps time:
// every tick sees the state counter at exactly its due state, so the clock
// counts from there and does not drift, whatever instructions run.
uint64_t g_tickPeriod = 0;
uint64_t g_ticks = 0;
uint64_t g_lateTicks = 0;
AgsiTimerHandle g_clockTimer = 0;
void clockTick() {
    ++g_ticks;
    // Counts wrong ticks instead of checking on the spot, so a long run ends in one comparison.
    // Tick n belongs at state n * period: with a period of 10,000, the third one at 30,000.
    if (AgsiGetStates() != g_ticks * g_tickPeriod) ++g_lateTicks;
    // Arming from the due state keeps the distance between ticks exact. If the delay counted from
    // the end of the instruction that passed it, the clock would lose a little with each such
    // tick.
    AgsiSetTimer(g_clockTimer, uint32_t(g_tickPeriod));
}

struct ClockCase {
    uint32_t crystalHz;
    bool withCore;
    uint64_t seconds;
};

class HostClockTest : public HostTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(HostClockTest, ClockOnARearmedTimerKeepsTime) {
    const ClockCase c = GetParam();
    host.setCrystalHz(c.crystalHz);
    if (c.withCore) {
        // MUL AB (4 cycles), NOP (1), MOV 30h,31h (2), SJMP back (2): ticks
        // fall inside instructions of every length.
        const uint8_t program[] = {0xA4, 0x00, 0x85, 0x31, 0x30, 0x80, 0xF9};
        // The code goes in before the reset, which then starts the core at address 0.
        std::copy(std::begin(program), std::end(program), host.machine().code.begin());
        host.reset();
    } else {
        host.setProcessor(nullptr);
    }
    // Both crystals divide evenly, into 10,000 states at 12 MHz and 9,216 at 11.0592 MHz. A
    // remainder here would make the tick count drift away from the seconds.
    g_tickPeriod = host.statesPerSecond() / 100;
    g_ticks = g_lateTicks = 0;
    g_clockTimer = AgsiCreateTimer(clockTick);
    // Armed at state 0, so the due states are exact multiples of the period, as clockTick expects.
    AgsiSetTimer(g_clockTimer, uint32_t(g_tickPeriod));
    const uint64_t total = c.seconds * host.statesPerSecond();
    // Slices of an odd length, as the main window's are.
    while (host.states() < total) host.runFor(std::min<uint64_t>(12'345, total - host.states()));
    // The last tick is due exactly at the total and still counts: 360,000 ticks for an hour, 200
    // for two seconds. The core may run past the total by part of an instruction, far too little
    // for another tick.
    EXPECT_EQ(g_ticks, c.seconds * 100);
    EXPECT_EQ(g_lateTicks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Crystals, HostClockTest,
                         ::testing::Values(ClockCase{12'000'000, false, 3600}, ClockCase{11'059'200, false, 3600},
                                           ClockCase{12'000'000, true, 2}, ClockCase{11'059'200, true, 2}));

// ---- Clock ----

TEST_F(HostTest, ClockRateFollowsTheCrystal) {
    // A machine cycle takes 12 crystal clocks, so 12 MHz gives 1,000,000 a second and 11.0592 MHz
    // gives 921,600.
    EXPECT_EQ(AgsiGetInternalClockRate(), 1'000'000u);
    EXPECT_EQ(AgsiGetExternalClockRate(), 12'000'000u);
    EXPECT_EQ(AgsiGetClockFactor(), 12u);
    host.setCrystalHz(11'059'200);
    EXPECT_EQ(AgsiGetInternalClockRate(), 921'600u);
    // A crystal of 0 is ignored and the former rate stays.
    host.setCrystalHz(0);
    EXPECT_EQ(AgsiGetInternalClockRate(), 921'600u);
    // 5 / 12 is 0 in whole numbers; the rate is held at 1 so that code dividing by it does not
    // divide by zero.
    host.setCrystalHz(5);
    EXPECT_EQ(AgsiGetInternalClockRate(), 1u);   // never 0
}

TEST_F(HostTest, RunForWithoutCoreLetsTimePass) {
    host.setProcessor(nullptr);
    AgsiTimerHandle t = AgsiCreateTimer(timerA);
    g_fired.clear();
    AgsiSetTimer(t, 500);
    // With no instructions to run, the slice ends exactly at its length, and a timer inside it
    // still runs at its own state.
    EXPECT_EQ(host.runFor(1000), 1000u);
    EXPECT_EQ(g_fired, (std::vector<std::pair<char, uint64_t>>{{'A', 500}}));
    // A step is one instruction, and without a core there is none, so no time passes.
    EXPECT_EQ(host.step(), 0u);
}

// ---- Symbols ----

SymbolQuery query(const char* name) {
    // Zeroing the query and copying one byte less than the field holds keeps the name terminated,
    // whatever its length.
    SymbolQuery q{};
    q.mask = 0x207;
    std::strncpy(q.name, name, sizeof q.name - 1);
    q.type = 0xFF;
    // Not a value the cases expect, so the 0 for an unknown name proves that the lookup wrote the
    // field.
    q.value = 0x5555;
    AgsiGetSymbolByName(&q);
    return q;
}

// The firmware's symbols match by exact case and come before the SFR names, which match in either
// case. So b finds the variable and B the SFR, while Rd, which fits no variable exactly, finds the
// bit RD.
TEST_F(HostTest, SymbolValuesAndTypes) {
    host.setPublicSymbols({
        {"_count", 0xF0000030, SYM_UCHAR},
        {"_buffer", 0x01000100, SYM_UCHAR},
        {"b", 0xF0000031, SYM_UCHAR},    // a firmware variable, not the SFR B
        {"rd", 0xF0000032, SYM_CHAR},    // nor the bit RD
    });
    // nameAfter is the name in the query after the call: an SFR found by p1 comes back in its own
    // spelling, P1, and an unknown name stays as it was.
    struct Case { const char* name; uint32_t found; uint64_t value; uint32_t type; const char* nameAfter; };
    // A bit's value is its SFR address times 8 plus the bit number: CY is bit 7 of D0h, so 0xD0 *
    // 8 + 7 = 0x687 under the 0xF0 space byte.
    const Case cases[] = {
        {"P1", 1, 0xF0000090, SYM_UCHAR, "P1"},
        {"p1", 1, 0xF0000090, SYM_UCHAR, "P1"},
        {"B", 1, 0xF00000F0, SYM_UCHAR, "B"},
        {"b", 1, 0xF0000031, SYM_UCHAR, "b"},
        {"rd", 1, 0xF0000032, SYM_CHAR, "rd"},
        {"Rd", 1, 0xF0000587, SYM_BIT, "RD"},
        {"SBUF", 1, 0xF0000099, SYM_UCHAR, "SBUF"},
        {"EA", 1, 0xF0000000 | (0xA8 * 8 + 7), SYM_BIT, "EA"},
        {"IT0", 1, 0xF0000000 | (0x88 * 8), SYM_BIT, "IT0"},
        {"SM0", 1, 0xF0000000 | (0x98 * 8 + 7), SYM_BIT, "SM0"},
        {"PX0", 1, 0xF0000000 | (0xB8 * 8), SYM_BIT, "PX0"},
        {"CY", 1, 0xF0000687, SYM_BIT, "CY"},
        {"P", 1, 0xF0000680, SYM_BIT, "P"},
        {"_count", 1, 0xF0000030, SYM_UCHAR, "_count"},
        {"_COUNT", 0, 0, 255, "_COUNT"},
        {"PORT1", 0, 0, 255, "PORT1"},   // VTREGs are not symbols
        {"", 0, 0, 255, ""},
    };
    for (const Case& c : cases) {
        SymbolQuery q = query(c.name);
        EXPECT_EQ(q.found, c.found) << c.name;
        EXPECT_EQ(q.value, c.value) << c.name;
        EXPECT_EQ(q.type, c.type) << c.name;
        EXPECT_STREQ(q.name, c.nameAfter) << c.name;
        EXPECT_EQ(q.mask, 0x207u) << c.name;
    }
}

TEST_F(HostTest, UnterminatedQueryNameIsNotFound) {
    SymbolQuery q{};
    // Fills the field to its last byte without a terminator. The lookup has to stop at the end of
    // the field and report an unknown name.
    std::memset(q.name, 'A', sizeof q.name);
    AgsiGetSymbolByName(&q);
    EXPECT_EQ(q.found, 0u);
    EXPECT_EQ(q.type, 255u);
}

TEST_F(HostTest, SymbolByValueAndDefinedSfrs) {
    char name[16];
    ASSERT_TRUE(AgsiGetSymbolByValue(0x207, 0xF0000090, name, sizeof name));
    EXPECT_STREQ(name, "P1");
    // The name P1 needs three bytes with its terminator.
    EXPECT_FALSE(AgsiGetSymbolByValue(0x207, 0xF0000090, name, 2));   // does not fit
    EXPECT_FALSE(AgsiGetSymbolByValue(0x207, 0x12345678, name, sizeof name));
    ASSERT_TRUE(AgsiDefineSFR("ADCON", 0xD8, SYM_UCHAR, 0xFF));
    // For a bit the last argument is the bit number: 0xD8 * 8 + 4 = 0x6C4.
    ASSERT_TRUE(AgsiDefineSFR("BSY", 0xD8, SYM_BIT, 4));
    EXPECT_EQ(query("ADCON").value, 0xF00000D8u);
    EXPECT_EQ(query("BSY").value, 0xF00006C4u);
    EXPECT_EQ(query("BSY").type, uint32_t(SYM_BIT));
    // 0x30 lies in RAM, below the SFRs, and cannot be defined as one.
    EXPECT_FALSE(AgsiDefineSFR("LOW", 0x30, SYM_UCHAR, 0xFF));
}

// ---- Ext info ----

TEST_F(HostTest, ExtInfoLeadsToTheProjectDirectory) {
    host.setProjectDir("/tmp/project");
    uint8_t scratch[12];
    HostExtInfo* info = AgsiGetExtInfo(scratch);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->hostData, nullptr);
    const char* dir = nullptr;
    // The record holds a pointer at a byte offset; memcpy reads it without relying on alignment or
    // on the type of hostData.
    std::memcpy(&dir, info->hostData + HOST_DATA_PROJECT_DIR, sizeof dir);
    ASSERT_NE(dir, nullptr);
    // The directory ends in a slash, so a module can append a file name directly. A slash that is
    // already there is not doubled, as the second path shows.
    EXPECT_STREQ(dir, "/tmp/project/");
    host.setProjectDir("/tmp/other/");
    std::memcpy(&dir, AgsiGetExtInfo(scratch)->hostData + HOST_DATA_PROJECT_DIR, sizeof dir);
    EXPECT_STREQ(dir, "/tmp/other/");
}

TEST_F(HostTest, DefaultProjectDirectoryIsTheCurrentOneWithSlash) {
    EXPECT_FALSE(host.projectDir().empty());
    EXPECT_EQ(host.projectDir().back(), '/');
}

// ---- Menu items and window records ----

std::vector<std::string> g_menuCalls;
HostMenuItem* g_openedWith = nullptr;
HostWindowRecord* closeRecord(HostWindowRecord* r) {
    g_menuCalls.push_back("close");
    // A null window marks the record as closed, so that it is not closed again.
    r->window = nullptr;
    return r;
}
void updateRecord() { g_menuCalls.push_back("update"); }
HostWindowRecord g_record{0, nullptr, 0, {-1, -1, -1, -1}, updateRecord, closeRecord, 0};
void openItem(HostMenuItem* item) {
    g_menuCalls.push_back("open");
    g_openedWith = item;
    // A non-null window marks the record as open, and from then on updating and closing the
    // windows reaches its callbacks.
    item->window->window = &g_record;
}
HostMenuItem g_menuItem{1, "&Item", openItem, 0, 2000, &g_record};

// Uses no fixture, because the host has to be destroyed inside the test: its destructor makes the
// close call that is checked after the block.
TEST(HostMenu, PickUpdateAndCloseAtShutdown) {
    g_menuCalls.clear();
    // The record is global and outlives the host, so it is put back to closed before use.
    g_record.window = nullptr;
    {
        Host host;
        host.makeCurrent();
        EXPECT_FALSE(AgsiDefineMenuItem(nullptr));
        ASSERT_TRUE(AgsiDefineMenuItem(&g_menuItem));
        // Defining the same item again succeeds but does not list it twice.
        ASSERT_TRUE(AgsiDefineMenuItem(&g_menuItem));
        ASSERT_EQ(host.menuItems().size(), 1u);
        host.closeWindows();                      // nothing open: no call
        EXPECT_TRUE(g_menuCalls.empty());
        EXPECT_TRUE(host.pickMenuItem(0));
        EXPECT_EQ(g_openedWith, &g_menuItem);
        // There is one item, so index 1 is out of range.
        EXPECT_FALSE(host.pickMenuItem(1));
        host.updateWindows();
        AgsiUpdateWindows();
    }
    EXPECT_EQ(g_menuCalls, (std::vector<std::string>{"open", "update", "update", "close"}));
}

// ---- Memory functions ----

TEST_F(HostTest, ReadAndWriteMemoryBySpace) {
    const uint8_t bytes[3] = {1, 2, 3};
    uint8_t back[3] = {};
    // Three bytes from 0xFFFD end exactly at 0xFFFF, the last XDATA address.
    ASSERT_TRUE(AgsiWriteMemory(0x0100FFFD, 3, bytes));
    EXPECT_EQ(host.machine().xdata[0xFFFF], 3);
    ASSERT_TRUE(AgsiReadMemory(0x0100FFFD, 3, back));
    EXPECT_EQ(back[2], 3);
    EXPECT_FALSE(AgsiWriteMemory(0x0100FFFE, 3, bytes));   // past the end: nothing written
    // Had the refused write stored the bytes that fit, 0xFFFF would now hold 2.
    EXPECT_EQ(host.machine().xdata[0xFFFF], 3);
    // Direct addressing changes meaning at 0x80, so a block that crosses it is split: the first
    // byte goes to RAM and the second to the SFR P0.
    ASSERT_TRUE(AgsiWriteMemory(0xF000007F, 2, bytes));     // DATA 0x7F, then SFR 0x80
    EXPECT_EQ(host.machine().iram[0x7F], 1);
    EXPECT_EQ(host.readSfr(0x80), 2);
    // Indirect addressing reaches the upper RAM at 0x80, which shares its address with P0 but not
    // its storage.
    ASSERT_TRUE(AgsiWriteMemory(0xF3000080, 1, bytes));     // IDATA 0x80 is RAM
    EXPECT_EQ(host.machine().iram[0x80], 1);
    // The space byte 0xF1 names no memory here, and a null buffer is refused even at a valid
    // address.
    EXPECT_FALSE(AgsiReadMemory(0xF1000000, 1, back));
    EXPECT_FALSE(AgsiReadMemory(0x01000000, 1, nullptr));
}

TEST_F(HostTest, TargetKeysAndMessages) {
    char buffer[8];
    EXPECT_FALSE(AgsiGetTargetKey("k", buffer, sizeof buffer));
    ASSERT_TRUE(AgsiSetTargetKey("k", "value"));
    ASSERT_TRUE(AgsiGetTargetKey("k", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "value");
    // The value needs six bytes with its terminator, so three are too few.
    EXPECT_FALSE(AgsiGetTargetKey("k", buffer, 3));
    AgsiMessage("hello from the module");
    // The host ends the message with a line break.
    EXPECT_EQ(output, "hello from the module\n");
}

}  // namespace

// ---- Running the 8051 core ----

namespace {

int g_p1Writes = 0;
// Starts at 99 so that a 0 afterwards shows that the nested call was really made and refused.
uint64_t g_nestedRun = 99;
void countP1() { ++g_p1Writes; }
void stopOnP1() { ++g_p1Writes; AgsiStopSimulator(); }
void nestedRun() { g_nestedRun = Host::current()->runFor(10); }

class CoreTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        g_p1Writes = 0;
        // MOV P1,#55h (2 cycles); CLR P1.1 (1); SJMP $ (2)
        const uint8_t program[] = {0x75, 0x90, 0x55, 0xC2, 0x91, 0x80, 0xFE};
        std::copy(std::begin(program), std::end(program), host.machine().code.begin());
        // Must follow the copy: the program starts from address 0 with the SFRs at their reset
        // values.
        host.reset();
    }
};

TEST_F(CoreTest, ProgramWritesReachTheWatchesAndThePins) {
    ASSERT_NE(host.cpu(), nullptr);
    AgsiSetWatchOnSFR(0x90, onP1, 1);
    host.setVtreg("PORT1", 0xF7);   // the outside holds pin 3 low
    // Driving the pins through PORT1 has fired the P1 watch already, so that event is dropped
    // before the program runs.
    g_events.clear();
    EXPECT_EQ(host.step(), 2u);
    EXPECT_EQ(host.states(), 2u);
    EXPECT_EQ(host.portLatch(1), 0x55);
    EXPECT_EQ(host.readSfr(0x90), 0x55 & 0xF7);
    EXPECT_EQ(g_events, std::vector<std::string>{"P1"});
    EXPECT_EQ(g_addressSeen, 0xF0000090u);
    host.step();
    // 55h has bit 1 clear already, so CLR P1.1 leaves the latch as it was. It still counts as a
    // write and fires the watch a second time.
    EXPECT_EQ(host.portLatch(1), 0x55 & ~0x02);
    EXPECT_EQ(g_events.size(), 2u);
    // MOV takes three bytes and CLR two, so the next instruction is at 5.
    EXPECT_EQ(AgsiGetProgramCounter(), 5u);
}

TEST_F(CoreTest, RunForCountsStatesAndStopsOnRequest) {
    // Instructions are not split. After the first one they end at odd states, so a slice of 1000
    // ends at 1001.
    EXPECT_GE(host.runFor(1000), 1000u);
    EXPECT_LE(host.states(), 1001u);
    host.reset();
    AgsiSetWatchOnSFR(0x90, stopOnP1, 1);
    EXPECT_EQ(host.runFor(1000), 2u);   // stopped after the first instruction
    EXPECT_TRUE(host.stopRequested());
    // The request stays set until clearStop, so a new run ends before its first instruction.
    EXPECT_EQ(host.run(10), 0u);
    host.clearStop();
    EXPECT_EQ(host.run(10), 1u);        // CLR P1.1 writes P1 again
    host.clearStop();
    EXPECT_EQ(host.run(10), 10u);       // SJMP $ writes nothing
}

// The timer's callback asks for ten more states while the core is inside a slice. Running them
// would enter the core a second time, so the call returns 0 and the outer slice goes on to its
// full length.
TEST_F(CoreTest, NoNewSliceFromInsideACallback) {
    AgsiTimerHandle t = AgsiCreateTimer(nestedRun);
    AgsiSetTimer(t, 3);
    const uint64_t before = host.states();
    host.runFor(20);
    EXPECT_EQ(g_nestedRun, 0u);
    EXPECT_GE(host.states() - before, 20u);
}

TEST_F(CoreTest, TriggeredResetHappensWhenTheSliceEnds) {
    AgsiSetWatchOnSFR(0x90, countP1, 1);
    host.runFor(10);
    // This only sets a request; the reset itself waits for the end of a slice, so it does not
    // change the core under a running instruction or callback.
    AgsiTriggerReset();
    EXPECT_TRUE(host.resetRequested());
    host.runFor(100);                      // ends at once and resets
    EXPECT_EQ(host.states(), 0u);
    EXPECT_EQ(AgsiGetProgramCounter(), 0u);
    EXPECT_EQ(host.readSfr(0x90), 0xFF);
}

// Timers and watches while the core runs: what each callback saw.
struct Seen {
    char who;
    uint64_t states;
    uint64_t instructions;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> g_seen;
AgsiTimerHandle g_timer = 0;
// Reads the instruction count from the core, so it may be used only while the current host has
// one.
void see(char who) { g_seen.push_back({who, AgsiGetStates(), Host::current()->cpu()->instructions()}); }
void timerSeen() { see('T'); }
void timerStops() { see('T'); AgsiStopSimulator(); }
void p1ArmsTimer() { see('P'); AgsiSetTimer(g_timer, 2); }
void memorySeen() { see('M'); }
void timerWatchesMemory() {
    see('T');
    AgsiSetWatchOnMemory(Host::encodeAddress(Space::Data, 0x30), Host::encodeAddress(Space::Data, 0x30), memorySeen, 1);
}

class CoreTimingTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        g_seen.clear();
    }
};

// Instructions start at states 0, 2, 3, 5, 7...: a timer due at 4 runs after
// the one that ends at 5 and before the next, with the state counter at 4.
TEST_F(CoreTimingTest, TimerDueInsideAnInstructionRunsBeforeTheNext) {
    g_timer = AgsiCreateTimer(timerSeen);
    AgsiSetTimer(g_timer, 4);
    EXPECT_EQ(host.runFor(20), 21u);
    // Three instructions are finished by state 5, yet the callback sees state 4. Afterwards the
    // counter goes on from 5, so the slice ends at 21.
    EXPECT_EQ(g_seen, (std::vector<Seen>{{'T', 4, 3}}));
    EXPECT_EQ(host.states(), 21u);
}

TEST_F(CoreTimingTest, TimerArmedByAWatchDuringAnInstructionRunsWhenItEnds) {
    g_timer = AgsiCreateTimer(timerSeen);
    AgsiSetWatchOnSFR(0x90, p1ArmsTimer, 1);
    host.run(3);
    // MOV starts at 0 and its write arms the timer for 2, where MOV ends. CLR starts at 2, writes
    // P1 and arms it for 4, inside the SJMP that runs from 3 to 5, so that timer sees three
    // finished instructions.
    EXPECT_EQ(g_seen, (std::vector<Seen>{{'P', 0, 0}, {'T', 2, 1}, {'P', 2, 1}, {'T', 4, 3}}));
}

TEST_F(CoreTimingTest, StopFromATimerEndsTheRunAfterThatInstruction) {
    g_timer = AgsiCreateTimer(timerStops);
    AgsiSetTimer(g_timer, 4);
    // The timer is due at 4, but the jump it falls into is finished first, so five states are
    // counted.
    EXPECT_EQ(host.runFor(1000), 5u);
    EXPECT_EQ(host.run(1000), 0u);
    EXPECT_EQ(g_seen.size(), 1u);
}

// INC 30h (1 cycle); SJMP back (2): a write watch set by a timer at state 10
// sees the INCs that start at 12, 15 and 18.
TEST_F(CoreTimingTest, MemoryWatchSetByATimerSeesTheFollowingAccesses) {
    const uint8_t program[] = {0x05, 0x30, 0x80, 0xFC};
    std::copy(std::begin(program), std::end(program), host.machine().code.begin());
    host.reset();
    g_timer = AgsiCreateTimer(timerWatchesMemory);
    AgsiSetTimer(g_timer, 10);
    host.runFor(20);
    // A loop takes three states. The INC that starts at 9 ends at 10, before the watch exists, so
    // the first write seen is the one at 12.
    EXPECT_EQ(g_seen, (std::vector<Seen>{{'T', 10, 7}, {'M', 12, 8}, {'M', 15, 10}, {'M', 18, 12}}));
}

}  // namespace

// ---- Idle and power-down under the host ----

namespace {

AgsiTimerHandle g_pinTimer = 0;
void pullInt0Low() {
    see('T');
    // 0xFB clears bit 2, and P3.2 is the INT0 pin. Going from high to low gives the edge that the
    // interrupt waits for.
    Host::current()->setVtreg("PORT3", 0xFB);
}

class IdleTest : public HostTest {
protected:
    // 0x03: INC R7; RETI. 0x100: ORL PCON,#bits; INC R6; SJMP $.
    void load(uint8_t pconBits) {
        // Jumps to 0100h, over the INT0 vector at 0003h where the handler sits.
        const uint8_t start[] = {0x02, 0x01, 0x00};
        const uint8_t handler[] = {0x0F, 0x32};
        const uint8_t main[] = {0x43, 0x87, pconBits, 0x0E, 0x80, 0xFE};
        auto& code = host.machine().code;
        std::copy(std::begin(start), std::end(start), code.begin());
        std::copy(std::begin(handler), std::end(handler), code.begin() + 0x03);
        std::copy(std::begin(main), std::end(main), code.begin() + 0x100);
        host.reset();
        // These writes come after the reset, which would clear them again.
        host.writeSfr(0x88, 0x01);   // INT0 on edges
        host.writeSfr(0xA8, 0x81);   // EA, EX0
        g_seen.clear();
    }
    // R0 to R7 are the first eight RAM bytes as long as register bank 0 is selected, and the
    // loaded program does not change the bank.
    uint8_t reg(int n) { return host.machine().iram[n]; }
};

}  // namespace

// The idle core jumps to the host timer, whose callback pulls INT0 low as
// an outside pin does: the interrupt ends idle right after it, and the
// program goes on after the ORL.
TEST_F(IdleTest, HostTimerInputEndsIdle) {
    load(0x01);
    g_pinTimer = AgsiCreateTimer(pullInt0Low);
    AgsiSetTimer(g_pinTimer, 50'000);
    EXPECT_EQ(host.runFor(40'000), 40'000u) << "idle runs to the end of the slice";
    EXPECT_TRUE(host.processor()->sleeping());
    EXPECT_FALSE(host.processor()->stopped());
    EXPECT_EQ(host.runFor(20'000), 20'000u);
    // Two instructions, LJMP and ORL, are all that ran before state 50,000: idle time adds states
    // but no instructions.
    EXPECT_EQ(g_seen, (std::vector<Seen>{{'T', 50'000, 2}}));
    EXPECT_FALSE(host.processor()->sleeping());
    // R7 counts the handler's runs and R6 shows that the main program went on. The pin stays low,
    // but with edges selected that gives one interrupt, not a stream of them.
    EXPECT_EQ(reg(7), 1);
    EXPECT_EQ(reg(6), 1);
    EXPECT_EQ(AgsiIsSleeping(), 0);
}

// Power-down ends the slice where it begins; later slices let time pass
// for the module's timers, and only a reset runs the program again.
TEST_F(IdleTest, PowerDownEndsTheSliceAndStopsUntilReset) {
    load(0x02);
    g_pinTimer = AgsiCreateTimer(timerSeen);
    AgsiSetTimer(g_pinTimer, 50'000);
    EXPECT_EQ(host.runFor(40'000), 4u) << "LJMP and ORL";
    EXPECT_TRUE(host.processor()->stopped());
    EXPECT_EQ(AgsiIsSleeping(), 1);
    // Time is counted on from state 4 to 60,004, which takes it past the timer at 50,000 although
    // no instruction runs.
    EXPECT_EQ(host.runFor(60'000), 60'000u);
    EXPECT_EQ(g_seen, (std::vector<Seen>{{'T', 50'000, 2}}));
    // R6 is still 0, so the INC after the ORL has not run.
    EXPECT_EQ(reg(6), 0);
    host.reset();
    EXPECT_FALSE(host.processor()->stopped());
}
