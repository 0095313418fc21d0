// The DS1621 digital thermometer through the real decoder and the test bus
// master: its command table, register reads, configuration writes, the
// conversion at STOP and the typed input temperature.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Format.h"
#include "bus/DeviceControls.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DeviceDS1621.h"
#include "support/ChipTest.h"
#include "support/Golden.h"
#include "support/Picture.h"

namespace {

// The address byte with the read/write bit clear. In 0x9E, binary 1001 1110, the three address
// pins of the chip are all high.
constexpr uint8_t kAddress = 0x9E;
namespace D = ::ds1621;

class DS1621Test : public test::ChipTest<CDeviceDS1621> {
protected:
    void SetUp() override
    {
        ChipTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this check
        // Open would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        Open("DS1621", kAddress);
    }

    // A command byte alone, then STOP (a transfer that reached the data phase).
    void Command(uint8_t command)
    {
        // One acknowledge for the address and one for the command. The STOP matters as much as the
        // byte, because the model forms its temperature register there.
        EXPECT_EQ(m_master.write(kAddress, {command}), (std::vector<bool>{true, true})) << int(command);
    }
    // The typed input, as the edit reports it.
    void Input(const std::string& text) { m_dlg->SetEditText(D::kInputEdit, text); }
};

TEST_F(DS1621Test, PowerOnStateAndControls)
{
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), "Dig. Thermometer");
    struct Label {
        unsigned int id;
        const char* text;
    };
    // The high byte of a set point is whole degrees: 0x70 is 112 and 0x0A is 10.
    const Label labels[] = {
        {D::kThLabel, "TH: 0x7000 (112.0°C)"},
        {D::kTlLabel, "TL: 0x0A00 (10.0°C)"},
        {D::kConfigLabel, "AC: 0x88"},
        {D::kCounterLabel, "Read Counter : 0x00"},
        {D::kSlopeLabel, "Slope Counter: 0x64"},
        {D::kConversionLabel, "Conversion: Stop"},
        {D::kConvTempLabel, "Conv. temp: 0xFFFF (255.0°C)"},
    };
    for (const Label& label : labels)
        EXPECT_EQ(Text(label.id), label.text);
    EXPECT_TRUE(test::MatchesGolden(test::LayoutDump(*m_dlg, 4000), "ds1621-layout.txt"));
    EXPECT_EQ(Text(D::kUnitLabel), "°C");
    EXPECT_EQ(Text(D::kInputGroup), "Input temperature");
    CDeviceMaskEdit* edit = m_dlg->m_maskEdits.at(0);
    // Six places with one decimal, which is why the texts typed in these tests are padded with
    // blanks on the left.
    EXPECT_EQ(edit->getMask(), "####.0");
    EXPECT_EQ(edit->getLiteral(), "____._");
    EXPECT_EQ(m_dlg->GetEditText(D::kInputEdit), "  25.0");

    EXPECT_EQ(m_chip->m_fInput, 25.0f);
    EXPECT_EQ(m_chip->m_bConverting, 0);
    EXPECT_EQ(m_dlg->m_bCmdAck, 0);
    EXPECT_EQ(m_chip->m_tip.m_tips.size(), 0u);
    test::SavePicture(*m_dlg, "ds1621-window.png");
    EXPECT_EQ(m_chip->CreateView(), "Dig. Thermometer");
    // The chip's eight labels are the seven checked above and the unit label. The count would grow
    // if CreateView built its controls again.
    EXPECT_EQ(m_dlg->m_labels.size(), 3u + 8u) << "a second CreateView builds nothing";
}

TEST_F(DS1621Test, FirstTemperatureReadIsThePowerOnValue)
{
    // The register still holds 0xFFFF, as no STOP has formed a temperature yet. Of the low byte
    // only bit 7 is sent, so 0xFF appears as 0x80, and a third read starts again with the high
    // byte.
    EXPECT_EQ(ReadAfter(0xAA, 3), (std::vector<uint8_t>{0xFF, 0x80, 0xFF}));
}

TEST_F(DS1621Test, RegisterReadsByCommand)
{
    struct Case {
        uint8_t command;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // The order matters. The counter row expects 0x4B because earlier rows have already ended with
    // a STOP, and 0xEE comes late because it starts a conversion. Two-byte registers repeat from
    // the high byte, one-byte registers repeat themselves, and commands without a register read as
    // 0x00.
    const Case cases[] = {
        {0xA1, {0x70, 0x00, 0x70}, "Cmd : 0xA1 (Access TH)"},
        {0xA2, {0x0A, 0x00, 0x0A}, "Cmd : 0xA2 (Access TL)"},
        {0xAC, {0x88, 0x88}, "Cmd : 0xAC (Access CFG)"},
        // The STOPs before converted the latched 25.0 °C: 25 - 0.25 + (100 - 75) / 100.
        {0xA8, {0x4B, 0x4B}, "Cmd : 0xA8 (Read Counter)"},
        {0xA9, {0x64, 0x64}, "Cmd : 0xA9 (Read Slope)"},
        {0xEE, {0x00}, "Cmd : 0xEE (Start Conv T)"},
        {0x22, {0x00}, "Cmd : 0x22 (Stop Conv T)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAfter(c.command, int(c.bytes.size())), c.bytes) << c.text;
        EXPECT_EQ(m_chip->m_byCommand, c.command);
        EXPECT_EQ(m_statusAfterFirst, c.text);
    }
}

TEST_F(DS1621Test, StartConvertLatchesTheInputAndTheStopFormsTheRegister)
{
    struct Case {
        const char* input;
        // The signed value, half degrees times 128. 25.7 is 51.4 halves, rounded to 51, and 51 *
        // 128 is 6528 or 0x1980. -10.7 is -21.4 halves, rounded to -21, which gives -2688 and is
        // shown as 0xF580. The ends are 255 halves (0x7F80) and -256 halves (-32768).
        int reg;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // Two's complement in half degrees, the nearest half of the input.
    const Case cases[] = {
        {"  25.5", 0x1980, {0x19, 0x80, 0x19}, "Conv. temp: 0x1980 (25.5°C)"},
        {"  25.7", 0x1980, {0x19, 0x80, 0x19}, "Conv. temp: 0x1980 (25.5°C)"},
        {"  25.8", 0x1A00, {0x1A, 0x00, 0x1A}, "Conv. temp: 0x1A00 (26.0°C)"},
        {"  -0.5", -128, {0xFF, 0x80, 0xFF}, "Conv. temp: 0xFF80 (-0.5°C)"},
        {" -25.5", -6528, {0xE6, 0x80, 0xE6}, "Conv. temp: 0xE680 (-25.5°C)"},
        {" -10.7", -2688, {0xF5, 0x80, 0xF5}, "Conv. temp: 0xF580 (-10.5°C)"},
        {"   0.0", 0x0000, {0x00, 0x00, 0x00}, "Conv. temp: 0x0000 (0.0°C)"},
        {" 125.0", 0x7D00, {0x7D, 0x00, 0x7D}, "Conv. temp: 0x7D00 (125.0°C)"},
        {" -55.5", -14208, {0xC8, 0x80, 0xC8}, "Conv. temp: 0xC880 (-55.5°C)"},
        // Beyond the register's range the reading saturates.
        {" 200.0", 0x7F80, {0x7F, 0x80, 0x7F}, "Conv. temp: 0x7F80 (127.5°C)"},
        {"9999.0", 0x7F80, {0x7F, 0x80, 0x7F}, "Conv. temp: 0x7F80 (127.5°C)"},
        {"1e30", 0x7F80, {0x7F, 0x80, 0x7F}, "Conv. temp: 0x7F80 (127.5°C)"},
        {"-1e30", -32768, {0x80, 0x00, 0x80}, "Conv. temp: 0x8000 (-128.0°C)"},
    };
    for (const Case& c : cases) {
        // The input must be set first: 0xEE latches it, and the STOP of the same transfer forms
        // the register from the latch.
        Input(c.input);
        Command(0xEE);
        EXPECT_EQ(m_chip->m_nTemperature, c.reg) << c.input;
        EXPECT_EQ(Text(D::kConvTempLabel), c.line);
        EXPECT_EQ(ReadAfter(0xAA, 3), c.bytes) << c.input;
        // Still running after the read, because continuous mode ends only with 0x22.
        EXPECT_EQ(Text(D::kConversionLabel), "Conversion: Start");
    }
}

TEST_F(DS1621Test, LatchedValueBeforeTheFirstStartConvertIsTwentyFive)
{
    Input("  30.0");
    // Its STOP forms the register from the latch, which still holds 25.0 since no 0xEE has taken
    // the 30.0. The read then gives 0x1900 and not 0x1E00. Without this transfer the read would
    // return the power-on value.
    Command(0xAA);
    EXPECT_EQ(ReadAfter(0xAA, 2), (std::vector<uint8_t>{0x19, 0x00}));
}

TEST_F(DS1621Test, ContinuousModeConvertsTheRefreshedInputAtEveryStop)
{
    Input("  25.0");
    Command(0xEE);
    ASSERT_EQ(m_chip->m_nTemperature, 0x1900);
    Input("  30.5");
    // Taken before the transfer, so it is a lower bound for the STOP; the count after the transfer
    // is the upper bound. The due time must lie 40000 states, 40 ms at a million states a second,
    // after some moment between the two.
    const uint64_t stop = host().states();
    Command(0xAA);
    EXPECT_EQ(m_chip->m_nTemperature, 0x1E80) << "the refreshed latch";
    EXPECT_EQ(m_chip->m_fLatched, 30.5f);
    // The 40 ms timer was armed at the STOP and only stops itself.
    const std::optional<uint64_t> due = host().timers().dueTime(g_timerDS1621Conv);
    ASSERT_TRUE(due.has_value());
    EXPECT_GT(*due, stop + 40000 - 1);
    EXPECT_LE(*due, host().states() + 40000);
    // Runs exactly to the due time. The register keeps its value, which shows that the conversion
    // happened at the STOP and not when the timer fired.
    host().advanceStates(*due - host().states());
    EXPECT_FALSE(host().timers().armed(g_timerDS1621Conv));
    EXPECT_EQ(m_chip->m_nTemperature, 0x1E80);

    // Stopped: the register is formed again from the value latched last.
    Command(0x22);
    EXPECT_EQ(Text(D::kConversionLabel), "Conversion: Stop");
    Input("  40.0");
    Command(0xAA);
    // 30.5 degrees, the last latched value; the 40.0 typed after the stop command is not taken.
    EXPECT_EQ(m_chip->m_nTemperature, 0x1E80);
    EXPECT_FALSE(host().timers().armed(g_timerDS1621Conv));
}

TEST_F(DS1621Test, OneShotModeConvertsOncePerStartConvert)
{
    // Bit 0 of the configuration selects one-shot mode: 0x88 becomes 0x89.
    EXPECT_EQ(m_master.write(kAddress, {0xAC, 0x01}), (std::vector<bool>{true, true, true}));
    ASSERT_EQ(m_chip->m_byConfig, 0x89);
    Input("  25.0");
    Command(0xEE);
    EXPECT_EQ(m_chip->m_nTemperature, 0x1900);
    Input("  30.0");
    Command(0xAA);
    // In continuous mode this STOP would have taken the 30.0. Here the value waits for the next
    // 0xEE, which gives 0x1E00.
    EXPECT_EQ(m_chip->m_nTemperature, 0x1900);
    EXPECT_FALSE(host().timers().armed(g_timerDS1621Conv));
    Command(0xEE);
    EXPECT_EQ(m_chip->m_nTemperature, 0x1E00);
}

TEST_F(DS1621Test, ConfigurationWrites)
{
    struct Case {
        uint8_t byte;
        uint8_t config;
    };
    // Bits 0 and 1 are replaced; the others only gain ones.
    const Case cases[] = {{0x01, 0x89}, {0x00, 0x88}, {0x02, 0x8A}, {0x74, 0xFC}, {0x01, 0xFD}};
    // Each row builds on the configuration left by the one before. 0x74 on 0x8A clears bit 1 and
    // adds its own ones, giving 0xFC; 0x01 then gives 0xFD, since the upper bits cannot be cleared
    // by a write.
    for (const Case& c : cases) {
        EXPECT_EQ(m_master.write(kAddress, {0xAC, c.byte}), (std::vector<bool>{true, true, true})) << int(c.byte);
        EXPECT_EQ(m_chip->m_byConfig, c.config) << int(c.byte);
        // After a write the label has lower-case digits and no trailing blanks, unlike the text
        // written when the flags are recomputed.
        EXPECT_EQ(Text(D::kConfigLabel), Format("AC: 0x%02x", c.config));
    }
    EXPECT_EQ(ReadAfter(0xAC, 1), (std::vector<uint8_t>{0xFD}));
    // THF and TLF follow the next input change.
    Input("  25.0");
    // 25.0 lies between TL 10 and TH 112, so bits 6 and 5 are cleared: 0xFD becomes 0x9D.
    EXPECT_EQ(m_chip->m_byConfig, 0x9D);
    // Every data byte after 0xAC is a configuration byte.
    EXPECT_EQ(m_master.write(kAddress, {0xAC, 0x00, 0x01}), (std::vector<bool>(4, true)));
    // The first byte makes it 0x9C and the second sets bit 0 again.
    EXPECT_EQ(m_chip->m_byConfig, 0x9D);
}

TEST_F(DS1621Test, ConfigurationWriteMarksTheLogListsTopRow)
{
    m_dlg->showWindow(kit::SwShowNormal);
    m_dlg->OnAdvance();
    Command(0xAC);
    m_dlg->RefreshLog();
    ASSERT_GT(m_dlg->m_logList.getItemCount(), 0);
    // The mark must be absent beforehand, or the check after the write would prove nothing.
    const std::string before = m_dlg->m_logList.getItemText(0, 3);
    ASSERT_NE(before, "-> Acknowlege SET");
    // Sent byte by byte so that the list can be read before the STOP; the mark has to appear with
    // the data byte itself.
    m_master.start();
    ASSERT_TRUE(m_master.writeByte(kAddress));
    ASSERT_TRUE(m_master.writeByte(0xAC));
    ASSERT_TRUE(m_master.writeByte(0x01));
    EXPECT_EQ(m_dlg->m_logList.getItemText(0, 3), "-> Acknowlege SET");
    m_master.stop();
}

TEST_F(DS1621Test, HighResolutionReadingGivesTheInputTemperature)
{
    // Starts continuous conversion, which the loop relies on to pick up each new input.
    Command(0xEE);
    for (const char* input : {"  25.0", "  25.2", "  25.3", "  25.7", "  25.8", "  25.9", "   0.1", "  -0.5",
                              " -10.7", " -25.3", " -54.9", " 124.9"}) {
        Input(input);
        // Each STOP of the continuous conversion takes the input.
        Command(0xAA);
        const std::vector<uint8_t> temp = ReadAfter(0xAA, 2);
        const int countRemain = ReadAfter(0xA8, 1).at(0);
        const int countPerC = ReadAfter(0xA9, 1).at(0);
        // Stops the test before the division below.
        ASSERT_NE(countPerC, 0);
        // The high byte is signed and rounds towards minus infinity. For -10.7 the register holds
        // -10.5, 0xF580, and the byte 0xF5 is read as -11.
        const double tempRead = int8_t(temp.at(0));
        // With 45 counts remaining of 100, -11 - 0.25 + 0.55 gives back -10.7. The counters
        // therefore carry the part of the input that the half-degree register loses.
        const double t = tempRead - 0.25 + double(countPerC - countRemain) / countPerC;
        // Half a count, 0.005 degrees at 100 counts per degree, is the most that rounding to a
        // whole count can cost.
        EXPECT_NEAR(t, std::atof(input), 0.5 / countPerC) << input;
        EXPECT_EQ(Text(D::kCounterLabel), Format("Read Counter : 0x%02X", countRemain));
        EXPECT_EQ(Text(D::kSlopeLabel), Format("Slope Counter: 0x%02X", countPerC));
    }
}

TEST_F(DS1621Test, SetPointWritesAreStoredShownAndCompared)
{
    struct Case {
        std::vector<uint8_t> bytes;
        unsigned int label;
        const char* text;
        std::vector<uint8_t> read;
    };
    const Case cases[] = {
        {{0xA1, 0x1E, 0x80}, D::kThLabel, "TH: 0x1E80 (30.5°C)", {0x1E, 0x80}},
        {{0xA1, 0x20}, D::kThLabel, "TH: 0x2080 (32.5°C)", {0x20, 0x80}},  // the high byte alone keeps the half
        {{0xA2, 0xF6, 0x00}, D::kTlLabel, "TL: 0xF600 (-10.0°C)", {0xF6, 0x00}},
        {{0xA2, 0x14, 0x7F}, D::kTlLabel, "TL: 0x1400 (20.0°C)", {0x14, 0x00}},  // only bit 7 of the low byte
    };
    // The rows run in order on one device: the second writes just the high byte 0x20 and keeps the
    // 0x80 stored by the first, giving 32.5.
    for (const Case& c : cases) {
        // One acknowledge more than there are bytes, for the address.
        EXPECT_EQ(m_master.write(kAddress, c.bytes), std::vector<bool>(c.bytes.size() + 1, true)) << c.text;
        EXPECT_EQ(Text(c.label), c.text);
        EXPECT_EQ(ReadAfter(c.bytes.at(0), 2), c.read) << c.text;
    }
    // THF and TLF compare the input with the written set points, TH 32.5 and TL 20.0.
    struct Flags {
        const char* input;
        uint8_t config;
    };
    // Both comparisons are strict. 33.0 is above 32.5 and sets bit 6, 19.5 is below 20.0 and sets
    // bit 5, and an input equal to a set point sets neither.
    const Flags flags[] = {{"  33.0", 0xC8}, {"  32.5", 0x88}, {"  20.0", 0x88}, {"  19.5", 0xA8}};
    for (const Flags& f : flags) {
        Input(f.input);
        EXPECT_EQ(m_chip->m_byConfig, f.config) << f.input;
    }
    // A set-point write compares the input again at once.
    EXPECT_EQ(m_master.write(kAddress, {0xA2, 0x10, 0x00}), std::vector<bool>(4, true));
    // TL is now 16.0 and the input is still 19.5, so the low flag goes without a new input.
    EXPECT_EQ(m_chip->m_byConfig, 0x88);
    EXPECT_EQ(Text(D::kConfigLabel), "AC: 0x88   ");
}

TEST_F(DS1621Test, DataBytesAfterOtherCommandsAreNotAcknowledged)
{
    for (uint8_t command : {0xAA, 0xEE, 0xA8, 0xA9, 0x22}) {
        // Address and command are acknowledged and the data byte is refused, since none of these
        // commands takes data.
        EXPECT_EQ(m_master.write(kAddress, {command, 0x50}), (std::vector<bool>{true, true, false})) << int(command);
    }
    EXPECT_EQ(m_chip->m_nTH, 0x7000);
    EXPECT_EQ(m_chip->m_nTL, 0x0A00);
    EXPECT_EQ(m_chip->m_byConfig, 0x88);
}

TEST_F(DS1621Test, UnknownCommandIsNotAcknowledged)
{
    // Leaves a valid command in the model, so that the 0 expected below shows it was dropped.
    Command(0xA1);
    for (uint8_t command : {0x55, 0x00, 0xFF}) {
        // Driven by hand because the refused command byte and its status text are checked before
        // the STOP.
        m_master.start();
        ASSERT_TRUE(m_master.writeByte(kAddress));
        EXPECT_FALSE(m_master.writeByte(command));
        EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), Format("Cmd : 0x%02x (Wrong Value)", command));
        EXPECT_EQ(m_chip->m_byCommand, 0);
        m_master.stop();
    }
}

TEST_F(DS1621Test, InputTextsAndTheTemperatureFlags)
{
    struct Case {
        const char* text;
        const char* result;
        float input;
        uint8_t config;
    };
    // The rows share one model, so a refused text must leave the input of the row before. Blanks
    // are dropped and a minus anywhere moves to the front: "1-2-.5" becomes -12.5. The limits are
    // the power-on set points: 113.0 is above TH 112 and 9.5 below TL 10, while 112.0 and 10.0 set
    // no flag.
    const Case cases[] = {
        {"5-   ", "-5", -5.0f, 0xA8},
        {"  25.0", "25.0", 25.0f, 0x88},
        {"   ", "", 25.0f, 0x88},  // blanks only: the input stays, the flags are recomputed
        {" 113.0", "113.0", 113.0f, 0xC8},
        {" 112.0", "112.0", 112.0f, 0x88},
        {"  10.0", "10.0", 10.0f, 0x88},
        {"   9.5", "9.5", 9.5f, 0xA8},
        {"1-2-.5", "-12.5", -12.5f, 0xA8},
        {"abc", "No allowed value", -12.5f, 0xA8},
        {"  -", "No allowed value", -12.5f, 0xA8},
        {"", "", -12.5f, 0xA8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_chip->SetInputTemperature(c.text), c.result) << '"' << c.text << '"';
        EXPECT_EQ(m_chip->m_fInput, c.input) << '"' << c.text << '"';
        EXPECT_EQ(m_chip->m_byConfig, c.config) << '"' << c.text << '"';
    }
    m_chip->SetInputTemperature("5-   ");
    EXPECT_EQ(Text(D::kConfigLabel), "AC: 0xA8   ");
    // Typing changes m_fInput and the flags at once; the latch waits for a conversion.
    EXPECT_EQ(m_chip->m_fLatched, 25.0f) << "an input change latches nothing";
    // The id belongs to a label and not to the input edit, so the text is refused.
    EXPECT_EQ(m_chip->OnEditValue(D::kThLabel, "1"), "wrong Editelement");
    EXPECT_EQ(m_chip->OnEditValue(D::kInputEdit, " 20.0"), "20.0");
}

TEST_F(DS1621Test, BlanksOnlyRecomputeTheFlagsAfterAConfigurationWrite)
{
    // Sets both temperature flags by a write, 0x88 | 0x60 = 0xE8, although the input of 25.0 calls
    // for neither. The blanks then bring them back in line without changing the input.
    EXPECT_EQ(m_master.write(kAddress, {0xAC, 0x60}), (std::vector<bool>{true, true, true}));
    ASSERT_EQ(m_chip->m_byConfig, 0xE8);
    Input("    ");
    EXPECT_EQ(m_chip->m_fInput, 25.0f);
    EXPECT_EQ(m_chip->m_byConfig, 0x88);
    EXPECT_EQ(Text(D::kConfigLabel), "AC: 0x88   ");
}

TEST_F(DS1621Test, TypedInputReachesTheModel)
{
    Type(D::kInputEdit, "  -75");
    // The mask inserts the decimal point in front of the last place, so the typed 75 becomes 7.5.
    EXPECT_EQ(m_dlg->GetEditText(D::kInputEdit), "  -7.5");
    EXPECT_EQ(m_chip->m_fInput, -7.5f);
    EXPECT_EQ(m_chip->m_byConfig, 0xA8);
}

TEST_F(DS1621Test, BusyTimerClearsTheBusyFlagOfTheNewestDevice)
{
    // Set by hand, so the test covers the timer's callback alone and not the code that makes the
    // device busy.
    m_dlg->m_bBusy = 1;
    ASSERT_TRUE(host().setTimer(g_timerDS1621Busy, 10));
    host().advanceStates(10);
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    // The timer fires once and must be set again for the next busy period.
    EXPECT_FALSE(host().timers().armed(g_timerDS1621Busy));
}

}  // namespace
