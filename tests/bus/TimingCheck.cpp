// The timing check: one table of (state, edge, intervals, mode) -> icon, and
// the check seen through the decoder on the bus.
#include <gtest/gtest.h>

#include <string>

#include "bus/DeviceDlg.h"
#include "bus/DeviceListDlg.h"
#include "support/I2cMaster.h"
#include "support/ModuleHost.h"

namespace {

using test::ModuleHost;

// The values are passed to CheckTiming as plain ints, so a row can also hold a number outside the
// enum; the last row of the table uses 7 to reach the answer for an unknown edge.
enum Edge { SdaFall = 0, SdaRise = 1, SclFall = 2, SclRise = 3 };
constexpr int kStd = 100;   // MaxSpeed of exactly 100: standard mode
constexpr int kFast = 400;

// Times are in host states of 0.1 us (10 million states per second).
struct TimingCase {
    // Printed when the row fails; the loop has no other way to tell which row it was.
    const char* what;
    // Goes into m_nBusState. The table uses 0 for idle, 1 for the address byte, 3 and 4 for
    // command and data bytes, and 2 as a state that has no rule.
    int state;
    int bitCount;
    int ackActive;
    int edge;
    // The sample with the edge under check. The values are SCL level, SCL time, SDA level, SDA
    // time, and in these rows the line that did not change carries time 0. {1, 0, 0, 1010} is
    // therefore SDA going low at state 1010 while SCL is high.
    LineSample c;
    // The sample before it, in the same layout. Which of its two times is non-zero decides what
    // can be measured: the distance to an SCL edge or to an SDA edge.
    LineSample p;
    // Needed when the previous sample holds an SDA edge and the rule measures from SCL. In "SCL
    // low 2us across an SDA change" SCL rises at 1010 and fell at 990, which gives 20 states or 2
    // us, too short for standard mode.
    uint64_t lastScl;
    // The same for SDA. The one row that sets it has an SCL edge at 1020 in between, so the 3 us
    // of SDA high must be counted from 1000 to 1030.
    uint64_t lastSda;
    int maxSpeed;
    // In this table a rising edge within its limits gives 0 and a falling one gives 1. The values
    // 3 to 8 mark a broken rule or an edge that does not fit the state.
    int icon;
};

// Most rules have a pair of rows around the limit. With a standard bus free time of 4.7 us, or 47
// states, a START 10 states after the STOP is marked and one 50 states after it is not. Rows whose
// current time lies before the reference, such as 1000 against 1010, check that a negative
// distance is reported and does not turn into a huge unsigned one.
const TimingCase kCases[] = {
    // idle
    {"START 1us after STOP, standard", 0, 0, 0, SdaFall, {1, 0, 0, 1010}, {1, 0, 1, 1000}, 0, 0, kStd, 8},
    {"START 1us after STOP, fast", 0, 0, 0, SdaFall, {1, 0, 0, 1010}, {1, 0, 1, 1000}, 0, 0, kFast, 3},
    {"MaxSpeed 101 is fast", 0, 0, 0, SdaFall, {1, 0, 0, 1010}, {1, 0, 1, 1000}, 0, 0, 101, 3},
    {"START after the bus free time", 0, 0, 0, SdaFall, {1, 0, 0, 1050}, {1, 0, 1, 1000}, 0, 0, kStd, 1},
    {"SDA low pulse 3us, standard", 0, 0, 0, SdaRise, {1, 0, 1, 1030}, {1, 0, 0, 1000}, 0, 0, kStd, 5},
    {"SDA low pulse 5us, standard", 0, 0, 0, SdaRise, {1, 0, 1, 1050}, {1, 0, 0, 1000}, 0, 0, kStd, 0},
    {"SDA low pulse 1us, fast", 0, 0, 0, SdaRise, {1, 0, 1, 1010}, {1, 0, 0, 1000}, 0, 0, kFast, 0},
    {"SDA low pulse 0.5us, fast", 0, 0, 0, SdaRise, {1, 0, 1, 1005}, {1, 0, 0, 1000}, 0, 0, kFast, 5},
    {"SDA rise before the SCL edge", 0, 0, 0, SdaRise, {1, 0, 1, 1000}, {1, 1010, 0, 0}, 0, 0, kStd, 7},
    {"SDA rise with the SCL edge: hold 0", 0, 0, 0, SdaRise, {1, 0, 1, 1010}, {1, 1010, 0, 0}, 0, 0, kStd, 0},
    {"SCL fall soon after SCL", 0, 0, 0, SclFall, {0, 1010, 0, 0}, {1, 1000, 0, 0}, 0, 0, kStd, 3},
    {"SCL fall, no SDA change before", 0, 0, 0, SclFall, {0, 1100, 0, 0}, {1, 1000, 0, 0}, 0, 0, kStd, 1},
    {"START hold 3us, standard", 0, 0, 0, SclFall, {0, 1030, 0, 0}, {1, 0, 0, 1000}, 0, 0, kStd, 4},
    {"START hold 6us, standard", 0, 0, 0, SclFall, {0, 1060, 0, 0}, {1, 0, 0, 1000}, 0, 0, kStd, 1},
    {"START hold 3us, fast", 0, 0, 0, SclFall, {0, 1030, 0, 0}, {1, 0, 0, 1000}, 0, 0, kFast, 1},
    {"SCL rise in idle", 0, 0, 0, SclRise, {1, 1100, 1, 0}, {0, 1000, 1, 0}, 0, 0, kStd, 6},
    // address byte
    {"SCL high 3us, standard", 1, 3, 0, SclFall, {0, 1030, 1, 0}, {1, 1000, 1, 0}, 0, 0, kStd, 8},
    {"SCL high 3us, fast", 1, 3, 0, SclFall, {0, 1030, 1, 0}, {1, 1000, 1, 0}, 0, 0, kFast, 1},
    {"SCL high 5us", 1, 3, 0, SclFall, {0, 1050, 1, 0}, {1, 1000, 1, 0}, 0, 0, kStd, 1},
    {"SCL fall 3us after SDA low, bit 8", 1, 8, 0, SclFall, {0, 1030, 0, 0}, {1, 0, 0, 1000}, 0, 0, kStd, 4},
    {"SCL fall 5us after SDA low, bit 8", 1, 8, 0, SclFall, {0, 1050, 0, 0}, {1, 0, 0, 1000}, 0, 0, kStd, 1},
    {"acknowledge clock high 3us", 1, 9, 1, SclFall, {0, 1030, 1, 0}, {1, 0, 1, 1010}, 1000, 0, kStd, 8},
    {"acknowledge clock high 5us", 1, 9, 1, SclFall, {0, 1050, 1, 0}, {1, 0, 1, 1010}, 1000, 0, kStd, 1},
    {"unexpected SCL fall", 1, 3, 0, SclFall, {0, 1050, 1, 0}, {1, 0, 1, 1010}, 1000, 0, kStd, 6},
    {"SCL low 3us", 1, 3, 0, SclRise, {1, 1030, 1, 0}, {0, 1000, 1, 0}, 0, 0, kStd, 5},
    {"SCL low 5us", 1, 3, 0, SclRise, {1, 1050, 1, 0}, {0, 1000, 1, 0}, 0, 0, kStd, 0},
    {"data set-up 0.1us", 1, 3, 0, SclRise, {1, 1001, 1, 0}, {0, 0, 1, 1000}, 900, 0, kStd, 7},
    {"data set-up 0.2us, fast uses the standard limit", 1, 3, 0, SclRise, {1, 1002, 1, 0}, {0, 0, 1, 1000}, 900,
     0, kFast, 7},
    {"data set-up 1us, fast", 1, 3, 0, SclRise, {1, 1010, 1, 0}, {0, 0, 1, 1000}, 990, 0, kFast, 0},
    {"SCL low 2us across an SDA change", 1, 3, 0, SclRise, {1, 1010, 1, 0}, {0, 0, 1, 1000}, 990, 0, kStd, 5},
    {"SCL low 6us across an SDA change", 1, 3, 0, SclRise, {1, 1010, 1, 0}, {0, 0, 1, 1000}, 950, 0, kStd, 0},
    {"SDA rise without an SCL edge before", 1, 3, 0, SdaRise, {1, 0, 1, 1050}, {1, 0, 0, 1000}, 0, 0, kStd, 6},
    {"SDA rise before SCL fell", 1, 3, 0, SdaRise, {0, 0, 1, 1000}, {0, 1010, 0, 0}, 0, 0, kStd, 7},
    {"SDA rise with SCL low, hold 0", 1, 3, 0, SdaRise, {0, 0, 1, 1010}, {0, 1010, 0, 0}, 0, 0, kStd, 0},
    {"STOP set-up 3us", 1, 3, 0, SdaRise, {1, 0, 1, 1030}, {1, 1000, 0, 0}, 0, 0, kStd, 7},
    {"STOP set-up 5us", 1, 3, 0, SdaRise, {1, 0, 1, 1050}, {1, 1000, 0, 0}, 0, 0, kStd, 0},
    {"SDA fall without an SCL edge before", 1, 3, 0, SdaFall, {1, 0, 0, 1050}, {1, 0, 1, 1000}, 0, 0, kStd, 6},
    {"SDA fall with SCL high", 1, 3, 0, SdaFall, {1, 0, 0, 1050}, {1, 1000, 1, 0}, 0, 0, kStd, 1},
    {"SDA fall 0.1us after SCL fell", 1, 3, 0, SdaFall, {0, 0, 0, 1001}, {0, 1000, 1, 0}, 0, 0, kStd, 4},
    {"SDA fall 1us after SCL fell", 1, 3, 0, SdaFall, {0, 0, 0, 1010}, {0, 1000, 1, 0}, 0, 0, kStd, 1},
    // command and data bytes
    {"SCL fall, command byte", 3, 3, 0, SclFall, {0, 1001, 1, 0}, {1, 1000, 1, 0}, 0, 0, kStd, 1},
    {"SCL fall, data byte", 4, 3, 0, SclFall, {0, 1001, 1, 0}, {1, 1000, 1, 0}, 0, 0, kStd, 1},
    {"SCL rise at bit 0 after SCL", 3, 0, 0, SclRise, {1, 1001, 1, 0}, {0, 1000, 1, 0}, 0, 0, kStd, 0},
    {"SCL rise before the SCL reference", 4, 3, 0, SclRise, {1, 1000, 1, 0}, {0, 1001, 1, 0}, 0, 0, kStd, 4},
    {"SCL rise before the last SCL edge", 4, 3, 0, SclRise, {1, 1000, 1, 0}, {0, 0, 1, 990}, 1001, 0, kStd, 4},
    {"SCL rise after the last SCL edge", 4, 3, 0, SclRise, {1, 1000, 1, 0}, {0, 0, 1, 990}, 950, 0, kStd, 0},
    {"SDA high 3us", 3, 3, 0, SdaFall, {1, 0, 0, 1030}, {1, 0, 1, 1000}, 0, 0, kStd, 8},
    {"SDA high 5us", 3, 3, 0, SdaFall, {1, 0, 0, 1050}, {1, 0, 1, 1000}, 0, 0, kStd, 1},
    {"SDA high 3us since the last SDA edge", 4, 3, 0, SdaFall, {0, 0, 0, 1030}, {0, 1020, 1, 0}, 0, 1000, kStd,
     8},
    {"SDA rise 3us after SCL", 4, 3, 0, SdaRise, {1, 0, 1, 1030}, {1, 1000, 0, 0}, 0, 0, kStd, 7},
    {"SDA rise 5us after SCL", 4, 3, 0, SdaRise, {1, 0, 1, 1050}, {1, 1000, 0, 0}, 0, 0, kStd, 0},
    {"SDA rise 1us after SCL, fast", 4, 3, 0, SdaRise, {1, 0, 1, 1010}, {1, 1000, 0, 0}, 0, 0, kFast, 0},
    // no rule
    {"state 2", 2, 0, 0, SclFall, {0, 1050, 1, 0}, {1, 1000, 1, 0}, 0, 0, kStd, 6},
    {"unknown edge type", 3, 0, 0, 7, {0, 1050, 1, 0}, {1, 1000, 1, 0}, 0, 0, kStd, 6},
};

// Gives each test a fresh simulated module with one device window in its list. The window is
// reached through raw pointers that the fixture does not delete, so they are valid only while
// m_module and the list entry exist.
class TimingCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use m_dlg
        // without checking it for null.
        ASSERT_TRUE(m_module.initialised());
        m_list = m_module.toggleList();
        ASSERT_NE(m_list, nullptr);
        m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", 0x90));
        // AddDevice appends, so the window of the device just added is found at the back of the
        // list.
        m_dlg = m_list->m_devices.back().pDlg;
    }

    ModuleHost m_module;
    CDeviceListDlg* m_list = nullptr;
    CDeviceDlg* m_dlg = nullptr;
};

// The comparisons are exact and need the f suffix: 4.7e-6 as a double differs from the nearest
// float, and EXPECT_EQ would fail. The hold time of 0 is why an SDA edge at the same state as the
// SCL edge passes in the table.
TEST_F(TimingCheckTest, LimitsAreHeldInSinglePrecision)
{
    EXPECT_EQ(m_dlg->m_stdLimits.tBuf, 4.7e-6f);
    EXPECT_EQ(m_dlg->m_stdLimits.tSuDat, 0.25e-6f);
    EXPECT_EQ(m_dlg->m_stdLimits.tHdDat, 0.0f);
    EXPECT_EQ(m_dlg->m_fastLimits.tHdSta, 0.6e-6f);
    EXPECT_EQ(m_dlg->m_fastLimits.tSuSto, 0.6e-6f);
    EXPECT_EQ(m_dlg->m_fastLimits.tLow, 1.3e-6f);
}

TEST_F(TimingCheckTest, IconOfEachRule)
{
    // A state is 12 crystal clocks. The rows are written for this rate; at another crystal the
    // same differences would mean other times and the expected icons would not fit.
    m_module.host().setCrystalHz(120'000'000);  // 10 million states per second
    // One window serves every row, so all the members a row describes are written again each time
    // and nothing carries over from the row before.
    for (const TimingCase& c : kCases) {
        m_dlg->m_nBusState = c.state;
        m_dlg->m_nBitCount = c.bitCount;
        m_dlg->m_bAckActive = c.ackActive;
        m_dlg->m_nLastSclTime = c.lastScl;
        m_dlg->m_nLastSdaTime = c.lastSda;
        m_dlg->m_nMaxSpeed = c.maxSpeed;
        // The current sample comes first, then the previous one. Swapping them would reverse the
        // sign of each measured time.
        EXPECT_EQ(m_dlg->CheckTiming(c.edge, c.c, c.p), c.icon) << c.what;
    }
}

// Repeats the first two rows of the table with real line changes, so it also covers the decoder's
// part: passing the right edge, samples and state to the check.
TEST_F(TimingCheckTest, BusStartSoonAfterStopIsMarked)
{
    struct Case {
        int maxSpeed;
        int icon;
    };
    for (const Case& c : {Case{100, 8}, Case{400, 3}}) {
        m_dlg->m_nMaxSpeed = c.maxSpeed;
        m_dlg->m_bCheckTiming = 1;
        test::I2cMaster master(m_module.host(), {1, 6}, {1, 7});
        // Must be set before the write, whose STOP is followed at once by the START under check.
        master.timing().busFree = 1;
        master.write(0x90, {});
        master.start();
        // m_nLogHead is one past the newest entry, so this is the newest but one. A START changes
        // SDA first and SCL after it, which puts the SDA fall here; the channel check below
        // confirms that the right entry was taken.
        const LogEntry& fall = m_dlg->m_log[static_cast<size_t>(m_dlg->m_nLogHead - 2)];
        EXPECT_EQ(fall.ChannelText(), "SDA");
        EXPECT_EQ(fall.icon, c.icon) << "MaxSpeed " << c.maxSpeed;
        // Leaves the bus idle, since the next pass creates a new master on the same two pins.
        master.stop();
    }
}

TEST_F(TimingCheckTest, TransferWithinTheLimitsHasNoRedIcon)
{
    m_dlg->m_bCheckTiming = 1;
    m_dlg->m_nMaxSpeed = 100;
    test::I2cMaster master(m_module.host(), {1, 6}, {1, 7});
    master.timing().ackRelease = 4;  // after the device's acknowledge: icon 9
    master.wait(10);
    master.write(0x90, {0x00});
    master.read(0x90, 2);
    // Reads the log from slot 0 up to the head, so each edge of both transfers is judged, not just
    // the last ones.
    for (int slot = 0; slot < m_dlg->m_nLogHead; ++slot) {
        const LogEntry& e = m_dlg->m_log[static_cast<size_t>(slot)];
        // 0 and 1 are the rising and falling edges within their limits. Any of the marks 3 to 8
        // from the table fails here.
        EXPECT_TRUE(e.icon == 0 || e.icon == 1 || e.icon == 9)
            << "slot " << slot << " " << e.ChannelText() << " " << e.Text() << " icon " << e.icon;
    }
}

}  // namespace
