// The PCF8591 converter through the real decoder and the test bus master:
// control bytes, conversions one read late, auto-increment per input mode,
// refused channels, the D/A output, and the analog inputs kept in step
// between the edits and the float registers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Format.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DevicePCF8591.h"
#include "support/ChipTest.h"
#include "support/Golden.h"
#include "support/MessageBoxRecorder.h"

namespace {

using namespace pcf8591;
constexpr uint8_t kAddress = 0x90;

class PCF8591Test : public test::ChipTest<CDevicePCF8591> {
protected:
    void SetUp() override
    {
        ChipTest::SetUp();
        if (HasFatalFailure())
            return;
        Open("PCF8591", kAddress);
    }

    // Sets a float register as the user does.
    void Set(const char* format, float value) { SetFloatRegister(Name(format), value); }
    float Get(const char* format) { return FloatRegister(Name(format)); }
};

TEST(PCF8591ConversionByte, IntegerPartLowEightBits)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, uint8_t> cases[] = {
        {0.0f, 0x00},    {128.9f, 0x80},   {255.99f, 0xFF}, {256.0f, 0x00},
        {-1.0f, 0xFF},   {-25.6f, 0xE7},   {300.7f, 0x2C},  {-300.5f, 0xD4},
        // Beyond the 32-bit range and no numbers: no undefined conversion.
        {1e30f, 0x00},   {-1e30f, 0x00},   {inf, 0x00},     {-inf, 0x00},
        {std::numeric_limits<float>::quiet_NaN(), 0x00},
    };
    for (const auto& [conversion, byte] : cases)
        EXPECT_EQ(ConversionByte(conversion), byte) << conversion;
}

TEST_F(PCF8591Test, PowerOnStateAndLayout)
{
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), "8-bit A/D & D/A");
    EXPECT_EQ(m_dlg->m_bCmdAck, 0);
    EXPECT_FLOAT_EQ(Get("PCF8591_VREF_%d"), 5.0f);
    for (const char* name : {"PCF8591_AIN0_%d", "PCF8591_AIN1_%d", "PCF8591_AIN2_%d", "PCF8591_AIN3_%d",
                             "PCF8591_VAGND_%d", "PCF8591_VDA_%d"})
        EXPECT_EQ(Get(name), 0.0f) << name;
    EXPECT_EQ(m_chip->CreateView(), "8-bit A/D & D/A");
    EXPECT_TRUE(test::MatchesGolden(test::LayoutDump(*m_dlg, 4000), "pcf8591-layout.txt"));
}

TEST_F(PCF8591Test, EachReadSendsTheConversionOfThePreviousOne)
{
    Set("PCF8591_AIN0_%d", 2.5f);
    Write({0x00});
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{0x00, 0x80}));
    // The conversion made at the last read of a transfer opens the next one.
    Set("PCF8591_AIN0_%d", 1.0f);
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{0x80, 0x33}));
}

TEST_F(PCF8591Test, ConversionsSaturate)
{
    struct Case {
        uint8_t control;
        float ain0, ain1, ain2, ain3, vref, vagnd;
        uint8_t sent;
    };
    const Case cases[] = {
        {0x00, 5.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0xFF},   // full scale: 256 steps
        {0x00, 4.99f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0xFF},  // 255.49
        {0x00, 7.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0xFF},   // above VREF
        {0x00, 0.5f, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, 0x00},   // below VAGND
        {0x03, 0.0f, 0.0f, 0.0f, 1.25f, 5.0f, 0.0f, 0x40},  // single-ended AIN3
        {0x10, 0.0f, 0.0f, 0.0f, 0.5f, 5.0f, 0.0f, 0xE7},   // AIN0 - AIN3 = -0.5 V: -25.6
        {0x11, 0.0f, 5.0f, 0.0f, 0.5f, 5.0f, 0.0f, 0x7F},   // AIN1 - AIN3 = +4.5 V: 230.4
        {0x12, 0.0f, 0.0f, 0.0f, 4.5f, 5.0f, 0.0f, 0x80},   // AIN2 - AIN3 = -4.5 V
        {0x12, 0.0f, 0.0f, 2.0f, 1.5f, 5.0f, 0.0f, 0x19},   // AIN2 - AIN3 = 0.5 V: 25.6
        {0x22, 0.0f, 0.0f, 4.75f, 0.25f, 5.0f, 0.0f, 0x7F}, // differential AIN2 - AIN3
        {0x22, 0.0f, 0.0f, 1.0f, 1.5f, 5.0f, 0.0f, 0xE7},
        {0x20, 4.8f, 0.0f, 0.0f, 2.0f, 5.0f, 0.0f, 0xF5},   // single-ended AIN0: AIN3 does not count
        {0x30, 1.0f, 1.5f, 0.0f, 0.0f, 5.0f, 0.0f, 0xE7},   // AIN0 - AIN1
        {0x31, 0.0f, 0.0f, 3.0f, 0.5f, 5.0f, 0.0f, 0x7F},   // AIN2 - AIN3 = 2.5 V: 128
        {0x31, 0.0f, 0.0f, 1.5f, 1.0f, 5.0f, 0.0f, 0x19},   // AIN2 - AIN3 = 0.5 V
        {0x00, 3.0f, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, 0x80},   // against VAGND: 2 V of a 4 V span
        {0x00, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 0x00},   // no span: no number
        {0x10, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 0x00},
    };
    for (const Case& c : cases) {
        Set("PCF8591_VREF_%d", c.vref);
        Set("PCF8591_VAGND_%d", c.vagnd);
        Set("PCF8591_AIN0_%d", c.ain0);
        Set("PCF8591_AIN1_%d", c.ain1);
        Set("PCF8591_AIN2_%d", c.ain2);
        Set("PCF8591_AIN3_%d", c.ain3);
        Write({c.control});
        EXPECT_EQ(Read(2).back(), c.sent) << Format("0x%02X", c.control) << " " << c.ain0 << " " << c.ain2;
    }
}

TEST_F(PCF8591Test, AutoIncrementStepsThroughTheChannelsOfTheMode)
{
    // Channels tell themselves apart: AIN0 - AIN1 = 12, AIN0 = 25, AIN1 = 12,
    // AIN2 = 51, AIN3 = 0 (steps of 5 V / 256).
    Set("PCF8591_AIN0_%d", 0.5f);
    Set("PCF8591_AIN1_%d", 0.25f);
    Set("PCF8591_AIN2_%d", 1.0f);
    const std::pair<uint8_t, std::vector<uint8_t>> cases[] = {
        {0x04, {25, 12, 51, 0, 25}},
        {0x14, {25, 12, 51, 25}},
        {0x24, {25, 12, 51, 25}},
        {0x34, {12, 51, 12}},
    };
    for (const auto& [control, conversions] : cases) {
        Write({control});
        EXPECT_EQ(Text(kAutoIncLabel), "AutoInc: ON");
        std::vector<uint8_t> bytes = Read(int(conversions.size()) + 1);
        bytes.erase(bytes.begin());
        EXPECT_EQ(bytes, conversions) << Format("0x%02X", control);
    }
    Write({0x00});
    EXPECT_EQ(Text(kAutoIncLabel), "AutoInc: OFF");
}

TEST_F(PCF8591Test, RefusedChannelsAreReportedAndCorrected)
{
    Set("PCF8591_AIN0_%d", 0.5f);
    Set("PCF8591_AIN1_%d", 0.25f);
    Set("PCF8591_AIN2_%d", 1.0f);
    struct Case {
        uint8_t control;
        const char* message;
        uint8_t converted;
        const char* labels[4];
    };
    const Case cases[] = {
        {0x32, "Channel 2 & 3 are in this mode not allowed.", 12, {"Ch 0:+", "Ch 1:-", "Ch 2:+", "Ch 3:-"}},
        {0x13, "Channel 3 is in this mode not allowed.", 12, {"Ch 0:+", "Ch 1:+", "Ch 2:+", "Ch 3:-"}},
        {0x23, "Channel 3 is in this mode not allowed.", 12, {"Ch 0:", "Ch 1:", "Ch 2:+", "Ch 3:-"}},
    };
    for (const Case& c : cases) {
        test::MessageBoxRecorder boxes;
        m_master.start();
        EXPECT_TRUE(m_master.writeByte(kAddress));
        EXPECT_TRUE(m_master.writeByte(c.control));
        EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), Format("Cmd : 0x%02X", c.control));
        m_master.stop();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Text(kChannelLabel), "Convertion: !! Wrong channel !!");
        EXPECT_EQ(Text(kControlLabel), Format("Control Byte: 0x%02X", c.control));
        const unsigned int labels[] = {kCh0Label, kCh1Label, kCh2Label, kCh3Label};
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(Text(labels[n]), c.labels[n]);
        EXPECT_EQ(Read(2).back(), c.converted) << Format("0x%02X", c.control);
    }
    test::MessageBoxRecorder boxes;
    Write({0x31});
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Text(kChannelLabel), "Convertion: Channel 1");
}

TEST_F(PCF8591Test, AnalogOutputFollowsDacBytesAndReferences)
{
    Set("PCF8591_VAGND_%d", 1.0f);
    Write({0x40, 0x80});
    EXPECT_EQ(Text(kOutputLabel), "D/A: 2.00V (0x80)");
    EXPECT_FLOAT_EQ(Get("PCF8591_VDA_%d"), 2.0f);

    // Typing a reference updates the output at once.
    Type(kVrefEdit, "9");
    EXPECT_FLOAT_EQ(m_chip->m_fVref, 9.0f);
    EXPECT_EQ(Text(kOutputLabel), "D/A: 4.00V (0x80)");
    EXPECT_FLOAT_EQ(Get("PCF8591_VDA_%d"), 4.0f);
    EXPECT_FLOAT_EQ(Get("PCF8591_VREF_%d"), 9.0f);

    // No reference: the output is reported and its register left alone.
    Set("PCF8591_VREF_%d", 0.0f);
    EXPECT_EQ(Text(kOutputLabel), "D/A: !! VREF <= 0V !!");
    Write({0x40});
    EXPECT_EQ(Text(kOutputLabel), "D/A: m_VREF <= 0V");
    Write({0x40, 0x20});
    EXPECT_EQ(Text(kOutputLabel), "D/A: !! VREF <= 0V !!");
    EXPECT_FLOAT_EQ(Get("PCF8591_VDA_%d"), 4.0f);
}

TEST_F(PCF8591Test, DisabledOutputStoresDacBytes)
{
    Write({0x00, 0x80});
    EXPECT_EQ(Text(kOutputLabel), "A/D: -.--V (disabled)");
    EXPECT_EQ(m_chip->m_byDac, 0x80);
    EXPECT_EQ(Get("PCF8591_VDA_%d"), 0.0f);
    Write({0x40});
    EXPECT_EQ(Text(kOutputLabel), "D/A: 2.50V (0x80)");
}

TEST_F(PCF8591Test, RegistersAndEditsStayInStep)
{
    Set("PCF8591_AIN0_%d", 1.234f);
    EXPECT_EQ(m_dlg->GetEditText(kAin0Edit), " 1.23");
    EXPECT_FLOAT_EQ(Get("PCF8591_AIN0_%d"), 1.23f);
    EXPECT_FLOAT_EQ(m_chip->m_fAin[0], 1.23f);

    Type(kAin2Edit, "42");
    EXPECT_EQ(m_dlg->GetEditText(kAin2Edit), "42.__");
    EXPECT_FLOAT_EQ(m_chip->m_fAin[2], 42.0f);
    EXPECT_FLOAT_EQ(Get("PCF8591_AIN2_%d"), 42.0f);

    // A register value that is no number ends the exchange like any other.
    Set("PCF8591_AIN1_%d", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m_chip->OnEditValue(kAin1Edit, "junk"), "OK");
    EXPECT_EQ(m_chip->OnEditValue(4999, " 1.00"), "wrong Editelement");
}

}  // namespace
