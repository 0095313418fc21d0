// The clock/calendar through the real decoder and the test bus master, with
// time driven by the host's states: its 10 ms and 1 s timers, the OSCO input
// through its register and its pin, INT on P3.2 and the RAM behind the
// registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Format.h"
#include "bus/DeviceControls.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DevicePCF8583.h"
#include "host/HostLink.h"
#include "kit/Menu.h"
#include "kit/TestSupport.h"
#include "support/ChipTest.h"
#include "support/Files.h"
#include "support/Picture.h"

namespace {

using Chip = CDevicePCF8583;

// The address in its write form, with the R/W bit clear; the second clock in the tests at the end
// takes 0xA2, the next even address.
constexpr uint8_t kAddress = 0xA0;
// Twelve crystal clocks make one host state, so 12 MHz gives 1,000,000 states a second and 10,000
// per 10 ms tick.
constexpr uint32_t k12MHz = 12'000'000;
// 11,059,200 / 12 is 921,600 states a second and 9,216 per tick, both whole numbers, so an hour
// adds up without rounding.
constexpr uint32_t k11MHz = 11'059'200;

// Control/status values.
constexpr uint8_t kClock = 0x00;
constexpr uint8_t kStopped = 0x80;
// While this bit is set, reads of the clock registers answer from the copy taken when the control
// byte was written.
constexpr uint8_t kHoldBit = 0x40;
constexpr uint8_t kEvent = 0x20;
// The mode is the two-bit field 0x30 and not separate flags: this value contains the kEvent bit,
// yet OSCO edges do not count under it.
constexpr uint8_t kTest = 0x30;
// Gates the timer and the alarms. While it is clear, INT serves as the once-a-second output
// instead, except in event mode.
constexpr uint8_t kAlarmOn = 0x04;
// Raised by the chip and cleared by writing a control byte with the bit at 0; writing it back as 1
// keeps the flag and INT. The timer flag below works the same way.
constexpr uint8_t kAlarmFlag = 0x02;
constexpr uint8_t kTimerFlag = 0x01;

// Fixture for one clock on the bus. Tests set registers through real bus transfers, move time by
// advancing host states to timer expiries, and then look at the chip object, the dialog's labels,
// the virtual registers and the port pins.
class PCF8583Test : public test::ChipTest<Chip> {
protected:
    // The device list opens in Open, after the crystal is set.
    void SetUp() override { ASSERT_TRUE(m_module.initialised()); }

    // Opens the device list and adds the clock with INT on P3.2 and, when
    // asked, OSCO on P3.3.
    void Open(bool oscoPin = false, uint32_t crystal = k12MHz)
    {
        // The crystal comes first because the chip derives its tick and second lengths in states
        // from it when it is added.
        host().setCrystalHz(crystal);
        OpenList();
        ChipTest::Open("PCF8583", kAddress, IntLine(), oscoPin ? OscoLine() : PinInfo{});
    }

    // Adds a further clock beside the one from Open. m_chip keeps pointing at the first one, so a
    // caller reaches the new chip through the returned dialog.
    CDeviceDlg* Add(uint8_t address, bool oscoPin)
    {
        return ChipTest::Add("PCF8583", address, IntLine(), oscoPin ? OscoLine() : PinInfo{});
    }
    static PinInfo IntLine() { return test::ModuleHost::PortBit({3, 2}, "_INT"); }
    static PinInfo OscoLine()
    {
        PinInfo osco = test::ModuleHost::PortBit({3, 3}, "OSCO");
        // The bits above the low byte must not reach the display: the tip for this pin is still
        // expected to read SFR:0xb0.
        osco.Address.val = 0xF00000B0;  // P3 as the symbol lookup gives it
        return osco;
    }

    // Writes bytes from a word address; every byte is acknowledged.
    void Write(uint8_t word, std::vector<uint8_t> bytes)
    {
        // The word address travels as the first data byte and the chip counts up from it:
        // Write(0x07, {0x00, 0xC1}) puts 0x00 in register 7 and 0xC1 in register 8.
        bytes.insert(bytes.begin(), word);
        SCOPED_TRACE(Format("word address %d", word));
        ChipTest::Write(bytes);
    }

    // Sets the word address, then reads count bytes after a repeated START.
    std::vector<uint8_t> Read(uint8_t word, int count) { return ReadAfter(word, count); }

    // Runs the host to the tick timer's next expiry.
    void NextTick()
    {
        // Looked up afresh on each call, since the timer's due time moves on with every expiry.
        const auto due = host().timers().dueTime(g_timerPCF8583Tick);
        ASSERT_TRUE(due.has_value()) << "the tick timer runs";
        // dueTime is an absolute state count while advanceStates takes a distance, hence the
        // subtraction. The assertion above leaves the helper early, so an empty due time is not
        // dereferenced.
        host().advanceStates(*due - host().states());
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            NextTick();
    }
    // Fractions of a state are cut off by the cast. The 64-bit type matters for long runs: an hour
    // at 12 MHz is 3,600,000,000 states, more than a signed 32-bit number holds.
    void Seconds(double s) { host().advanceStates(uint64_t(s * host().statesPerSecond())); }

    // Writes registers from 1 on with the clock stopped, then the control
    // byte right after a tick: the next tick counts the first hundredth.
    void Load(uint8_t control, std::vector<uint8_t> fromRegister1)
    {
        // The stop bit goes out as register 0 in the same transfer, so the clock already stands
        // when the registers behind it are filled. It also clears alarm and timer flags left from
        // an earlier case.
        fromRegister1.insert(fromRegister1.begin(), kStopped);
        Write(0x00, fromRegister1);
        // This tick passes while the clock is stopped and counts nothing. It puts the start right
        // behind an expiry, so a full tick period lies ahead of the control write.
        NextTick();
        // Written alone, so registers 1 onwards keep what was loaded. Bits 0 and 1 of control are
        // the flags and are normally passed as 0.
        Write(0x00, {control});
    }

    // Both ends are included, so Regs(1, 4) gives four bytes. It looks straight into the chip and
    // therefore shows running values even while a hold copy answers the bus.
    std::vector<uint8_t> Regs(int first, int last) const
    {
        return std::vector<uint8_t>(m_chip->m_regs + first, m_chip->m_regs + last + 1);
    }
    uint32_t IntVtreg() { return Register("PCF8583_INT_0"); }
    bool IntPinHigh() { return LineHigh({3, 2}); }
    // INT asserted (low) on the register, the pin and the label alike.
    bool IntAsserted()
    {
        // The virtual register decides the result; pin and label are checked against it without
        // ending the test. Each call therefore also verifies that all three outputs agree.
        const bool low = IntVtreg() == 0;
        EXPECT_EQ(IntPinHigh(), !low);
        EXPECT_EQ(Text(pcf8583::kIntLabel), low ? "_INT: 0" : "_INT: 1");
        return low;
    }
    // An OSCO level through its register, one host state after the last.
    void Osco(uint32_t level)
    {
        // The chip takes one OSCO level per host state. Without this step a second call in the
        // same state would go unseen and its edge would be lost.
        host().advanceStates(1);
        SetRegister("PCF8583_OSCO_0", level);
    }
};

TEST_F(PCF8583Test, PowerOnStateTimersAndRegisters)
{
    Open();
    // Registers 5 and 6 start at 1 because date and month have no zero: the clock wakes at 1
    // January of year 0, weekday 0.
    EXPECT_EQ(Regs(0, 15), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_dlg->m_bCmdAck, 0);
    EXPECT_EQ(m_chip->m_nTickStates, 10'000);
    EXPECT_EQ(m_chip->m_nSecondStates, 1'000'000);
    // Compared with the present state count, so this holds as long as no host state passes between
    // adding the chip and this line.
    EXPECT_EQ(host().timers().dueTime(g_timerPCF8583Tick), host().states() + 10'000);
    EXPECT_EQ(host().timers().dueTime(g_timerPCF8583Second), host().states() + 1'000'000);
    // The RAM starts at word address 8, and one address byte reaches 255, which leaves 256 - 8 =
    // 248 bytes.
    EXPECT_EQ(m_chip->RamSize(), 248) << "the database's 256 bytes, as far as the addresses reach";
    EXPECT_EQ(m_chip->m_nViewLength, 240);
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), "RTC & 240 Byte RAM");
    EXPECT_EQ(m_chip->CreateView(), "RTC & 240 Byte RAM");
    const std::pair<unsigned int, std::string> lines[] = {
        {pcf8583::kTimeLine, "Time: 00.00.00.00"},   {pcf8583::kTimerLine, "Counter: (disabled)"},
        {pcf8583::kDateLine, "Date: 01.01.00"},      {pcf8583::kAlarmLine, ""},
        {pcf8583::kControlLine, "Ctrl: 0x00"},       {pcf8583::kAlarmControlLine, "Alarm Ctrl: 0x00 (disabled)"},
        {pcf8583::kIntLabel, "_INT: 1"},
    };
    for (const auto& [id, text] : lines)
        EXPECT_EQ(Text(id), text) << id;
    // Both lines idle high. For OSCO this means a test must pull the level low before it can
    // produce its first rising edge.
    for (const char* name : {"PCF8583_INT_0", "PCF8583_OSCO_0"}) {
        const sim::Vtreg* reg = host().vtregs().get(host().findVtreg(name));
        ASSERT_NE(reg, nullptr) << name;
        EXPECT_EQ(reg->type, uint32_t(AGSI_VTR_BYTE));
        EXPECT_EQ(Register(name), 1u) << name;
    }
    EXPECT_TRUE(IntPinHigh());
}

TEST_F(PCF8583Test, LabelsHexViewAndExtraLinesInTheirPlaces)
{
    Open(true);
    const int h = m_dlg->m_nRowHeight;
    const int half = m_dlg->m_nRowWidth / 2;
    // Rows are one pixel apart and two labels share each: with a height of 20, row 2 starts at 10
    // + 2 * 21 = 52 and ends at 72.
    auto row = [&](int n, int column) {
        const int top = 10 + n * (h + 1);
        return kit::Rect{5 + column * half, top, 5 + (column + 1) * half, top + h};
    };
    const std::pair<unsigned int, kit::Rect> places[] = {
        {pcf8583::kTimeLine, row(0, 0)}, {pcf8583::kTimerLine, row(0, 1)},        {pcf8583::kDateLine, row(1, 0)},
        {pcf8583::kAlarmLine, row(1, 1)}, {pcf8583::kControlLine, row(2, 0)}, {pcf8583::kAlarmControlLine, row(2, 1)},
    };
    for (const auto& [id, rect] : places)
        EXPECT_EQ(m_dlg->screenToClient(m_dlg->getDlgItem(int(id))->getWindowRect()), rect) << id;

    ASSERT_EQ(m_dlg->m_hexEdits.size(), 1u);
    CDeviceHexEdit* view = m_dlg->m_hexEdits[0];
    EXPECT_EQ(view->m_nCtrlId, pcf8583::kRamView);
    const int viewTop = row(3, 0).top;
    // The width is twice the halved row width, not the row width itself, so an odd row width comes
    // out one pixel narrower here, as it does for the labels.
    EXPECT_EQ(m_dlg->screenToClient(view->getWindowRect()),
              (kit::Rect{5, viewTop - 2, 5 + 2 * half, m_dlg->m_nRowsHeight - 17}));
    EXPECT_EQ(view->data().size(), 240u);
    // The first byte in the view is word address 8, so the alarm registers 8 to 15 appear in it
    // ahead of the plain RAM, and 240 bytes end at address 247.
    EXPECT_EQ(view->addressBase(), 8u);

    // INT takes the free row and advances it; OSCO sits on the next one.
    CHoverLabel* intLabel = m_dlg->m_labels[m_dlg->m_labels.size() - 2];
    CHoverLabel* oscoLabel = m_dlg->m_labels.back();
    EXPECT_EQ(intLabel->m_nCtrlId, pcf8583::kIntLabel);
    EXPECT_EQ(oscoLabel->m_nCtrlId, pcf8583::kOscoLabel);
    EXPECT_EQ(oscoLabel->getWindowText(), "OSCO: 1");
    // The last extra line lies exactly on the free row and leaves it where it is; the INT label
    // before it has moved that row down.
    EXPECT_EQ(m_dlg->screenToClient(oscoLabel->getWindowRect()), m_dlg->m_rcFreeRow);
    EXPECT_EQ(m_dlg->screenToClient(intLabel->getWindowRect()).bottom + 1, m_dlg->m_rcFreeRow.top);

    const std::pair<unsigned int, std::vector<std::string>> tips[] = {
        {pcf8583::kIntLabel, {"Symbol:P3.2", "SFR:0xb0 Bit:2"}},
        {pcf8583::kOscoLabel, {"Symbol:P3.3", "SFR:0xb0 Bit:3"}},
    };
    for (const auto& [id, lines] : tips) {
        CTipEntry* tip = m_chip->m_tip.FindTip(id);
        ASSERT_NE(tip, nullptr) << id;
        EXPECT_EQ(tip->m_lines, lines);
    }
    // The chip's CreateView already ran when the device was added, so this call must return its
    // text without adding controls again.
    const size_t labels = m_dlg->m_labels.size();
    m_chip->CreateView();
    EXPECT_EQ(m_dlg->m_labels.size(), labels) << "a second CreateView builds nothing";

    // A picture of the window with a set clock, in the build's bin directory.
    Write(0x08, {0x90, 0x00, 0x00, 0x30, 0x07});
    Write(0x10, {'P', 'C', 'F', '8', '5', '8', '3'});
    // The clock is set to 07:29:56.00 on 15 March, weekday 2, four seconds before the daily alarm
    // at 07:30:00.00 written above, so that the time, date and alarm lines all have something to
    // show.
    Load(kAlarmOn, {0x00, 0x56, 0x29, 0x07, 0x15, 0x43});
    test::SavePicture(*m_dlg, "pcf8583-window.png");
}

TEST_F(PCF8583Test, SystemMenuItemOpensTheInfoDialog)
{
    Open();
    kit::Menu* menu = m_dlg->getSystemMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->items().size(), 2u);
    EXPECT_EQ(menu->items().back().text, "&About PCF8583 Simulation");
    EXPECT_EQ(menu->items().back().id, unsigned(IDC_DEV_SYS_INFO));
    std::string title;
    // The info dialog is modal and would wait for a user. The hook notes its title and closes it
    // at once, and must be in place before the menu command is chosen.
    kit::test::ScopedModalHook hook([&](kit::Dialog& dlg) {
        title = dlg.getWindowText();
        dlg.endDialog(kit::IdOk);
    });
    ASSERT_TRUE(kit::test::chooseSysCommand(*m_dlg, IDC_DEV_SYS_INFO));
    EXPECT_EQ(title, "Info to PCF8583");
    EXPECT_EQ(m_chip->OnEditValue(0, "12"), "a");
}

TEST_F(PCF8583Test, CommandByteNamesTheRegisterOrTheOffset)
{
    Open();
    // Indexed by word address. The texts are compared to the character, trailing blanks included,
    // and the loop below checks that each is padded to the same 34 characters.
    const char* const texts[16] = {
        "Cmd : 0x00 (Control/status)       ", "Cmd : 0x01 (Set msec )            ",
        "Cmd : 0x02 (Set sec  )            ", "Cmd : 0x03 (Set min  )            ",
        "Cmd : 0x04 (Set hours)            ", "Cmd : 0x05 (Set date)             ",
        "Cmd : 0x06 (Set month)            ", "Cmd : 0x07 (Set timer)            ",
        "Cmd : 0x08 (Set alarm control)    ", "Cmd : 0x09 (Set alarm msec)       ",
        "Cmd : 0x0A (Set alarm sec)        ", "Cmd : 0x0B (Set alarm min)        ",
        "Cmd : 0x0C (Set alarm hours)      ", "Cmd : 0x0D (Set alarm date)       ",
        "Cmd : 0x0E (Set alarm mounth)     ", "Cmd : 0x0F (Set alarm timer)      ",
    };
    for (int word = 0; word < 16; ++word) {
        EXPECT_EQ(std::string(texts[word]).size(), 34u);
        // The handler is called directly here, without the bus: it takes its byte from the dialog,
        // returns the status text, and leaves the acknowledge flags and the word address behind.
        m_dlg->m_byData = uint8_t(word);
        EXPECT_EQ(m_chip->OnCommandByte(), texts[word]);
        EXPECT_EQ(m_dlg->m_bCmdAck, 1);
        EXPECT_EQ(m_dlg->m_bCmdDone, 1);
        EXPECT_EQ(m_chip->m_nAddress, word);
    }
    // From 16 on no register name applies, so the text is the plain offset, here in lower-case
    // hex: 0x7F reads "offset: 0x7f".
    for (int word : {16, 0x7F, 255}) {
        m_dlg->m_byData = uint8_t(word);
        EXPECT_EQ(m_chip->OnCommandByte(), Format("offset: 0x%02x", word));
    }
    // Through the bus: the word address is acknowledged, the line shows it
    // until the STOP.
    m_master.start();
    EXPECT_TRUE(m_master.writeByte(kAddress));
    EXPECT_TRUE(m_master.writeByte(0x0E));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), texts[14]);
    m_master.stop();
}

// One hundredth on from hh:59:59.99 on the given date; the weekday bits (3)
// stay whatever happens.
TEST_F(PCF8583Test, HoursDayCarryAndCalendarSteps)
{
    Open();
    // The weekday sits in bits 5 to 7 beside the BCD month: 3 << 5 is 0x60, and together with
    // February the register holds 0x62.
    constexpr uint8_t kWeekday = 0x60;
    struct Case {
        const char* name;
        uint8_t hours, yearDate, month;
        uint8_t hoursAfter, yearDateAfter, monthAfter;
        const char* time;
        const char* date;
    };
    // The year takes bits 6 and 7 above the BCD date: 0x68 is year 1, date 28, and 0xF1 is year 3,
    // date 31. Year 0 is the leap year, and year 3 wraps to 0. In the hours, bit 7 selects the
    // 12-hour form and bit 6 means PM: 0xD1 is 11 PM, and an hour later comes 0x92, 12 AM of the
    // next date.
    const Case cases[] = {
        {"24 h midnight, 28 Feb year 1", 0x23, 0x68, 0x02, 0x00, 0x41, 0x03, "Time: 00.00.00.00", "Date: 01.03.01"},
        {"28 Feb year 2", 0x23, 0xA8, 0x02, 0x00, 0x81, 0x03, "Time: 00.00.00.00", "Date: 01.03.02"},
        {"28 Feb year 3", 0x23, 0xE8, 0x02, 0x00, 0xC1, 0x03, "Time: 00.00.00.00", "Date: 01.03.03"},
        {"28 Feb year 0 (leap)", 0x23, 0x28, 0x02, 0x00, 0x29, 0x02, "Time: 00.00.00.00", "Date: 29.02.00"},
        {"29 Feb year 0", 0x23, 0x29, 0x02, 0x00, 0x01, 0x03, "Time: 00.00.00.00", "Date: 01.03.00"},
        {"30 Apr", 0x23, 0x30, 0x04, 0x00, 0x01, 0x05, "Time: 00.00.00.00", "Date: 01.05.00"},
        {"30 Jun", 0x23, 0x30, 0x06, 0x00, 0x01, 0x07, "Time: 00.00.00.00", "Date: 01.07.00"},
        {"30 Sep", 0x23, 0x30, 0x09, 0x00, 0x01, 0x10, "Time: 00.00.00.00", "Date: 01.10.00"},
        {"30 Nov", 0x23, 0x30, 0x11, 0x00, 0x01, 0x12, "Time: 00.00.00.00", "Date: 01.12.00"},
        {"30 Jan has a 31st", 0x23, 0x30, 0x01, 0x00, 0x31, 0x01, "Time: 00.00.00.00", "Date: 31.01.00"},
        {"31 Dec year 0", 0x23, 0x31, 0x12, 0x00, 0x41, 0x01, "Time: 00.00.00.00", "Date: 01.01.01"},
        {"31 Dec year 1", 0x23, 0x71, 0x12, 0x00, 0x81, 0x01, "Time: 00.00.00.00", "Date: 01.01.02"},
        {"31 Dec year 2", 0x23, 0xB1, 0x12, 0x00, 0xC1, 0x01, "Time: 00.00.00.00", "Date: 01.01.03"},
        {"31 Dec year 3", 0x23, 0xF1, 0x12, 0x00, 0x01, 0x01, "Time: 00.00.00.00", "Date: 01.01.00"},
        {"09 h to 10 h", 0x09, 0x15, 0x03, 0x10, 0x15, 0x03, "Time: 10.00.00.00", "Date: 15.03.00"},
        {"12 h: 11 AM to 12 PM, same date", 0x91, 0x15, 0x03, 0xD2, 0x15, 0x03, "Time: 12.00.00.00 (PM)",
         "Date: 15.03.00"},
        {"12 h: 11 PM to 12 AM, next date", 0xD1, 0x15, 0x03, 0x92, 0x16, 0x03, "Time: 12.00.00.00 (AM)",
         "Date: 16.03.00"},
        {"12 h: 12 PM to 01 PM", 0xD2, 0x15, 0x03, 0xC1, 0x15, 0x03, "Time: 01.00.00.00 (PM)", "Date: 15.03.00"},
        {"12 h: 12 AM to 01 AM", 0x92, 0x15, 0x03, 0x81, 0x15, 0x03, "Time: 01.00.00.00 (AM)", "Date: 15.03.00"},
        {"12 h: 09 PM to 10 PM", 0xC9, 0x15, 0x03, 0xD0, 0x15, 0x03, "Time: 10.00.00.00 (PM)", "Date: 15.03.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(kClock, {0x99, 0x59, 0x59, c.hours, c.yearDate, uint8_t(kWeekday | c.month)});
        // Separates setting up from counting: if the tick inside Load had counted, the carry would
        // already have happened here.
        EXPECT_EQ(Regs(1, 4), (std::vector<uint8_t>{0x99, 0x59, 0x59, c.hours})) << "nothing counted yet";
        NextTick();
        EXPECT_EQ(Regs(1, 6), (std::vector<uint8_t>{0x00, 0x00, 0x00, c.hoursAfter, c.yearDateAfter,
                                                    uint8_t(kWeekday | c.monthAfter)}));
        EXPECT_EQ(Text(pcf8583::kTimeLine), c.time);
        EXPECT_EQ(Text(pcf8583::kDateLine), c.date);
    }
}

TEST_F(PCF8583Test, WeekdayStaysAsWrittenAcrossManyDays)
{
    Open();
    Load(kClock, {0x00, 0x00, 0x00, 0x00, 0x20, 0xC1});  // 20 January, year 0, weekday 6
    // Forty midnights from 20 January: eleven reach 31 January and twenty-nine more reach 29
    // February, so the run crosses a month end and uses the leap day.
    for (int day = 0; day < 40; ++day) {
        // Writes registers 0 to 4, jumping to 23:59:59.99 while date and month stay as the
        // previous round left them. The stop bit lets the following tick pass uncounted.
        Write(0x00, {kStopped, 0x99, 0x59, 0x59, 0x23});
        NextTick();
        Write(0x00, {kClock});
        NextTick();
    }
    EXPECT_EQ(Regs(5, 6), (std::vector<uint8_t>{0x29, 0xC2})) << "29 February of leap year 0, weekday 6";
    // 0x22 is weekday 1 in the top three bits and month 2 below, so the month has to be written
    // along with the weekday.
    Write(0x06, {0x22});  // the master sets weekday 1
    EXPECT_EQ(m_chip->m_regs[6], 0x22);
}

TEST_F(PCF8583Test, ReadsOfTheClockAnswerFromAConsistentCopy)
{
    Open();
    Load(kClock, {0x00, 0x30, 0x20, 0x10, 0x15, 0x03});
    Ticks(3);
    EXPECT_EQ(Read(0x01, 4), (std::vector<uint8_t>{0x03, 0x30, 0x20, 0x10}));
    NextTick();
    EXPECT_EQ(Read(0x01, 1), (std::vector<uint8_t>{0x04})) << "a new command byte takes a new copy";

    // Hold: the copy taken at the control write answers while the clock runs on.
    Write(0x00, {kHoldBit});
    // The running register goes from 4 to 9 in these five ticks, while the copy keeps the 4 it had
    // at the control write.
    Ticks(5);
    EXPECT_EQ(m_chip->m_regs[1], 0x09);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Read(0x01, 6), (std::vector<uint8_t>{0x04, 0x30, 0x20, 0x10, 0x15, 0x03})) << i;
        Write(0x20, {0x55});  // a RAM write keeps the copy too
        // Moves the clock on between the two reads, so an answer from the live registers would
        // differ from the first one.
        NextTick();
    }
    EXPECT_EQ(Read(0x00, 1), (std::vector<uint8_t>{kHoldBit})) << "register 0 answers itself";
    Write(0x00, {kClock});
    // The hundredths went 4, then 9 after five ticks, then 11 after the two in the loop. They are
    // BCD, so eleven reads as 0x11.
    EXPECT_EQ(Read(0x01, 1), (std::vector<uint8_t>{0x11}));
}

// Alarm enabled, timer units 0 to 5, one tick from 00:59:59.99 (all four
// registers step) and one more (only the hundredths step).
TEST_F(PCF8583Test, TimerCountsAtItsUnit)
{
    Open();
    struct Case {
        uint8_t unit;
        uint8_t afterFirst, afterSecond;
        const char* line;
    };
    // The first tick leads to 01:00:00.00, so hundredths, seconds, minutes and hours (units 1 to
    // 4) each step once. Unit 5 waits for a new day and stays at 0, and unit 0 counts nothing. The
    // second tick moves the hundredths alone.
    const Case cases[] = {
        {0, 0x00, 0x00, "Counter: (disabled)"}, {1, 0x01, 0x02, "Counter: 02"}, {2, 0x01, 0x01, "Counter: 01"},
        {3, 0x01, 0x01, "Counter: 01"},         {4, 0x01, 0x01, "Counter: 01"}, {5, 0x00, 0x00, "Counter: 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.unit));
        // Register 7 is the timer and register 8 the alarm control, whose low bits hold the unit,
        // so both are set in one transfer.
        Write(0x07, {0x00, c.unit});
        Load(kClock | kAlarmOn, {0x99, 0x59, 0x59, 0x00});
        EXPECT_EQ(m_chip->m_regs[7], 0x00) << "register writes do not count";
        NextTick();
        EXPECT_EQ(m_chip->m_regs[7], c.afterFirst);
        NextTick();
        EXPECT_EQ(m_chip->m_regs[7], c.afterSecond);
        EXPECT_EQ(Text(pcf8583::kTimerLine), c.line);
    }
    // With the alarm disabled the timer stands.
    Write(0x07, {0x00, 0x01});
    // Here unit 1 would count on each tick; the cleared alarm bit alone keeps the timer at 0.
    Load(kClock, {0x00});
    Ticks(3);
    EXPECT_EQ(m_chip->m_regs[7], 0x00);
}

TEST_F(PCF8583Test, TimerOverflowRaisesTheFlagAndClearingItReleasesInt)
{
    Open();
    Write(0x07, {0x98, 0x09});  // timer 98; timer interrupt, unit hundredths
    Load(kClock | kAlarmOn, {0x00});
    // A RAM write while the clock runs must not step the timer, which the next line confirms.
    Write(0x10, {0x01, 0x02, 0x03});
    EXPECT_EQ(m_chip->m_regs[7], 0x98);
    NextTick();
    EXPECT_EQ(m_chip->m_regs[7], 0x99);
    EXPECT_EQ(m_chip->m_regs[0] & kTimerFlag, 0);
    EXPECT_FALSE(IntAsserted());
    // The timer is BCD with two digits, so 99 is followed by 00, and that wrap raises the flag.
    NextTick();
    EXPECT_EQ(m_chip->m_regs[7], 0x00);
    EXPECT_EQ(m_chip->m_regs[0] & kTimerFlag, kTimerFlag);
    // 0x05 is the alarm bit 0x04 as written plus the timer flag 0x01 that the chip added.
    EXPECT_EQ(Text(pcf8583::kControlLine), "Ctrl: 0x05");
    EXPECT_TRUE(IntAsserted());

    Write(0x00, {kAlarmOn | kTimerFlag});  // flag kept: INT stays
    EXPECT_TRUE(IntAsserted());
    Write(0x00, {kAlarmOn});
    EXPECT_FALSE(IntAsserted());
    EXPECT_EQ(IntVtreg(), 1u);

    // Without the timer interrupt the flag rises alone.
    Write(0x07, {0x99, 0x01});
    // A single tick suffices, from 99 to 00. Register 8 now lacks bit 3, so the flag rises but INT
    // stays high.
    NextTick();
    EXPECT_EQ(m_chip->m_regs[0] & kTimerFlag, kTimerFlag);
    EXPECT_FALSE(IntAsserted());
}

TEST_F(PCF8583Test, TimerAlarmAtTheAlarmTimerValue)
{
    Open();
    Write(0x07, {0x00, 0xC1});  // alarm interrupt, timer alarm, unit hundredths
    // Register 15 holds the value the timer is compared with, so starting from 0 the third tick
    // matches.
    Write(0x0F, {0x03});
    Load(kClock | kAlarmOn, {0x00});
    EXPECT_EQ(Text(pcf8583::kAlarmLine), "Alarm counter: 03");
    Ticks(2);
    EXPECT_EQ(m_chip->m_regs[0] & kAlarmFlag, 0);
    EXPECT_FALSE(IntAsserted());
    NextTick();
    EXPECT_EQ(m_chip->m_regs[0] & kAlarmFlag, kAlarmFlag);
    EXPECT_TRUE(IntAsserted());
    // The timer still stands at 3, yet clearing the flag does not raise it again: this match is
    // acted on when the timer steps. The count alarm in event mode differs, as its test shows.
    Write(0x00, {kAlarmOn});
    EXPECT_FALSE(IntAsserted());
}

// The clock at 10:20:30.00 on 15 March, weekday 2; the alarm at 10:20:30.01.
TEST_F(PCF8583Test, ClockAlarmsByKind)
{
    Open();
    struct Case {
        const char* name;
        uint8_t control, alarmControl, alarmDate, alarmMonth;
        bool fires;
    };
    // Bits 4 and 5 of the alarm control choose the kind: 0x10 daily, 0x20 weekday, 0x30 dated; bit
    // 7 lets the alarm reach INT. In the dated case that fires, 0xD5 is year 3, date 15, and 0xE3
    // is weekday 7, month 3: date and month alone decide.
    const Case cases[] = {
        {"no clock alarm", kAlarmOn, 0x80, 0x15, 0x43, false},
        {"daily", kAlarmOn, 0x90, 0x01, 0x01, true},
        {"daily without interrupt", kAlarmOn, 0x10, 0x01, 0x01, true},
        {"daily, alarm disabled", kClock, 0x90, 0x01, 0x01, false},
        {"weekday, same weekday", kAlarmOn, 0xA0, 0x01, 0x47, true},
        {"weekday, other weekday", kAlarmOn, 0xA0, 0x15, 0x63, false},
        {"dated, year and weekday differ", kAlarmOn, 0xB0, 0xD5, 0xE3, true},
        {"dated, other date", kAlarmOn, 0xB0, 0x16, 0x43, false},
        {"dated, other month", kAlarmOn, 0xB0, 0x15, 0x44, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(0x08, {c.alarmControl, 0x01, 0x30, 0x20, 0x10, c.alarmDate, c.alarmMonth});
        Load(c.control, {0x00, 0x30, 0x20, 0x10, 0x15, 0x43});
        // At 10:20:30.00 the alarm is still one hundredth ahead, and the writes in Load have
        // cleared any flag from the previous case.
        EXPECT_EQ(m_chip->m_regs[0] & kAlarmFlag, 0);
        NextTick();
        EXPECT_EQ((m_chip->m_regs[0] & kAlarmFlag) != 0, c.fires);
        // With the alarm disabled INT carries the once-a-second signal, so its level says nothing
        // about the alarm and is left unchecked.
        if (c.control == kAlarmOn) {
            EXPECT_EQ(IntAsserted(), c.fires && (c.alarmControl & 0x80) != 0);
        }
        Write(0x00, {kStopped});  // clears the flag and releases INT
        EXPECT_EQ(IntVtreg(), 1u);
    }
    Write(0x08, {0x90});
    // The alarm time is still the one from the last case. The control byte holds just the stop
    // bit, which is why the next line expects "(disabled)".
    EXPECT_EQ(Text(pcf8583::kAlarmLine), "Alarm time: 10.20.30.01");
    EXPECT_EQ(Text(pcf8583::kAlarmControlLine), "Alarm Ctrl: 0x90 (disabled)");
    // 0xD1 is the 12-hour form with the PM bit and BCD 11.
    Write(0x0C, {0xD1});
    EXPECT_EQ(Text(pcf8583::kAlarmLine), "Alarm time: 11.20.30.01 (PM)");
    Write(0x00, {kAlarmOn});
    EXPECT_EQ(Text(pcf8583::kAlarmControlLine), "Alarm Ctrl: 0x90");
}

// While the alarm is disabled INT changes level once a second, stopped and
// in test mode too, but never in event mode.
TEST_F(PCF8583Test, IntTogglesEachSecondWhileTheAlarmIsDisabled)
{
    Open();
    struct Case {
        uint8_t control;
        bool toggles;
    };
    const Case cases[] = {
        {kClock, true},          {0x10, true},     {kStopped, true},           {kTest, true},
        {kEvent, false},         {kAlarmOn, false}, {kEvent | kAlarmOn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.control));
        Write(0x00, {c.control});
        for (int second = 0; second < 3; ++second) {
            // Each second is judged against the level just before it, because INT carries its
            // level over from one case to the next.
            const uint32_t before = IntVtreg();
            Seconds(1);
            EXPECT_EQ(IntVtreg() != before, c.toggles) << second;
            EXPECT_EQ(IntPinHigh(), IntVtreg() == 1u);
        }
    }
}

TEST_F(PCF8583Test, OneHourOfHostStatesIsOneHourOnTheClock)
{
    struct Case {
        uint32_t crystal;
        int tickStates, secondStates;
    };
    for (const Case& c : {Case{k12MHz, 10'000, 1'000'000}, Case{k11MHz, 9'216, 921'600}}) {
        SCOPED_TRACE(c.crystal);
        Open(false, c.crystal);
        EXPECT_EQ(m_chip->m_nTickStates, c.tickStates);
        EXPECT_EQ(m_chip->m_nSecondStates, c.secondStates);
        Load(kClock, {0x00, 0x00, 0x00, 0x00});
        // 360,000 ticks must add up exactly: one tick too few would leave 00:59:59.99, and one too
        // many would show 1 in the hundredths.
        Seconds(3600);
        EXPECT_EQ(Regs(1, 4), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x01}));
        EXPECT_EQ(Text(pcf8583::kTimeLine), "Time: 01.00.00.00");
        m_module.toggleList();  // closes the list: the next run starts afresh
    }
}

TEST_F(PCF8583Test, EventModeCountsRisingOscoEdgesOncePerHostState)
{
    Open();
    Load(kEvent, {0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(Text(pcf8583::kTimeLine), "Count: 000000");
    EXPECT_EQ(Text(pcf8583::kDateLine), "");
    Ticks(3);
    EXPECT_EQ(Regs(1, 3), (std::vector<uint8_t>{0, 0, 0})) << "the clock stands";

    struct Step {
        uint32_t level;
        uint8_t count;
    };
    // The line starts high, so the first step only lowers it. A count follows each change from 0
    // to 1; a repeated 1 and a falling edge leave the count alone.
    for (const Step& s : {Step{0, 0}, Step{1, 1}, Step{1, 1}, Step{0, 1}, Step{1, 2}, Step{0, 2}, Step{1, 3}}) {
        Osco(s.level);
        EXPECT_EQ(m_chip->m_regs[1], s.count) << s.level;
        EXPECT_EQ(m_chip->m_nOscoLevel, int(s.level));
    }
    EXPECT_EQ(Text(pcf8583::kTimeLine), "Count: 000003");

    // Two writes in one host state: the second is not seen.
    Osco(0);
    // Writes the register without the host step that Osco makes, so it falls in the same state as
    // the 0 before it and the chip keeps the old level.
    ASSERT_TRUE(host().setVtreg("PCF8583_OSCO_0", 1));
    EXPECT_EQ(m_chip->m_nOscoLevel, 0);
    // The register already holds 1, but writing it again in a new state is seen, and the chip,
    // still at level 0, counts the edge.
    Osco(1);
    EXPECT_EQ(m_chip->m_regs[1], 0x04);

    // Stopped, and in the clock modes, edges do not count.
    for (uint8_t control : {uint8_t(kEvent | kStopped), kTest}) {
        // The two host states per round are far fewer than a tick, so in the clock mode a change
        // of register 1 could come from the edge alone.
        Write(0x00, {control});
        Osco(0);
        Osco(1);
        EXPECT_EQ(m_chip->m_regs[1], 0x04) << int(control);
    }
}

TEST_F(PCF8583Test, OscoPinCountsThroughItsSfrWatch)
{
    Open(true);
    Load(kEvent, {0x00, 0x00, 0x00, 0x00});
    for (int edge = 1; edge <= 3; ++edge) {
        // The pin obeys the same limit of one level per host state as the register, so each change
        // gets a state of its own.
        host().advanceStates(1);
        host().writePortBit(3, 3, false);
        EXPECT_EQ(Text(pcf8583::kOscoLabel), "OSCO: 0");
        host().advanceStates(1);
        host().writePortBit(3, 3, true);
        EXPECT_EQ(Text(pcf8583::kOscoLabel), "OSCO: 1");
        EXPECT_EQ(m_chip->m_regs[1], edge);
    }
    // The pin is high at this point. The chip keeps one OSCO level fed from both sources, so a low
    // from the register followed by a high makes the fourth edge.
    Osco(0);  // the register still works beside the pin
    Osco(1);
    EXPECT_EQ(m_chip->m_regs[1], 0x04);
}

TEST_F(PCF8583Test, EventCountCarriesAndCountAlarm)
{
    Open();
    Load(kEvent, {0x99, 0x99, 0x99, 0x05});
    Osco(0);
    Osco(1);
    // Six nines roll over into register 4, which goes from 05 to 06. The count line shows just the
    // six digits and so returns to zero.
    EXPECT_EQ(Regs(1, 4), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x06}));
    EXPECT_EQ(Text(pcf8583::kTimeLine), "Count: 000000");

    // The count alarm at 000100 fires there and at no other count.
    Write(0x08, {0x90, 0x00, 0x01, 0x00});
    // The count starts at 95, so in the loop below the variable is the value reached after that
    // round's edge.
    Load(kEvent | kAlarmOn, {0x95, 0x00, 0x00, 0x00});
    EXPECT_EQ(Text(pcf8583::kAlarmLine), "Count alarm: 000100");
    for (int count = 96; count <= 110; ++count) {
        // Clearing the flag releases INT; at 000100 the write's own check
        // raises both again at once.
        Write(0x00, {kEvent | kAlarmOn});
        const bool before = (m_chip->m_regs[0] & kAlarmFlag) != 0;
        // In round 101 the count still stands at 100 when the control byte is written, so the flag
        // is back before the edge. The edge to 101 does not clear it; the write in round 102 does.
        EXPECT_EQ(before, count == 101) << count;
        Osco(0);
        Osco(1);
        const bool after = (m_chip->m_regs[0] & kAlarmFlag) != 0;
        EXPECT_EQ(after && !before, count == 100) << count;
        EXPECT_EQ(IntAsserted(), count == 100 || count == 101) << count;
    }
    // One edge gives 010100: the lower four digits equal the alarm's 0100, and the differing top
    // pair alone must prevent the match.
    Load(kEvent | kAlarmOn, {0x99, 0x00, 0x01});
    Osco(0);
    Osco(1);
    EXPECT_EQ(m_chip->m_regs[0] & kAlarmFlag, 0) << "count 010100 is no match";
}

// The count alarm compares the count's six digits (registers 1 to 3) with
// the alarm registers 9 to 11: the carries in register 4 and the alarm hours
// take no part. The count steps from 123455 to 123456.
TEST_F(PCF8583Test, CountAlarmComparesTheSixDigitsOnly)
{
    Open();
    struct Case {
        const char* name;
        uint8_t carries;
        uint8_t alarm[4];  // registers 9 to 12
        bool fires;
    };
    const Case cases[] = {
        {"six digits match; carries and alarm hours differ", 0x07, {0x56, 0x34, 0x12, 0x42}, true},
        {"hundredths differ", 0x00, {0x57, 0x34, 0x12, 0x00}, false},
        {"seconds differ", 0x00, {0x56, 0x35, 0x12, 0x00}, false},
        {"minutes differ", 0x00, {0x56, 0x34, 0x13, 0x00}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(0x08, {0x90, c.alarm[0], c.alarm[1], c.alarm[2], c.alarm[3]});
        // Loads 123455 with the lowest pair in register 1, so a single edge brings the count to
        // the alarm value in the first case.
        Load(kEvent | kAlarmOn, {0x55, 0x34, 0x12, c.carries});
        ASSERT_FALSE(IntAsserted());
        Osco(0);
        Osco(1);
        // Read over the bus, which shows that the count, with the carries in register 4 untouched,
        // also reaches the master in event mode.
        EXPECT_EQ(Read(0x01, 4), (std::vector<uint8_t>{0x56, 0x34, 0x12, c.carries}));
        EXPECT_EQ((Read(0x00, 1)[0] & kAlarmFlag) != 0, c.fires);
        EXPECT_EQ(IntAsserted(), c.fires);
        Write(0x00, {kStopped});  // clears the flag and releases INT
    }
}

// In event mode the timer flag marks register 4 passing 99 (a hundred
// million events), not every carry into it; the timer itself stands.
TEST_F(PCF8583Test, EventModeTimerFlagWhenTheCarriesPass99)
{
    Open();
    struct Case {
        uint8_t carries, carriesAfter;
        bool flag;
    };
    // Register 4 is BCD: 0x09 goes to 0x10 without a flag, and 0x99 goes to 0x00 with one.
    for (const Case& c : {Case{0x09, 0x10, false}, Case{0x42, 0x43, false}, Case{0x99, 0x00, true}}) {
        SCOPED_TRACE(int(c.carries));
        Write(0x07, {0x00, 0x09});  // timer 0; timer interrupt, unit 1
        Load(kEvent | kAlarmOn, {0x99, 0x99, 0x99, c.carries});
        Osco(0);
        Osco(1);
        EXPECT_EQ(m_chip->m_regs[4], c.carriesAfter);
        // Checked in the flagged case too: the timer flag is then up although the timer register
        // has not moved.
        EXPECT_EQ(m_chip->m_regs[7], 0x00);
        EXPECT_EQ((m_chip->m_regs[0] & kTimerFlag) != 0, c.flag);
        EXPECT_EQ(IntAsserted(), c.flag);
        Write(0x00, {kEvent | kAlarmOn});
        EXPECT_FALSE(IntAsserted());
    }
}

TEST_F(PCF8583Test, AlarmRegistersAndRamShareTheView)
{
    Open();
    m_master.start();
    // One transfer in which the chip counts the address up: 0x00 goes to register 8, 0x11 to 0x17
    // to registers 9 to 15, and 0xA5 and 0x5A to word addresses 16 and 17.
    for (uint8_t byte : {kAddress, uint8_t(0x08), uint8_t(0x00), uint8_t(0x11), uint8_t(0x12), uint8_t(0x13),
                         uint8_t(0x14), uint8_t(0x15), uint8_t(0x16), uint8_t(0x17), uint8_t(0xA5), uint8_t(0x5A)})
        EXPECT_TRUE(m_master.writeByte(byte)) << int(byte);
    // The status line names the address of the last byte written, 17, which is 0x11 in hex.
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: 0x11");
    m_master.stop();
    EXPECT_EQ(Regs(9, 15), (std::vector<uint8_t>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
    const std::vector<uint8_t> ram(m_chip->m_pRam.begin(), m_chip->m_pRam.begin() + 10);
    // RAM index is word address minus 8, so the first eight bytes mirror the alarm registers and
    // the write at 16 lands at index 8.
    EXPECT_EQ(ram, (std::vector<uint8_t>{0x00, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0xA5, 0x5A}));
    const std::vector<uint8_t>& shown = m_dlg->m_hexEdits[0]->data();
    EXPECT_EQ(std::vector<uint8_t>(shown.begin(), shown.begin() + 10), ram);

    // Reads of 8 to 15 answer from the registers.
    m_chip->m_pRam[3] = 0xEE;
    // The changed byte belongs to word address 11. The bus still answers 0x13 there, which shows
    // that the register and not its mirror is read.
    EXPECT_EQ(Read(0x08, 10), (std::vector<uint8_t>{0x00, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0xA5, 0x5A}));
}

TEST_F(PCF8583Test, EndOfTheAddressRange)
{
    Open();
    m_master.start();
    EXPECT_TRUE(m_master.writeByte(kAddress));
    EXPECT_TRUE(m_master.writeByte(0xFE));
    EXPECT_TRUE(m_master.writeByte(0xAB));
    EXPECT_TRUE(m_master.writeByte(0xCD)) << "a write at 255 is acknowledged";
    // After the byte at 255 the address stands at 256 and does not wrap to 0, so a further byte is
    // refused instead of overwriting the control register.
    EXPECT_FALSE(m_master.writeByte(0xEF)) << "the next one is not";
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: 0x100");
    m_master.stop();
    // Word address 254 less the offset of 8 gives index 246, and the last RAM byte is index 247.
    EXPECT_EQ(m_chip->m_pRam[246], 0xAB);
    EXPECT_EQ(m_chip->m_pRam[247], 0xCD);
    EXPECT_EQ(m_chip->m_nAddress, 256);
    // Bytes past the end read as 0, and the address stays at 256 however many are asked for.
    EXPECT_EQ(Read(0xFE, 4), (std::vector<uint8_t>{0xAB, 0xCD, 0x00, 0x00}));
    EXPECT_EQ(m_chip->m_nAddress, 256);
    EXPECT_EQ(Read(0xFF, 1), (std::vector<uint8_t>{0xCD})) << "a new command byte sets the address again";
}

// The RAM is as large as "MemSize" says; the word addresses end where it
// ends (never inside the registers), and without a usable size only the
// registers answer.
TEST_F(PCF8583Test, RamSizeFromTheChipDatabase)
{
    struct Case {
        const char* name;
        const char* memSizeLine;
        int ramSize, end, viewLength;
    };
    // The end is 8 plus the RAM size, so 100 bytes end at 108. The RAM is capped at 248 bytes and
    // the view at 240. With no RAM the end is 16, since registers 8 to 15 still have to be
    // reachable.
    const Case cases[] = {
        {"100 bytes", "MemSize: 100\n", 100, 108, 100},
        {"248 bytes", "MemSize: 248\n", 248, 256, 240},
        {"300 bytes: what the addresses reach", "MemSize: 300\n", 248, 256, 240},
        {"two thousand million: no such allocation", "MemSize: 2000000000\n", 248, 256, 240},
        {"not a number", "MemSize: many\n", 0, 16, 0},
        {"negative", "MemSize: -5\n", 0, 16, 0},
        {"missing", "", 0, 16, 0},
    };
    const auto folder = test::FreshTestFolder("pcf8583-");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before Open, because the chip takes its size from this section when it is added.
        test::WriteAll(folder / "I2CChip.cdb", std::string("[PCF8583]\nAddress: 0xA0\nAddressSetup: A0\n"
                                                           "AddConnect: _INT\nAddConnect1: OSCO\n"
                                                           "ChipType: Clock/Calendar\nMaxSpeed: 100kHz\n") +
                                                   c.memSizeLine);
        // The chip database is found in the folder of the help file's path, so pointing the path
        // at the test folder selects the file just written.
        g_helpPath = (folder / "Wendra.HLP").string();
        Open();
        EXPECT_EQ(m_chip->RamSize(), c.ramSize);
        EXPECT_EQ(m_chip->AddressEnd(), c.end);
        EXPECT_EQ(m_chip->m_nViewLength, c.viewLength);
        EXPECT_EQ(m_dlg->m_hexEdits[0]->data().size(), size_t(c.viewLength));

        // The last usable address: 107, 255 or 15 in these cases. The end is at most 256, so the
        // result fits a byte.
        const uint8_t last = uint8_t(c.end - 1);
        // The four answers are for the bus address, the word address, the byte at the last place
        // and the byte behind it, which is refused.
        EXPECT_EQ(m_master.write(kAddress, {last, 0x3C, 0x77}), (std::vector<bool>{true, true, true, false}));
        EXPECT_EQ(Read(last, 3), (std::vector<uint8_t>{0x3C, 0x00, 0x00}));
        Write(0x0F, {0x42});
        EXPECT_EQ(m_chip->m_regs[15], 0x42) << "the registers need no RAM";
        // Closing the list removes the device, so the next case builds a new chip from its own
        // database text.
        m_module.toggleList();
    }
}

TEST_F(PCF8583Test, OnlyTheNewestClockIsServed)
{
    Open();
    CDeviceDlg* newer = Add(0xA2, false);
    auto* newest = dynamic_cast<Chip*>(newer->m_pDevice);
    ASSERT_NE(newest, nullptr);
    // The timers are global and serve the one clock this pointer names; adding a device moves it
    // to the new one.
    EXPECT_EQ(g_pPCF8583, newest);
    Ticks(3);
    EXPECT_EQ(newest->m_regs[1], 0x03);
    // The older clock is also set running, so its zero shows that it no longer receives ticks.
    EXPECT_EQ(m_chip->m_regs[1], 0x00);
}

// The older clock deleted, the newest keeps its timers.
TEST_F(PCF8583Test, DeletingAnOlderClockLeavesTheNewestServed)
{
    Open();
    CDeviceDlg* newer = Add(0xA2, false);
    auto* newest = dynamic_cast<Chip*>(newer->m_pDevice);
    ASSERT_NE(newest, nullptr);
    // Row 0 is the clock from Open. m_chip belonged to it, so everything below goes through the
    // newer chip or the bus.
    DeleteRow(0);
    ASSERT_EQ(m_list->m_devices.size(), 1u);
    // Removing a clock must reset the global pointer and the timers only if they belong to that
    // clock; otherwise the remaining one would stop counting.
    EXPECT_EQ(g_pPCF8583, newest);
    Ticks(3);
    EXPECT_EQ(m_master.write(0xA2, {0x01}), (std::vector<bool>{true, true}));
    // The read carries no word address of its own; it uses register 1 as set by the write before
    // it, and three ticks give 0x03.
    EXPECT_EQ(m_master.read(0xA2, 1), std::vector<uint8_t>{0x03});
}

}  // namespace
