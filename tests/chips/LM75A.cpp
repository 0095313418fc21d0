// The LM75A temperature sensor through the real decoder and the test bus
// master, its conversion timer through host time, its input through the
// masked edit and the register "LM75A_TEMP_<id>", its O.S. output.
#include <gtest/gtest.h>

#include <climits>

#include "base/Format.h"
#include "bus/DeviceControls.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DeviceLM75A.h"
#include "res/DeviceDlgTemplate.h"
#include "sim/Vtreg.h"
#include "support/ChipTest.h"
#include "support/Golden.h"
#include "support/Picture.h"

namespace {

// The tests set the input temperature through a host register, let host time run to the next
// conversion and then compare what the bus, the labels and the O.S. line show. An input has no
// effect on the temperature register before that conversion, so the order is input, conversion,
// check. Set points behave differently: they are committed at the STOP, or at the end of a write
// cycle when one is enabled. Timers are found in global tables by device id, and the global chip
// pointer refers to the newest device. The later fixtures build on the first one and add the fault
// queue depths and the write cycle.
constexpr uint8_t kAddress = 0x90;
namespace L = ::lm75a;

class LM75ATest : public test::ChipTest<CDeviceLM75A> {
protected:
    // Adds an LM75A, its O.S. output on P3.2 unless told otherwise.
    void Open(bool osWired = true)
    {
        // An empty PinInfo stands for an O.S. output that is not wired.
        ChipTest::Open("LM75A", kAddress, osWired ? test::ModuleHost::PortBit({3, 2}, "O.S.") : PinInfo{});
    }

    // Sets the pointer (a write of the pointer byte alone).
    void Point(uint8_t pointer)
    {
        // Both the address and the pointer byte must be acknowledged, so this helper suits the
        // pointers 0 to 3; others are refused.
        EXPECT_EQ(m_master.write(kAddress, {pointer}), (std::vector<bool>{true, true})) << int(pointer);
    }
    std::vector<uint8_t> ReadRegister(uint8_t pointer, int count)
    {
        // The pointer goes out in a transfer of its own before the read. In interrupt mode that
        // byte already releases the O.S. output, so a test of the read's own effect has to call
        // Read instead.
        Point(pointer);
        return Read(count);
    }

    // The time up to the next conversion passes.
    void Conversion()
    {
        const AgsiTimerHandle timer = g_timerLM75AConv.at(size_t(m_dlg->m_nId));
        const std::optional<uint64_t> due = host().timers().dueTime(timer);
        ASSERT_TRUE(due.has_value()) << "the conversion timer is armed";
        // Both values are unsigned, so a due time in the past would make the difference below wrap
        // to a huge advance. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GE(*due, host().states());
        host().advanceStates(*due - host().states());
    }
    void Conversions(int n)
    {
        for (int i = 0; i < n; ++i)
            Conversion();
    }

    void SetInput(float value) { SetFloatRegister(Name("LM75A_TEMP_%d"), value); }
    uint32_t Os() { return Register(Name("LM75A_OS_%d")); }
    bool OsPinHigh() { return LineHigh({3, 2}); }
    // The O.S. register, the pin and the label agree; gives the level.
    int OsLevel()
    {
        // Needs an O.S. line, since register and label do not exist without one. The result is the
        // electrical level: with polarity 0 an active output gives 0.
        const uint32_t level = Os();
        EXPECT_EQ(OsPinHigh(), level == 1);
        EXPECT_EQ(Text(L::kOsLabel), Format("O.S.OUT: %u", level));
        return int(level);
    }
};

TEST(LM75ATempToReg, TwosComplementRoundedDownToTheResolution)
{
    // The high byte holds whole degrees and the top three bits of the low byte hold steps of
    // 0.125. 25.375 is 25 and 3 steps, 0x19 and 3 << 5 = 0x60. Rounding goes towards minus
    // infinity: 25.0625 becomes 25.0, but -0.0625 becomes -0.125, which is 0xFFE0.
    struct Case {
        float t;
        uint16_t reg;
    };
    const Case cases[] = {
        {25.5f, 0x1980},   {25.375f, 0x1960}, {25.125f, 0x1920},  {25.0625f, 0x1900}, {25.875f, 0x19E0},
        {0.5f, 0x0080},    {0.0f, 0x0000},    {-0.5f, 0xFF80},    {-0.0625f, 0xFFE0}, {-0.75f, 0xFF40},
        {-10.5f, 0xF580},  {-12.625f, 0xF360}, {-55.0f, 0xC900},  {127.875f, 0x7FE0},
        // Beyond the register's range the value saturates.
        {128.0f, 0x7FE0},  {1e30f, 0x7FE0},   {-128.0f, 0x8000},  {-200.0f, 0x8000},  {-1e30f, 0x8000},
    };
    // The cast reads the table's bit pattern as a signed number: 0xFFE0 is -32, and -32 / 256 is
    // -0.125.
    for (const Case& c : cases)
        EXPECT_EQ(TempToReg(c.t), int16_t(c.reg)) << c.t;
}

TEST_F(LM75ATest, PowerOnStateRegistersAndControls)
{
    Open();
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), "Temperature Sensor");
    EXPECT_EQ(Text(L::kTosLabel), "TOS: 0x5000 (80.0°C)");
    EXPECT_EQ(Text(L::kThystLabel), "THYST: 0x4B00 (75.0°C)");
    EXPECT_EQ(Text(L::kConfigLabel), "Config: 0x00");
    EXPECT_EQ(Text(L::kConversionLabel), "Conversion: Stop");
    EXPECT_EQ(Text(L::kConvTempLabel), "Conv. temp: 0x0080 (0.500°C)");
    EXPECT_EQ(Text(L::kUnitLabel), "°C");
    EXPECT_EQ(Text(L::kInputGroup), "Input temperature");
    EXPECT_EQ(m_dlg->GetEditText(L::kInputEdit), "  25.000");
    EXPECT_EQ(m_dlg->m_bCmdAck, 0);
    EXPECT_EQ(OsLevel(), 1);

    const sim::Vtreg* temp = host().vtregs().get(host().findVtreg("LM75A_TEMP_0"));
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->type, uint32_t(AGSI_VTR_FLOAT));
    // The input is 25 degrees from the start, yet the temperature register still holds 0.5
    // (0x0080), because no conversion has run.
    EXPECT_EQ(sim::bitsToFloat(temp->value), 25.0f);
    const sim::Vtreg* os = host().vtregs().get(host().findVtreg("LM75A_OS_0"));
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->type, uint32_t(AGSI_VTR_BYTE));

    // Has to come before the first ReadRegister, which would set the pointer and hide its power-on
    // value.
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{0x00, 0x80})) << "pointer 0 at power-on";
    EXPECT_EQ(ReadRegister(3, 2), (std::vector<uint8_t>{0x50, 0x00}));
    EXPECT_EQ(ReadRegister(2, 2), (std::vector<uint8_t>{0x4B, 0x00}));
    EXPECT_EQ(ReadRegister(1, 1), (std::vector<uint8_t>{0x00}));

    test::SavePicture(*m_dlg, "lm75a-window.png");
    EXPECT_EQ(m_chip->CreateView(), "Temperature Sensor");
    // 3 is the number of labels a window has without any chip controls, as the placeholder's test
    // shows; the rest are added for this chip.
    EXPECT_EQ(m_dlg->m_labels.size(), 3u + 6u + 1u) << "a second CreateView builds nothing";
}

TEST_F(LM75ATest, ControlsWithTheirPlaces)
{
    Open();
    EXPECT_TRUE(test::MatchesGolden(test::LayoutDump(*m_dlg, 4000), "lm75a-layout.txt"));
    // The O.S. label took the window's free row and advanced it.
    const kit::Rect os = m_dlg->screenToClient(m_dlg->getDlgItem(int(L::kOsLabel))->getWindowRect());
    EXPECT_EQ(os.bottom + 1, m_dlg->m_rcFreeRow.top);
    // Four places, the point at index 4 and three decimals; the input texts in the other tests are
    // padded to this shape.
    EXPECT_EQ(m_dlg->m_maskEdits.at(0)->getLiteral(), "____.___");
}

TEST_F(LM75ATest, TipsNameTheInputRegisterAndTheOsLine)
{
    Open();
    CTipEntry* input = m_chip->m_tip.FindTip(L::kInputEdit);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_lines, (std::vector<std::string>{"VTREG:", "LM75A_TEMP_0"}));
    CTipEntry* os = m_chip->m_tip.FindTip(L::kOsLabel);
    ASSERT_NE(os, nullptr);
    // 0xb0 is the address of port P3 on the 8051, so bit 2 there is the P3.2 that Open wires.
    EXPECT_EQ(os->m_lines, (std::vector<std::string>{"Symbol:P3.2", "SFR:0xb0 Bit:2"}));
    for (CTipEntry* tip : {input, os}) {
        EXPECT_EQ(tip->m_crBack, 0x00DCFFFFu);
        EXPECT_EQ(tip->m_crText, 0u);
    }
    ASSERT_TRUE(kit::test::moveMouseOnto(*m_dlg, int(L::kOsLabel)));
    EXPECT_EQ(m_chip->m_tip.m_nShownId, L::kOsLabel);
}

TEST_F(LM75ATest, WithoutAnOsLineNoLabelNoRegisterAndConversionsStillRun)
{
    Open(false);
    EXPECT_EQ(m_dlg->getDlgItem(int(L::kOsLabel)), nullptr);
    EXPECT_EQ(host().findVtreg("LM75A_OS_0"), 0u);
    EXPECT_EQ(m_chip->m_tip.FindTip(L::kOsLabel), nullptr);
    SetInput(90.0f);
    Conversion();
    EXPECT_EQ(ReadRegister(0, 2), (std::vector<uint8_t>{90, 0x00}));
    // 90 is above the TOS of 80, so the comparator turns active (0) even with no line to drive.
    EXPECT_EQ(m_chip->m_nOsLevel, 0);
    EXPECT_TRUE(OsPinHigh()) << "no line is driven";
}

TEST_F(LM75ATest, ConversionTakesTheInputIntoTheTemperatureRegister)
{
    Open();
    struct Case {
        float input;
        std::vector<uint8_t> bytes;
        const char* label;
    };
    // Neighbouring cases need different labels, because each label must differ from the one shown
    // before its conversion. -12.625 and -12.6 share the register value 0xF360, as -12.6 is
    // rounded down by 0.025, but the label also shows the unrounded input. In the same way 1e10
    // saturates the register and not the text.
    const Case cases[] = {
        {25.5f, {0x19, 0x80}, "Conv. temp: 0x1980 (25.500°C)"},
        {25.375f, {0x19, 0x60}, "Conv. temp: 0x1960 (25.375°C)"},
        {-10.5f, {0xF5, 0x80}, "Conv. temp: 0xF580 (-10.500°C)"},
        {-0.5f, {0xFF, 0x80}, "Conv. temp: 0xFF80 (-0.500°C)"},
        {-12.625f, {0xF3, 0x60}, "Conv. temp: 0xF360 (-12.625°C)"},
        {-12.6f, {0xF3, 0x60}, "Conv. temp: 0xF360 (-12.600°C)"},
        {0.0f, {0x00, 0x00}, "Conv. temp: 0x0000 (0.000°C)"},
        {127.875f, {0x7F, 0xE0}, "Conv. temp: 0x7FE0 (127.875°C)"},
        {1e10f, {0x7F, 0xE0}, "Conv. temp: 0x7FE0 (10000000000.000°C)"},
    };
    for (const Case& c : cases) {
        SetInput(c.input);
        EXPECT_NE(Text(L::kConvTempLabel), c.label) << "the register follows only at the next conversion";
        Conversion();
        EXPECT_EQ(Text(L::kConvTempLabel), c.label);
        EXPECT_EQ(ReadRegister(0, 2), c.bytes) << c.input;
    }
}

TEST_F(LM75ATest, ConversionPeriodFromConvTimeAndTheDeviceId)
{
    // Taken before Open, so the check below also shows that creating the device uses up no host
    // time.
    const uint64_t created = host().states();
    Open();
    // 100 ms at 1,000,000 states a second; re-armed with the device id added.
    EXPECT_EQ(m_chip->m_nConvStates, 100000);
    const AgsiTimerHandle timer = g_timerLM75AConv.at(0);
    EXPECT_EQ(host().timers().dueTime(timer), std::optional<uint64_t>(created + 100000));
    Conversion();
    // The id is 0 here, so its share of the period does not show; the test with device id 9
    // expects 100000 + 9.
    EXPECT_EQ(host().timers().dueTime(timer), std::optional<uint64_t>(host().states() + 100000));
}

TEST_F(LM75ATest, ConvTimeMissingOrNotPositiveIsTheDataSheetsPeriod)
{
    struct Case {
        const char* value;  // null: no "ConvTime" at all
        int states;
    };
    // One millisecond is 1000 states, so "250" gives 250000. Text after the number is ignored: "7
    // ms" counts as 7. 2147483647 ms would not fit an int once multiplied by 1000, so the result
    // stops at INT32_MAX.
    const Case cases[] = {{nullptr, 100000}, {"0", 100000}, {"-5", 100000}, {"abc", 100000},
                          {"250", 250000}, {"7 ms", 7000}, {"2147483647", INT32_MAX}};
    for (const Case& c : cases) {
        ChipProperties& lm75a = m_list->m_chips["LM75A"];
        // Clears the ConvTime of the case before; without this the state of one case would leak
        // into the next. The property must be in place before Open, since the period is checked
        // straight after it.
        lm75a = ChipProperties();
        if (c.value != nullptr)
            lm75a["ConvTime"] = ChipProperty{"ConvTime", c.value};
        Open();
        EXPECT_EQ(m_chip->m_nConvStates, c.states) << (c.value ? c.value : "missing");
    }
}

TEST_F(LM75ATest, DeviceIdsFromEightOnGetWorkingTimers)
{
    // The nine placeholders take the ids 0 to 8, which leaves 9 for the sensor. Their addresses
    // run from 0x40 to 0x50 and stay clear of 0x90.
    for (int i = 0; i < 9; ++i)
        m_list->AddDevice(test::ModuleHost::Device("TMP_DEVICE", 0x40 + 2 * i));
    Open();
    ASSERT_EQ(m_dlg->m_nId, 9);
    // Index 9 is used below, so both tables need at least ten entries.
    ASSERT_GE(g_timerLM75AConv.size(), 10u);
    ASSERT_GE(g_timerLM75AWrite.size(), 10u);
    SetInput(42.0f);
    Conversion();
    EXPECT_EQ(host().timers().dueTime(g_timerLM75AConv[9]), std::optional<uint64_t>(host().states() + 100000 + 9));
    EXPECT_EQ(ReadRegister(0, 2), (std::vector<uint8_t>{42, 0x00}));
}

TEST_F(LM75ATest, DeletedDeviceStopsItsConversionTimer)
{
    Open();
    // The handle is copied while the device exists; after the list is closed, m_dlg and m_chip
    // must not be used any more.
    const AgsiTimerHandle timer = g_timerLM75AConv.at(0);
    m_module.toggleList();  // closing the list deletes its devices
    ASSERT_EQ(g_pLM75A, nullptr);
    // One full conversion period, enough for a timer left running to fall due.
    host().advanceStates(100000);
    EXPECT_FALSE(host().timers().armed(timer));
}

TEST_F(LM75ATest, SetPointWritesAreTheValueTheirBytesEncodeAndCommitAtTheStop)
{
    Open();
    struct Case {
        uint8_t pointer;
        std::vector<uint8_t> bytes;  // after the pointer byte
        float value;
        const char* label;
        std::vector<uint8_t> read;
    };
    // The high byte is whole degrees and bit 7 of the low byte is half a degree: 0xF680 is -10 +
    // 0.5 = -9.5. The order of the cases matters where the MSB is sent alone, since the half
    // degree then comes from the case before: 0xC9 is -55, and the kept 0x80 makes it -54.5.
    const Case cases[] = {
        {3, {0x50, 0x80}, 80.5f, "TOS: 0x5080 (80.5°C)", {0x50, 0x80}},
        {3, {0x50, 0x80}, 80.5f, "TOS: 0x5080 (80.5°C)", {0x50, 0x80}},  // again: the same value
        {3, {0x1E}, 30.5f, "TOS: 0x1E80 (30.5°C)", {0x1E, 0x80}},        // the MSB alone keeps the half degree
        {3, {0x50, 0x00}, 80.0f, "TOS: 0x5000 (80.0°C)", {0x50, 0x00}},
        {3, {0xF6, 0x00}, -10.0f, "TOS: 0xF600 (-10.0°C)", {0xF6, 0x00}},
        {2, {0xF6, 0x80}, -9.5f, "THYST: 0xF680 (-9.5°C)", {0xF6, 0x80}},
        {2, {0xC9}, -54.5f, "THYST: 0xC980 (-54.5°C)", {0xC9, 0x80}},
        {2, {0x4B, 0x7F}, 75.0f, "THYST: 0x4B00 (75.0°C)", {0x4B, 0x00}},  // only bit 7 of the LSB counts
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = {c.pointer};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        Write(bytes);
        const float committed = c.pointer == 3 ? m_chip->m_fTos : m_chip->m_fThyst;
        EXPECT_EQ(committed, c.value) << c.label;
        EXPECT_EQ(Text(c.pointer == 3 ? L::kTosLabel : L::kThystLabel), c.label);
        EXPECT_EQ(ReadRegister(c.pointer, 2), c.read) << c.label;
    }

    // Before the STOP only the pending value has changed.
    m_master.start();
    ASSERT_TRUE(m_master.writeByte(kAddress));
    ASSERT_TRUE(m_master.writeByte(3));
    ASSERT_TRUE(m_master.writeByte(0x40));
    ASSERT_TRUE(m_master.writeByte(0x80));
    EXPECT_EQ(m_chip->m_fTosPending, 64.5f);
    // -10.0 is what the last TOS case in the table left behind.
    EXPECT_EQ(m_chip->m_fTos, -10.0f);
    m_master.stop();
    EXPECT_EQ(m_chip->m_fTos, 64.5f);
}

TEST_F(LM75ATest, TemperatureRegisterIsReadOnlyAndConfigurationReadsBack)
{
    Open();
    // The address and the pointer byte are accepted; the data byte for the temperature register is
    // refused.
    EXPECT_EQ(m_master.write(kAddress, {0x00, 0x12}), (std::vector<bool>{true, true, false}));
    Write({0x01, 0x1A});
    EXPECT_EQ(Text(L::kConfigLabel), "Config: 0x1A");
    // The configuration has one byte, so a longer read repeats it.
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{0x1A, 0x1A}));
}

TEST_F(LM75ATest, EveryReadTransferStartsWithTheMostSignificantByte)
{
    Open();
    SetInput(25.5f);
    Conversion();
    // Reading past the two bytes of the register repeats the last one.
    EXPECT_EQ(ReadRegister(0, 3), (std::vector<uint8_t>{0x19, 0x80, 0x80}));
    // The pointer is kept: firmware that sets it once reads the temperature again and again.
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{0x19, 0x80}));
    EXPECT_EQ(Read(1), (std::vector<uint8_t>{0x19}));
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{0x19, 0x80}));
    // This write stops after the MSB. The read that follows must still begin with the MSB, and it
    // reads TOS because the write left the pointer at 3.
    Write({3, 0x50});
    EXPECT_EQ(Read(2), (std::vector<uint8_t>{0x50, 0x00})) << "after a set-point write";

    // A repeated START begins a new read transfer, without a STOP between.
    Point(0);
    m_master.start();
    ASSERT_TRUE(m_master.writeByte(kAddress | 1));
    EXPECT_EQ(m_master.readByte(true), 0x19);
    // Only the MSB has been read so far. If the byte position survived the repeated START, the
    // next read would give 0x80 and not 0x19.
    m_master.repeatedStart();
    ASSERT_TRUE(m_master.writeByte(kAddress | 1));
    EXPECT_EQ(m_master.readByte(true), 0x19);
    // The master leaves its last byte unacknowledged, which tells the chip to let go of the data
    // line before the STOP.
    EXPECT_EQ(m_master.readByte(false), 0x80);
    m_master.stop();
}

TEST_F(LM75ATest, PointerBytesAndTheirStatusTexts)
{
    Open();
    struct Case {
        uint8_t byte;
        bool ack;
        int pointer;
        const char* text;
    };
    // The trailing blanks are part of the expected texts. 7 follows directly after 3, so its
    // expected pointer of 0 shows that a refused byte does not leave the old pointer in place.
    const Case cases[] = {
        {0, true, 0, "Cmd : 0x00 (Read temp)       "},
        {1, true, 1, "Cmd : 0x01 (Config)    "},
        {2, true, 2, "Cmd : 0x02 (Thyst Set Point)     "},
        {3, true, 3, "Cmd : 0x03 (Tos Set Point)     "},
        {7, false, 0, "Cmd : 0x07 (Wrong Value)"},
        {4, false, 0, "Cmd : 0x04 (Wrong Value)"},
        {0xFF, false, 0, "Cmd : 0xff (Wrong Value)"},
    };
    for (const Case& c : cases) {
        m_master.start();
        ASSERT_TRUE(m_master.writeByte(kAddress));
        EXPECT_EQ(m_master.writeByte(c.byte), c.ack) << int(c.byte);
        EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), c.text);
        EXPECT_EQ(m_chip->m_nPointer, c.pointer);
        // The rest of a refused transfer is ignored.
        EXPECT_EQ(m_master.writeByte(0x55), c.ack && c.pointer != 0) << int(c.byte);
        m_master.stop();
    }
}

// Bits 3 and 4 of the configuration byte select how many conversions in a row must lie above TOS:
// 0x10 has the bits 10 and means 4, 0x18 has 11 and means 6.
struct FaultQueue {
    uint8_t config;
    int depth;
};

class LM75AFaultQueue : public LM75ATest, public ::testing::WithParamInterface<FaultQueue> {};

TEST_P(LM75AFaultQueue, ComparatorModeCountsConversionsAboveTos)
{
    Open();
    Write({0x01, GetParam().config});
    SetInput(90.0f);
    // One conversion short of the depth, so the output must still be inactive. At depth 1 this
    // runs none.
    Conversions(GetParam().depth - 1);
    EXPECT_EQ(OsLevel(), 1);
    Conversion();
    EXPECT_EQ(OsLevel(), 0);
    // Between THYST and TOS nothing changes; below THYST the output is released.
    SetInput(77.0f);
    Conversion();
    EXPECT_EQ(OsLevel(), 0);
    // A single conversion below THYST releases the output at every depth tested here.
    SetInput(70.0f);
    Conversion();
    EXPECT_EQ(OsLevel(), 1);
    // The queue counts consecutive conversions: one at TOS starts it again.
    SetInput(85.0f);
    Conversions(GetParam().depth - 1);
    // 80.0 equals TOS and does not count as above it. At depth 4 the run is three hits, this one,
    // then three more: six hits in all, yet the output stays inactive until a fourth in a row.
    SetInput(80.0f);
    Conversion();
    SetInput(85.0f);
    Conversions(GetParam().depth - 1);
    EXPECT_EQ(OsLevel(), 1);
    Conversion();
    EXPECT_EQ(OsLevel(), 0);
}

// The depth becomes part of the test name, for example Depth4; gtest needs these names to be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Depths, LM75AFaultQueue,
                         ::testing::Values(FaultQueue{0x00, 1}, FaultQueue{0x08, 2}, FaultQueue{0x10, 4},
                                           FaultQueue{0x18, 6}),
                         [](const auto& info) { return "Depth" + std::to_string(info.param.depth); });

TEST_F(LM75ATest, ComparatorModeReleasesBelowThystAlsoAfterACommandByte)
{
    Open();
    SetInput(90.0f);
    Conversion();
    ASSERT_EQ(OsLevel(), 0);
    Point(0);
    EXPECT_EQ(OsLevel(), 0) << "comparator mode: a pointer byte releases nothing";
    SetInput(77.0f);
    Conversion();
    Point(0);
    EXPECT_EQ(OsLevel(), 0) << "between THYST and TOS";
    // A firmware that polls the temperature sends a pointer byte between
    // every two conversions; the output still returns below THYST.
    SetInput(70.0f);
    Conversion();
    EXPECT_EQ(OsLevel(), 1);
    EXPECT_EQ(m_chip->m_bOsDriven, 0);
}

TEST_F(LM75ATest, InterruptModeIsReleasedByAPointerByte)
{
    Open();
    // Bit 1 of the configuration selects interrupt mode.
    Write({0x01, 0x02});
    SetInput(90.0f);
    Conversion();
    EXPECT_EQ(OsLevel(), 0);
    Point(0);
    EXPECT_EQ(OsLevel(), 1) << "released at the pointer byte";
    Conversion();
    EXPECT_EQ(OsLevel(), 0) << "active again at the next conversion above TOS";
    Point(0);
    ASSERT_EQ(OsLevel(), 1);
    SetInput(20.0f);
    Conversion();
    EXPECT_EQ(OsLevel(), 1);
    EXPECT_EQ(m_chip->m_bOsDriven, 0);
}

TEST_F(LM75ATest, PolarityOneInvertsTheOutput)
{
    Open();
    // Bit 2 of the configuration is the polarity. No conversion runs before the next check, so the
    // write itself must update the pin.
    Write({0x01, 0x04});
    EXPECT_EQ(OsLevel(), 0) << "inactive, active high: shown at the configuration write";
    SetInput(90.0f);
    Conversion();
    // m_nOsLevel keeps 0 for active whatever the polarity; the inversion shows only in the
    // register, the pin and the label.
    EXPECT_EQ(m_chip->m_nOsLevel, 0);
    EXPECT_EQ(OsLevel(), 1) << "active high";
    SetInput(70.0f);
    Conversion();
    EXPECT_EQ(OsLevel(), 0);
}

TEST_F(LM75ATest, ComparatorBoundariesAreStrictlyAboveTosAndStrictlyBelowThyst)
{
    Open();
    struct Case {
        bool activeBefore;
        float input;
        int level;
    };
    // 80.125 and 74.875 lie one register step of 0.125 beyond the limits. At exactly 80.0 and 75.0
    // the output keeps the state it had, from either side.
    const Case cases[] = {
        {false, 80.0f, 1}, {false, 80.125f, 0},  // TOS 80.0
        {true, 75.0f, 0},  {true, 74.875f, 1},   // THYST 75.0
        {true, 80.0f, 0},  {false, 75.0f, 1},
    };
    for (const Case& c : cases) {
        // 90 activates and 70 releases the output whatever the previous case left, so the cases do
        // not depend on their order.
        SetInput(c.activeBefore ? 90.0f : 70.0f);
        Conversion();
        ASSERT_EQ(OsLevel(), c.activeBefore ? 0 : 1);
        SetInput(c.input);
        Conversion();
        EXPECT_EQ(OsLevel(), c.level) << c.input << (c.activeBefore ? " from active" : " from inactive");
    }
}

TEST_F(LM75ATest, ConfigurationWriteShowsTheOutputAtItsNewPolarity)
{
    Open();
    SetInput(90.0f);
    Conversion();
    ASSERT_EQ(OsLevel(), 0);
    Write({0x01, 0x04});
    EXPECT_EQ(OsLevel(), 1) << "active, now active high";
    Write({0x01, 0x00});
    EXPECT_EQ(OsLevel(), 0);
}

TEST_F(LM75ATest, InterruptModeIsReleasedByAReadOfAnyRegister)
{
    Open();
    Write({0x01, 0x02});
    SetInput(90.0f);
    // The pointer byte itself releases the output, so a second conversion has to activate it again
    // before the read can be tested alone.
    for (uint8_t pointer : {0, 1, 2, 3}) {
        Conversion();
        ASSERT_EQ(OsLevel(), 0);
        Point(pointer);
        Conversion();
        ASSERT_EQ(OsLevel(), 0);
        // A read without a pointer byte before it releases the output.
        Read(1);
        EXPECT_EQ(OsLevel(), 1) << int(pointer);
    }
    Write({0x01, 0x00});
    Conversion();
    ASSERT_EQ(OsLevel(), 0);
    Read(2);
    EXPECT_EQ(OsLevel(), 0) << "comparator mode: a read releases nothing";
}

TEST_F(LM75ATest, HostRegisterWriteReachesTheEditAndAtTheNextConversionTheRegister)
{
    Open();
    struct Case {
        float value;
        const char* text;  // the point at index 4
    };
    // The number is padded so that its point falls on index 4. 12345 has five digits before the
    // point, so the text grows to nine characters and the point moves to index 5.
    const Case cases[] = {
        {30.25f, "  30.250"}, {5.5f, "   5.500"},   {100.125f, " 100.125"},  {1234.5f, "1234.500"},
        {-5.0f, "  -5.000"},  {-10.5f, " -10.500"}, {12345.0f, "12345.000"},
    };
    for (const Case& c : cases) {
        SetInput(c.value);
        EXPECT_EQ(m_dlg->GetEditText(L::kInputEdit), c.text);
        EXPECT_EQ(m_chip->m_fInput, c.value);
        EXPECT_EQ(g_lm75aTempValue, c.value);
        // These values survive the trip through three decimals unchanged, so the register keeps
        // what the host wrote.
        EXPECT_EQ(sim::bitsToFloat(Register("LM75A_TEMP_0")), c.value) << "not written back";
    }
    SetInput(30.25f);
    Conversion();
    // 0x1E is 30, and 0.25 is two steps of 0.125, so the low byte is 2 << 5 = 0x40.
    EXPECT_EQ(ReadRegister(0, 2), (std::vector<uint8_t>{0x1E, 0x40}));

    // A value that the text rounds is written back as the edit shows it.
    SetInput(30.1234f);
    EXPECT_EQ(m_dlg->GetEditText(L::kInputEdit), "  30.123");
    EXPECT_EQ(sim::bitsToFloat(Register("LM75A_TEMP_0")), 30.123f);
    EXPECT_EQ(m_chip->m_fInput, 30.123f);
}

TEST_F(LM75ATest, HugeHostValueIsTakenWithoutOverflow)
{
    Open();
    SetInput(1e30f);
    EXPECT_EQ(m_chip->m_fInput, 1e30f);
    Conversion();
    EXPECT_EQ(ReadRegister(0, 2), (std::vector<uint8_t>{0x7F, 0xE0})) << "saturated";
    EXPECT_EQ(OsLevel(), 0) << "far above TOS";
}

TEST_F(LM75ATest, NotANumberInTheRegisterIsReplacedByTheInput)
{
    Open();
    SetInput(31.5f);
    // Written as raw bits, as the register stores the pattern of a float. NaN compares unequal to
    // everything, so the checks below would fail if it had been taken over.
    ASSERT_TRUE(host().setVtreg("LM75A_TEMP_0", 0x7FC00000));  // a quiet NaN
    EXPECT_EQ(m_chip->m_fInput, 31.5f);
    EXPECT_EQ(sim::bitsToFloat(Register("LM75A_TEMP_0")), 31.5f);
    // "inf" reads as a number but is not finite: the answer is still "OK", and the input stays as
    // it was.
    EXPECT_EQ(m_chip->OnEditValue(L::kInputEdit, "inf"), "OK");
    EXPECT_EQ(m_chip->m_fInput, 31.5f);
}

TEST_F(LM75ATest, TypedInputReachesTheRegister)
{
    Open();
    // The point belongs to the mask and is not typed: two blanks and 42500 fill the seven free
    // places and give "  42.500".
    Type(L::kInputEdit, "  42500");
    EXPECT_EQ(m_dlg->GetEditText(L::kInputEdit), "  42.500");
    EXPECT_EQ(m_chip->m_fInput, 42.5f);
    EXPECT_EQ(sim::bitsToFloat(Register("LM75A_TEMP_0")), 42.5f);
}

TEST_F(LM75ATest, EditValueAnswers)
{
    Open();
    EXPECT_EQ(m_chip->OnEditValue(L::kInputEdit, "abc"), "OK");
    EXPECT_EQ(m_chip->m_fInput, 25.0f) << "no number: unchanged";
    EXPECT_EQ(m_chip->OnEditValue(L::kTosLabel, "12.0"), "wrong Editelement");
    EXPECT_EQ(m_chip->m_fInput, 25.0f);
    EXPECT_EQ(m_chip->OnEditValue(L::kInputEdit, " -12.250"), "OK");
    EXPECT_EQ(sim::bitsToFloat(Register("LM75A_TEMP_0")), -12.25f);
}

TEST_F(LM75ATest, OnlyTheNewestDeviceIsServed)
{
    Open();
    CDeviceDlg* older = m_dlg;
    CDeviceLM75A* olderChip = m_chip;
    m_list->AddDevice(test::ModuleHost::Device("LM75A", 0x92));
    // The device was added without Open, so the fixture's pointers are moved by hand; Conversion
    // takes the timer's index from m_dlg.
    m_dlg = m_list->m_devices.back().pDlg;
    m_chip = dynamic_cast<CDeviceLM75A*>(m_dlg->m_pDevice);
    ASSERT_EQ(g_pLM75A, m_chip);
    SetInput(33.0f);
    // Over two periods the older device's timer, armed earlier, falls due as well. Its chip must
    // still show the power-on value of 0.5.
    Conversions(2);
    EXPECT_EQ(m_chip->m_fTemperature, 33.0f);
    EXPECT_EQ(olderChip->m_fTemperature, 0.5f);
    EXPECT_FALSE(host().timers().armed(g_timerLM75AConv.at(size_t(older->m_nId))))
        << "the older device's timer fired once, served the newer one and was not re-armed";
}

// The write cycle of the set points, offered when the chip has a "WriteTime".
class LM75AWriteCycle : public LM75ATest {
protected:
    void OpenWithWriteTime(const char* ms)
    {
        // Has to be set before Open, because the chip offers the box according to this property.
        m_list->m_chips["LM75A"]["WriteTime"] = ChipProperty{"WriteTime", ms};
        Open();
        m_dlg->showWindow(kit::SwShowNormal);
    }
    kit::Window* Box() { return m_dlg->getDlgItem(IDC_DEV_REAL_WRITE_TIME); }
    void Tick() { Click(IDC_DEV_REAL_WRITE_TIME); }
    AgsiTimerHandle WriteTimer() { return g_timerLM75AWrite.at(size_t(m_dlg->m_nId)); }
    // Whether the chip acknowledges its address now.
    bool Answers()
    {
        // Sends the address alone, so no pointer or register changes. Host time may pass during
        // the transfer.
        m_master.start();
        const bool ack = m_master.writeByte(kAddress);
        m_master.stop();
        return ack;
    }
};

TEST_F(LM75AWriteCycle, WithoutAWriteTimeNoBoxAndSetPointsAreWrittenAtTheStop)
{
    Open();
    // With the window itself shown, an invisible box means that the box is hidden, not its parent.
    m_dlg->showWindow(kit::SwShowNormal);
    ASSERT_NE(Box(), nullptr);
    EXPECT_FALSE(Box()->isWindowVisible());
    // Set directly, as there is no visible box to click. Without a "WriteTime" the flag alone must
    // not start a cycle.
    m_dlg->m_bRealWriteTime = 1;
    Write({3, 0x40, 0x00});
    EXPECT_EQ(m_chip->m_fTos, 64.0f);
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_TRUE(Answers());
}

TEST_F(LM75AWriteCycle, SetPointWriteTakesTheWriteTimeAndIsWrittenAtItsEnd)
{
    OpenWithWriteTime("5");
    ASSERT_TRUE(Box()->isWindowVisible());
    EXPECT_EQ(Box()->getWindowText(), "Real write time");
    EXPECT_EQ(m_dlg->m_bRealWriteTime, 0);
    Tick();
    ASSERT_EQ(m_dlg->m_bRealWriteTime, 1);

    Write({3, 0x40, 0x00});
    const uint64_t stop = host().states();
    EXPECT_EQ(m_dlg->m_bBusy, 1);
    EXPECT_EQ(m_chip->m_fTos, 80.0f) << "not yet written";
    EXPECT_EQ(Text(L::kTosLabel), "TOS: 0x5000 (80.0°C)");
    const std::optional<uint64_t> due = host().timers().dueTime(WriteTimer());
    ASSERT_TRUE(due.has_value());
    // 5 ms are 5000 states counted from the STOP. The time is noted after Write has returned,
    // slightly later than the STOP, so the due time may fall up to 100 states short of the sum.
    EXPECT_LE(*due, stop + 5000);
    EXPECT_GT(*due, stop + 5000 - 100) << "5 ms from the STOP";
    EXPECT_FALSE(Answers()) << "busy: the address is not acknowledged";

    // The amount is worked out from the present time, because the attempt to address the chip may
    // have used part of the cycle.
    host().advanceStates(*due - host().states());
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_EQ(m_chip->m_fTos, 64.0f);
    EXPECT_EQ(Text(L::kTosLabel), "TOS: 0x4000 (64.0°C)");
    EXPECT_FALSE(host().timers().armed(WriteTimer()));
    EXPECT_TRUE(Answers());
    EXPECT_EQ(ReadRegister(3, 2), (std::vector<uint8_t>{0x40, 0x00}));
}

TEST_F(LM75AWriteCycle, ReadsAndConfigurationWritesTakeNoTime)
{
    OpenWithWriteTime("5");
    Tick();
    EXPECT_EQ(ReadRegister(0, 2), (std::vector<uint8_t>{0x00, 0x80}));
    EXPECT_EQ(ReadRegister(3, 2), (std::vector<uint8_t>{0x50, 0x00}));
    Write({1, 0x02});
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_FALSE(host().timers().armed(WriteTimer()));
    EXPECT_TRUE(Answers());
}

TEST_F(LM75AWriteCycle, DeferredStopDuringTheCycleWritesTheSetPoint)
{
    OpenWithWriteTime("5");
    Tick();
    Write({2, 0x30, 0x80});
    ASSERT_EQ(m_dlg->m_bBusy, 1);
    // Ends the cycle before its timer does: the pending 0x30, 0x80 is committed as 48.5, busy is
    // cleared and the timer is disarmed, so it cannot fire later for a finished write.
    m_list->DeliverPendingStops();
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_EQ(m_chip->m_fThyst, 48.5f);
    EXPECT_FALSE(host().timers().armed(WriteTimer()));
}

}  // namespace
