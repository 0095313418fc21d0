/*
 * Emulates a clock and event counter with RAM, its time and count kept in BCD registers. A 10 ms
 * timer, or rising OSCO edges in event mode, drive AdvanceClock, which carries through the
 * registers, steps the timer, checks alarms and redraws the texts; register writes call it with
 * tick 0 to do this without counting. Bus reads and writes share a word address that advances
 * after each byte taken or given, and time reads come from the snapshot m_hold. Reset prepares the
 * RAM, controls, host registers and timers that the other methods use.
 */
#include "chips/DevicePCF8583.h"

#include <algorithm>

#include "base/Format.h"
#include "bus/ChipWindow.h"
#include "bus/DeviceDlgIds.h"
#include "chips/ChipParams.h"
#include "chips/ExtraLine.h"
#include "chips/VirtualRegister.h"
#include "host/HostLink.h"

using namespace pcf8583;

CDevicePCF8583* g_pPCF8583 = nullptr;
AgsiTimerHandle g_timerPCF8583Tick = 0;
AgsiTimerHandle g_timerPCF8583Second = 0;
uint64_t g_pcf8583OscoStamp = 0;

namespace {

// A host callback of the clock: the method on the newest instance.
template <auto Method>
constexpr AgsiCallback Serve = ServeNewest<CDevicePCF8583, g_pPCF8583, Method>;

}  // namespace

// One reaction per host state, whether the register or the pin was written.
void PCF8583OscoWatchProc()
{
    const uint64_t now = HostStates();
    if (now == g_pcf8583OscoStamp)
        return;
    g_pcf8583OscoStamp = now;
    Serve<&CDevicePCF8583::OnOscoChanged>();
}

namespace {

// Control/status: stop counting, hold the last count for reads, the
// function mode, the alarm enable and the two flags.
constexpr uint8_t kStop = 0x80;
constexpr uint8_t kHold = 0x40;
constexpr uint8_t kModeBits = 0x30;
constexpr uint8_t kEventOrTestMode = 0x20;  // both clock modes have it clear
constexpr uint8_t kEventMode = 0x20;        // the mode bits of the event counter
constexpr uint8_t kAlarmEnable = 0x04;
constexpr uint8_t kAlarmFlag = 0x02;
constexpr uint8_t kTimerFlag = 0x01;

// Hours: the 12-hour format, the PM flag in it, the BCD hours in each format.
constexpr uint8_t k12HourFormat = 0x80;
constexpr uint8_t kPm = 0x40;
constexpr uint8_t kFormatBits = k12HourFormat | kPm;
constexpr uint8_t kHoursBits = 0x3F;
constexpr uint8_t k12HoursBits = 0x1F;

// Year/date: the year 0 to 3 (0 a leap year) above the BCD date.
constexpr uint8_t kYearBits = 0xC0;
constexpr int kYearShift = 6;
constexpr uint8_t kDateBits = 0x3F;

// Weekday/month: the weekday above the BCD month.
constexpr uint8_t kWeekdayBits = 0xE0;
constexpr uint8_t kMonthBits = 0x1F;

// Alarm control: the interrupt enables, the timer alarm, the clock alarm
// kind (the count alarm in event mode) and the timer's unit.
constexpr uint8_t kAlarmInt = 0x80;
constexpr uint8_t kTimerAlarm = 0x40;
constexpr int kClockAlarmShift = 4;
constexpr uint8_t kTimerInt = 0x08;
constexpr uint8_t kTimerUnitBits = 0x07;

// The values are the two-bit field of the alarm control register as ClockAlarmKind extracts it, so
// their order is fixed.
enum ClockAlarm : int { kNoAlarm, kDailyAlarm, kWeekdayAlarm, kDatedAlarm };
// In event mode the daily alarm's bits ask for the count alarm.
constexpr int kCountAlarm = kDailyAlarm;

int Year(uint8_t yearDate) { return yearDate >> kYearShift; }

// Indexed by word address, so the order must follow the register numbers; OnCommandByte checks the
// range first.
const char* const kRegisterTexts[kRegisterCount] = {
    "Cmd : 0x00 (Control/status)       ", "Cmd : 0x01 (Set msec )            ",
    "Cmd : 0x02 (Set sec  )            ", "Cmd : 0x03 (Set min  )            ",
    "Cmd : 0x04 (Set hours)            ", "Cmd : 0x05 (Set date)             ",
    "Cmd : 0x06 (Set month)            ", "Cmd : 0x07 (Set timer)            ",
    "Cmd : 0x08 (Set alarm control)    ", "Cmd : 0x09 (Set alarm msec)       ",
    "Cmd : 0x0A (Set alarm sec)        ", "Cmd : 0x0B (Set alarm min)        ",
    "Cmd : 0x0C (Set alarm hours)      ", "Cmd : 0x0D (Set alarm date)       ",
    "Cmd : 0x0E (Set alarm mounth)     ", "Cmd : 0x0F (Set alarm timer)      ",
};

// One BCD step: a units digit above 9 carries into the tens digit; a tens
// digit that would pass maxTens wraps the register to 0x00 and gives a carry.
bool BcdStep(uint8_t& value, int maxTens)
{
    // The caller has already added one. With maxTens 5, 0x19 arrives as 0x1A and becomes 0x20,
    // while 0x59 arrives as 0x5A and becomes 0x00 with a carry. Only a units overflow is examined,
    // so a written 0x75 counts on to 0x79 before it wraps.
    if ((value & 0x0F) <= 9)
        return false;
    const int tens = (value >> 4) + 1;
    if (tens > maxTens) {
        value = 0x00;
        return true;
    }
    value = uint8_t(tens << 4);
    return false;
}

// An alarm control value of 0xB0 gives (0xB0 >> 4) & 3 = 3, the dated alarm; the enable bit 0x80
// is masked away.
int ClockAlarmKind(const uint8_t* regs) { return (regs[kAlarmControl] >> kClockAlarmShift) & 0x03; }

// The clock's or the alarm's time from the four registers that start at its
// hundredths; the 12-hour format adds AM or PM.
std::string TimeText(const uint8_t* hundredths)
{
    // Offsets are taken relative to the hundredths, which works for both blocks because the alarm
    // registers follow the order of the clock registers.
    auto digits = [hundredths](int reg) { return CDevicePCF8583::BcdToInt(hundredths[reg - kHundredths]); };
    const uint8_t hours = hundredths[kHours - kHundredths];
    // The mask removes the format and PM bits before conversion: 0xD1 shows as 11, and the test
    // below adds (PM).
    std::string text = Format("%02d.%02d.%02d.%02d", CDevicePCF8583::BcdToInt(hours & kHoursBits), digits(kMinutes),
                              digits(kSeconds), digits(kHundredths));
    if ((hours & k12HourFormat) != 0)
        text += (hours & kPm) != 0 ? " (PM)" : " (AM)";
    return text;
}

}  // namespace

// Date and month count from 1, so they cannot start at zero like the time. Reset itself does not
// assign these registers.
CDevicePCF8583::CDevicePCF8583(CChipWindow* wnd) : CChipModel(wnd)
{
    m_regs[kYearDate] = 0x01;      // date 1, year 0
    m_regs[kWeekdayMonth] = 0x01;  // month 1, weekday 0
}

std::string CDevicePCF8583::OnEditValue(unsigned int /*id*/, std::string /*text*/)
{
    return "a";
}

void CDevicePCF8583::Reset()
{
    // The order matters: the RAM must be sized before CreateView shows it, and CreateView sets the
    // _INT level that DefineVtregs then publishes.
    BeginReset();
    m_nAddress = 0;
    // No RAM without a usable "MemSize"; the registers answer all the same.
    // Bytes past word address 255 could never be reached, so none are kept.
    const int memSize = IntChipParam(*m_pWnd, "MemSize").value_or(0);
    m_pRam.assign(size_t(std::clamp(memSize, 0, kAddressEnd - m_nViewBase)), 0);
    // The view shows at most 240 bytes and never more than the RAM holds, so SetHexData is not
    // given a length beyond the buffer.
    m_nViewLength = std::min(240, RamSize());
    CreateView();
    DefineVtregs();
    StartTimers();
}

int CDevicePCF8583::AddressEnd() const
{
    // The lower bound keeps all the registers addressable when there is no RAM; the upper bound
    // keeps the address within one byte.
    return std::clamp(m_nViewBase + RamSize(), int(kRegisterCount), kAddressEnd);
}

bool CDevicePCF8583::EventMode() const
{
    // Both mode bits are compared, so 0x30 is not event mode. ClockRuns and TimerCounts refuse it
    // as well, which leaves that mode without any counting.
    return (Control() & kModeBits) == kEventMode;
}

bool CDevicePCF8583::AlarmEnabled() const
{
    return (Control() & kAlarmEnable) != 0;
}

bool CDevicePCF8583::ClockRuns() const
{
    return (Control() & (kStop | kEventOrTestMode)) == 0;
}

bool CDevicePCF8583::EventsCount() const
{
    // One comparison covers the stop bit and the mode: 0x20 counts, while 0xA0 has the stop bit
    // set and does not.
    return (Control() & (kStop | kModeBits)) == kEventMode;
}

bool CDevicePCF8583::TimerCounts() const
{
    // The timer needs a clock mode and the alarm enable bit; in event mode it does not step,
    // whatever its unit.
    return (Control() & kEventOrTestMode) == 0 && AlarmEnabled();
}

int CDevicePCF8583::TimerUnit() const
{
    return AlarmControl() & kTimerUnitBits;
}

// Turns a word address into an index from the view base. Callers that may ask for an address
// outside the RAM must test for null.
uint8_t* CDevicePCF8583::RamByte(int address)
{
    const int index = address - m_nViewBase;
    if (index < 0 || index >= RamSize())
        return nullptr;
    return &m_pRam[size_t(index)];
}

// ---------------------------------------------------------------------------
// Timers, INT and OSCO

void CDevicePCF8583::StartTimers()
{
    const float r = StatesPerMs();
    // Timer periods are in host states: at 1000 states per millisecond the tick is 10000 states
    // and the second 1000000.
    m_nTickStates = int(r * 10);
    m_nSecondStates = int(r * 1000);
    g_timerPCF8583Tick = g_hostFuncs.AgsiCreateTimer(Serve<&CDevicePCF8583::OnTickTimer>);
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Tick, uint32_t(m_nTickStates));
    g_timerPCF8583Second = g_hostFuncs.AgsiCreateTimer(Serve<&CDevicePCF8583::OnSecondTimer>);
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Second, uint32_t(m_nSecondStates));
}

void CDevicePCF8583::OnTickTimer()
{
    if (ClockRuns())
        AdvanceClock(1);
    // Set again even while the clock is stopped, because each setting fires once; otherwise no
    // tick would be left to resume counting when the master clears the stop bit.
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Tick, uint32_t(m_nTickStates));
}

void CDevicePCF8583::OnSecondTimer()
{
    // The periodic output runs only with the alarm disabled and outside event mode. Otherwise the
    // level is left to AssertInt and ReleaseInt.
    if (!AlarmEnabled() && !EventMode())
        ToggleInt();
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Second, uint32_t(m_nSecondStates));
}

void CDevicePCF8583::DefineVtregs()
{
    const std::string intName = Format("PCF8583_INT_%d", m_pWnd->m_nId);
    m_hIntVtreg = g_hostFuncs.AgsiDefineVTR(intName.c_str(), AGSI_VTR_BYTE, 0);
    // Publishes the level CreateView has chosen, since the definition above starts the register at
    // 0. This register is an output and has no watch, unlike OSCO below.
    WriteVtreg(m_hIntVtreg, uint32_t(m_nIntLevel));
    const std::string oscoName = Format("PCF8583_OSCO_%d", m_pWnd->m_nId);
    m_hOscoVtreg = DefineWatchedVtreg(oscoName, AGSI_VTR_BYTE, 1, PCF8583OscoWatchProc);
}

void CDevicePCF8583::ToggleInt()
{
    m_nIntLevel = m_nIntLevel == 0 ? 1 : 0;
    WriteVtreg(m_hIntVtreg, uint32_t(m_nIntLevel));
    const PinInfo& line = m_pWnd->m_info.ADD1_Info;
    // The register follows the level in any case; only the pin and its label depend on the wiring.
    if (!IsWired(line))
        return;
    DriveExtraLine(line, m_nIntLevel == 1);
    m_pWnd->SetLabelText(kIntLabel, LineLevelText("_INT", m_nIntLevel == 1), 1);
}

void CDevicePCF8583::AssertInt()
{
    // Presetting the opposite level makes ToggleInt end at 0 whatever the level was, so repeated
    // calls keep the line low and still write the register. ReleaseInt does the reverse and ends
    // at 1.
    m_nIntLevel = 1;
    ToggleInt();
}

void CDevicePCF8583::ReleaseInt()
{
    m_nIntLevel = 0;
    ToggleInt();
}

void CDevicePCF8583::OnOscoChanged()
{
    // Changes outside event counting are not recorded, so m_nOscoLevel keeps the last level seen
    // while events counted.
    if (!EventsCount())
        return;
    const PinInfo& line = m_pWnd->m_info.ADD2_Info;
    // The pin is read only for a wired SFR line: an unwired line's address 0
    // is also what the host reports for a register write.
    const bool fromPin =
        IsWired(line) && line.SFR == 1 && g_hostFuncs.AgsiGetLastMemoryAddress() == line.Address.val;
    const bool high = fromPin ? ReadExtraLine(line) : ReadVtreg(m_hOscoVtreg) != 0;
    const int level = high ? 1 : 0;
    if (level == m_nOscoLevel)
        return;
    m_nOscoLevel = level;
    // Only the rising edge counts: going 1, 0, 1 adds one event, and the falling edge just updates
    // the label.
    if (level == 1)
        AdvanceClock(1);
    m_pWnd->SetLabelText(kOscoLabel, LineLevelText("OSCO", level == 1), 1);
}

// ---------------------------------------------------------------------------
// Counting

void CDevicePCF8583::AdvanceClock(int tick)
{
    uint8_t* r = m_regs;
    const bool eventMode = EventMode();
    const bool counted = tick == 1 && (Control() & kStop) == 0;
    if (counted)
        ++r[kHundredths];
    // Also done for tick 0: hundredths written as 0x9A wrap to 0x00 and carry into the seconds.
    bool carry = BcdStep(r[kHundredths], 9);
    if (counted)
        TimerTickFor(1);
    if (carry) {
        ++r[kSeconds];
        carry = BcdStep(r[kSeconds], eventMode ? 9 : 5);
        // The timer steps when the seconds register changes, not when it wraps, so it is outside
        // the carry test below. Minutes and hours work the same way.
        TimerTickFor(2);
    }
    if (carry) {
        ++r[kMinutes];
        carry = BcdStep(r[kMinutes], eventMode ? 9 : 5);
        TimerTickFor(3);
    }
    bool dayCarry = false;
    if (carry) {
        ++r[kHours];
        StepHours(dayCarry);
        TimerTickFor(4);
    }
    // Compared after all carries have settled, so a half-carried count cannot match.
    if (eventMode && AlarmEnabled() && ClockAlarmKind(r) == kCountAlarm)
        CheckCountAlarm();
    m_pWnd->SetLabelText(kTimeLine, eventMode ? FormatCount() : FormatTime(), 1);
    // The date must advance before it is shown and before CheckClockAlarm, so that a dated alarm
    // at midnight is compared with the new day.
    if (dayCarry)
        DayCarry();
    m_pWnd->SetLabelText(kTimerLine,
                         TimerUnit() != 0 ? Format("Counter: %02d", BcdToInt(r[kTimer])) : "Counter: (disabled)",
                         1);
    m_pWnd->SetLabelText(kAlarmLine, FormatAlarm(), 1);
    if (eventMode) {
        m_pWnd->SetLabelText(kDateLine, "", 1);
    } else {
        m_pWnd->SetLabelText(kDateLine, FormatDate(), 1);
        if (AlarmEnabled())
            CheckClockAlarm();
    }
    // Drawn last because the timer and alarm steps above may have set flags in the control
    // register.
    m_pWnd->SetLabelText(kControlLine, Format("Ctrl: 0x%02x", Control()), 1);
}

// unit: 1 hundredths, 2 seconds, 3 minutes, 4 hours, as the alarm control
// register's timer function numbers them.
void CDevicePCF8583::TimerTickFor(int unit)
{
    // Callers pass 1 to 4 only, so unit 0 and units 5 to 7 match nothing and the timer stands
    // still.
    if (TimerCounts() && TimerUnit() == unit)
        TimerTick();
}

// The hours register after its increment: hours, or in event mode the
// carries out of the count. There the timer flag marks the register passing
// 99, as the timer counting once per million events overflows.
void CDevicePCF8583::StepHours(bool& dayCarry)
{
    uint8_t& h = m_regs[kHours];
    if (EventMode()) {
        // BcdStep comes first in the condition because it must wrap the register even when the
        // alarm is disabled; only the flag and the interrupt depend on the enable bit.
        if (BcdStep(h, 9) && AlarmEnabled()) {
            m_regs[kControlStatus] |= kTimerFlag;
            if ((AlarmControl() & kTimerInt) != 0)
                AssertInt();
        }
        return;
    }
    // Carries into the two tens bits and keeps the format and PM bits: 0x89 (9 AM) was incremented
    // to 0x8A and becomes 0x90 (10 AM).
    if ((h & 0x0F) > 9)
        h = uint8_t((h & kFormatBits) | ((((h >> 4) & 0x03) + 1) & 0x03) << 4);
    if ((h & k12HourFormat) != 0) {
        // The half day changes on reaching 12, not on leaving it: 0x91 (11 AM) steps to 0x92 and
        // turns into 0xD2 (12 PM), while 0xD1 steps to 0xD2 and turns into 0x92 with a day carry.
        if ((h & kHoursBits) == 0x12) {
            if ((h & kPm) != 0) {
                h &= uint8_t(~kPm);  // midnight
                dayCarry = true;
            } else {
                h |= kPm;  // noon
            }
        }
        // The hour after 12 is 1: 0xD3 becomes 0xC1, still PM, with no day carry.
        if ((h & k12HoursBits) == 0x13)
            h = uint8_t((h & kFormatBits) | 0x01);
    } else if ((h & kHoursBits) == 0x24) {
        h = 0x00;
        dayCarry = true;
    }
}

// Next date; the weekday bits are the master's and stay.
void CDevicePCF8583::DayCarry()
{
    uint8_t& yearDate = m_regs[kYearDate];
    uint8_t& weekdayMonth = m_regs[kWeekdayMonth];
    uint8_t date = uint8_t((yearDate & kDateBits) + 1);
    if ((date & 0x0F) > 9)
        date = uint8_t((date & 0x30) + 0x10);
    yearDate = uint8_t((yearDate & kYearBits) | (date & kDateBits));

    // The months in BCD.
    const uint8_t month = weekdayMonth & kMonthBits;
    int length = 31;
    if (month == 0x02)
        length = Year(yearDate) == 0 ? 29 : 28;
    else if (month == 0x04 || month == 0x06 || month == 0x09 || month == 0x11)
        length = 30;
    // Still within the month. In February, date 29 stays in year 0 but passes the length of 28 in
    // years 1 to 3 and goes on to the rollover.
    if (BcdToInt(yearDate & kDateBits) <= length)
        return;

    yearDate = uint8_t((yearDate & kYearBits) | 0x01);
    // The month steps in BCD as well: 0x09 becomes 0x0A and then 0x10.
    uint8_t next = uint8_t(month + 1);
    if ((next & 0x0F) > 9)
        next = uint8_t((next & 0x10) + 0x10);
    weekdayMonth = uint8_t((weekdayMonth & kWeekdayBits) | (next & kMonthBits));
    // BCD values keep decimal order, so 0x13 compares above 0x12. The year has two bits and wraps
    // from 3 to 0.
    if ((weekdayMonth & kMonthBits) > 0x12) {
        weekdayMonth = uint8_t((weekdayMonth & kWeekdayBits) | 0x01);
        const int year = (Year(yearDate) + 1) & 0x03;
        yearDate = uint8_t((year << kYearShift) | (yearDate & kDateBits));
    }
}

void CDevicePCF8583::TimerTick()
{
    uint8_t& timer = m_regs[kTimer];
    ++timer;
    // Passing 99 sets the timer flag whether or not its interrupt is enabled.
    if (BcdStep(timer, 9)) {
        m_regs[kControlStatus] |= kTimerFlag;
        if ((AlarmControl() & kTimerInt) != 0)
            AssertInt();
    }
    // Compared after the wrap, so an alarm value of 0x00 matches on the step from 99 and one step
    // can set both flags.
    if ((AlarmControl() & kTimerAlarm) != 0 && timer == m_regs[kAlarmTimer])
        RaiseAlarmFlag();
}

void CDevicePCF8583::RaiseAlarmFlag()
{
    // The flag is set even with the interrupt disabled, so the master can poll it; it stays until
    // a control write clears it.
    m_regs[kControlStatus] |= kAlarmFlag;
    if ((AlarmControl() & kAlarmInt) != 0)
        AssertInt();
}

void CDevicePCF8583::CheckClockAlarm()
{
    const uint8_t* r = m_regs;
    const int kind = ClockAlarmKind(r);
    if (kind == kNoAlarm)
        return;
    // Compares hundredths to hours as whole bytes, including the format and PM bits, so 0x92 does
    // not match 0x12. A daily alarm needs nothing more.
    bool match = std::equal(r + kHundredths, r + kHours + 1, r + kAlarmHundredths);
    if (kind == kWeekdayAlarm)
        match = match && (r[kWeekdayMonth] & kWeekdayBits) == (r[kAlarmMonth] & kWeekdayBits);
    // The year bits are masked out of the date, so a dated alarm can match in every year.
    if (kind == kDatedAlarm)
        match = match && (r[kYearDate] & kDateBits) == (r[kAlarmDate] & kDateBits) &&
                (r[kWeekdayMonth] & kMonthBits) == (r[kAlarmMonth] & kMonthBits);
    if (match)
        RaiseAlarmFlag();
}

// The count's six digits against the alarm's.
void CDevicePCF8583::CheckCountAlarm()
{
    // The range ends with the minutes; the hours register, which collects carries out of the
    // count, plays no part.
    if (std::equal(m_regs + kHundredths, m_regs + kMinutes + 1, m_regs + kAlarmHundredths))
        RaiseAlarmFlag();
}

// ---------------------------------------------------------------------------
// Texts

int CDevicePCF8583::BcdToInt(uint8_t value)
{
    // 0x59 gives 59. Digits above 9 are not rejected: 0x1A gives 10 + 10 = 20.
    return (value & 0x0F) + 10 * (value >> 4);
}

std::string CDevicePCF8583::FormatTime()
{
    return "Time: " + TimeText(m_regs + kHundredths);
}

std::string CDevicePCF8583::FormatCount()
{
    const uint8_t* r = m_regs;
    // The highest digits come from the minutes register: 0x12, 0x34 and 0x56 in minutes, seconds
    // and hundredths show as 123456.
    return Format("Count: %02d%02d%02d", BcdToInt(r[kMinutes]), BcdToInt(r[kSeconds]), BcdToInt(r[kHundredths]));
}

std::string CDevicePCF8583::FormatDate()
{
    const uint8_t* r = m_regs;
    return Format("Date: %02d.%02d.%02d", BcdToInt(r[kYearDate] & kDateBits), BcdToInt(r[kWeekdayMonth] & kMonthBits),
                  Year(r[kYearDate]));
}

std::string CDevicePCF8583::FormatAlarm()
{
    const uint8_t* r = m_regs;
    if (EventMode()) {
        if (ClockAlarmKind(r) != kCountAlarm)
            return {};
        return Format("Count alarm: %02d%02d%02d", BcdToInt(r[kAlarmMinutes]), BcdToInt(r[kAlarmSeconds]),
                      BcdToInt(r[kAlarmHundredths]));
    }
    // A clock alarm takes precedence over the timer alarm when both are set. With neither, the
    // empty text clears the line.
    if (ClockAlarmKind(r) != kNoAlarm)
        return "Alarm time: " + TimeText(r + kAlarmHundredths);
    if (TimerCounts() && (AlarmControl() & kTimerAlarm) != 0)
        return Format("Alarm counter: %02d", BcdToInt(r[kAlarmTimer]));
    return {};
}

void CDevicePCF8583::ShowAlarmControl()
{
    const char* format = AlarmEnabled() ? "Alarm Ctrl: 0x%02x" : "Alarm Ctrl: 0x%02x (disabled)";
    m_pWnd->SetLabelText(kAlarmControlLine, Format(format, AlarmControl()), 1);
}

void CDevicePCF8583::ShowOffset(int address)
{
    m_pWnd->SetLabelText(IDC_DEV_CMD_STATUS, Format("offset: 0x%02x", address), 1);
}

void CDevicePCF8583::RefreshRamView()
{
    m_pWnd->SetHexData(kRamView, m_pRam.data(), m_nViewLength);
}

// ---------------------------------------------------------------------------
// The bus

std::string CDevicePCF8583::OnCommandByte()
{
    m_pWnd->m_bCmdDone = 1;
    m_pWnd->m_bCmdAck = 1;
    m_nAddress = m_pWnd->m_byData;
    // A new word address ends the read snapshot unless the hold bit is set, so the next time read
    // sees current values.
    if ((Control() & kHold) == 0)
        m_bHoldValid = 0;
    if (m_nAddress < kRegisterCount)
        return kRegisterTexts[m_nAddress];
    return Format("offset: 0x%02x", m_nAddress);
}

void CDevicePCF8583::OnWriteByte()
{
    const uint8_t byte = m_pWnd->m_byData;
    const int a = m_nAddress;
    if ((Control() & kHold) == 0)
        m_bHoldValid = 0;
    if (a >= AddressEnd()) {
        ShowOffset(a);  // neither stored nor acknowledged; the address stays
        return;
    }
    if (a == kControlStatus) {
        const uint8_t old = Control();
        // The old control byte is needed here, before it is overwritten: _INT is released only
        // when a flag goes from 1 to 0 and its interrupt is enabled. Writing 0 to a flag already
        // clear leaves the line alone.
        if ((old & kTimerFlag) != 0 && (byte & kTimerFlag) == 0 && (AlarmControl() & kTimerInt) != 0)
            ReleaseInt();
        if ((old & kAlarmFlag) != 0 && (byte & kAlarmFlag) == 0 && (AlarmControl() & kAlarmInt) != 0)
            ReleaseInt();
        m_regs[kControlStatus] = byte;
        if ((byte & kHold) != 0) {
            // Setting the hold bit freezes the registers below the alarm control for reading,
            // while the counting registers go on.
            std::copy(m_regs, m_regs + kAlarmControl, m_hold);
            m_bHoldValid = 1;
        } else {
            m_bHoldValid = 0;
        }
        m_pWnd->SetLabelText(kControlLine, Format("Ctrl: 0x%02x", Control()), 1);
        // Must follow the store of the control byte, whose alarm enable bit decides whether the
        // line says disabled.
        ShowAlarmControl();
        AdvanceClock(0);
    } else if (a < kAlarmControl) {
        m_regs[a] = byte;
        AdvanceClock(0);
    } else if (a == kAlarmControl) {
        m_regs[kAlarmControl] = byte;
        // The register is copied into the RAM when the RAM covers its address, so the memory view
        // shows it too.
        if (uint8_t* ram = RamByte(kAlarmControl))
            *ram = byte;
        RefreshRamView();
        ShowAlarmControl();
        AdvanceClock(0);
    } else {
        // The remaining alarm registers are stored twice: in m_regs, which the alarm checks use,
        // and in the RAM where it covers them. Higher addresses have only the RAM byte.
        if (a < kRegisterCount) {
            m_regs[a] = byte;
            AdvanceClock(0);
        }
        if (uint8_t* ram = RamByte(a))
            *ram = byte;
        ShowOffset(a);
        RefreshRamView();
    }
    // Reached only when the byte was stored. The address then advances without rolling over, so a
    // long write stops at AddressEnd.
    m_pWnd->m_bAckRequest = 1;
    ++m_nAddress;
}

void CDevicePCF8583::OnReadByte()
{
    const int a = m_nAddress;
    if (a >= AddressEnd())
        return;  // no byte: the master reads 0x00
    if (a == kControlStatus || a >= kAlarmControl) {
        if (a < kRegisterCount) {
            m_pWnd->m_byData = m_regs[a];
        } else {
            // The end test above has already ruled out addresses past the RAM, which the
            // dereference depends on.
            m_pWnd->m_byData = *RamByte(a);
            ShowOffset(a);
        }
    } else {
        // The first time read copies the registers together and later ones use the same copy.
        // Without it, a tick between two bytes could pair hundredths of 99 with the seconds of the
        // following count.
        if (m_bHoldValid == 0) {
            std::copy(m_regs, m_regs + kAlarmControl, m_hold);
            m_bHoldValid = 1;
        }
        m_pWnd->m_byData = m_hold[a];
    }
    ++m_nAddress;
}

// ---------------------------------------------------------------------------
// Controls

std::string CDevicePCF8583::CreateView()
{
    if (FirstViewBuild()) {
        const int half = m_pWnd->m_nRowWidth / 2;
        kit::Rect left{5, 10, 5 + half, 10 + m_pWnd->m_nRowHeight};
        auto addRow = [&](unsigned int leftId, const std::string& leftText, unsigned int rightId,
                          const std::string& rightText) {
            m_pWnd->AddLabel(leftText, left, leftId, 0);
            kit::Rect right{left.right, left.top, left.right + half, left.bottom};
            m_pWnd->AddLabel(rightText, right, rightId, 1);
            // The next row starts where the right label's rectangle stands after its AddLabel
            // call.
            left.top = right.top;
            left.bottom = right.bottom;
        };
        addRow(kTimeLine, FormatTime(), kTimerLine, "Counter: (disabled)");
        addRow(kDateLine, FormatDate(), kAlarmLine, FormatAlarm());
        addRow(kControlLine, Format("Ctrl: 0x%02x", Control()), kAlarmControlLine,
               Format("Alarm Ctrl: 0x%02x (disabled)", AlarmControl()));
        const kit::Rect view{5, left.top, 5 + 2 * half, m_pWnd->m_nRowsHeight - 15};
        m_pWnd->AddHexEdit(view, kRamView, m_pRam.data(), m_nViewLength, m_nViewBase, 0);

        const PinInfo& intLine = m_pWnd->m_info.ADD1_Info;
        if (IsWired(intLine)) {
            m_pWnd->AddLabel(LineLevelText("_INT", true), m_pWnd->m_rcFreeRow, kIntLabel, 1);
            // Matches the high level the label was just built with; otherwise text and state would
            // disagree until the first change.
            m_nIntLevel = 1;
            AddExtraLineTip(m_tip, kIntLabel, intLine);
        }
        const PinInfo& oscoLine = m_pWnd->m_info.ADD2_Info;
        if (IsWired(oscoLine)) {
            m_pWnd->AddLabel(LineLevelText("OSCO", true), m_pWnd->m_rcFreeRow, kOscoLabel, 0);
            // An SFR pin uses the same callback as the OSCO register, whose state stamp then lets
            // only one of them act per host state.
            if (oscoLine.SFR == 1)
                g_hostFuncs.AgsiSetWatchOnSFR(uint32_t(oscoLine.Address.val), PCF8583OscoWatchProc, 1);
            // Starting high means that a first falling edge counts nothing and the rise after it
            // counts one.
            m_nOscoLevel = 1;
            AddExtraLineTip(m_tip, kOscoLabel, oscoLine);
        }
    }
    return "RTC & 240 Byte RAM";
}
