#include "chips/DevicePCF8583.h"

#include <algorithm>

#include "base/Format.h"
#include "bus/DeviceDlg.h"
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

void PCF8583TickTimerProc()
{
    if (g_pPCF8583 != nullptr)
        g_pPCF8583->OnTickTimer();
}

void PCF8583SecondTimerProc()
{
    if (g_pPCF8583 != nullptr)
        g_pPCF8583->OnSecondTimer();
}

// One reaction per host state, whether the register or the pin was written.
void PCF8583OscoWatchProc()
{
    const uint64_t now = HostStates();
    if (now == g_pcf8583OscoStamp)
        return;
    g_pcf8583OscoStamp = now;
    if (g_pPCF8583 != nullptr)
        g_pPCF8583->OnOscoChanged();
}

namespace {

// Control/status register 0.
constexpr uint8_t kStop = 0x80;
constexpr uint8_t kHold = 0x40;
constexpr uint8_t kAlarmEnable = 0x04;
constexpr uint8_t kAlarmFlag = 0x02;
constexpr uint8_t kTimerFlag = 0x01;
// Alarm control register 8.
constexpr uint8_t kAlarmInt = 0x80;
constexpr uint8_t kTimerAlarm = 0x40;
constexpr uint8_t kTimerInt = 0x08;

const char* const kRegisterTexts[16] = {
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

int ClockAlarmKind(const uint8_t* regs) { return (regs[8] >> 4) & 0x03; }

}  // namespace

CDevicePCF8583::CDevicePCF8583(CDeviceDlg* wnd) : CChipModel(wnd)
{
    m_regs[5] = 0x01;  // date 1, year 0
    m_regs[6] = 0x01;  // month 1, weekday 0
    g_pPCF8583 = this;
}

CDevicePCF8583::~CDevicePCF8583()
{
    g_pPCF8583 = nullptr;
}

std::string CDevicePCF8583::OnEditValue(unsigned int /*id*/, std::string /*text*/)
{
    return "a";
}

void CDevicePCF8583::Reset()
{
    m_pWnd->m_bCmdAck = 0;
    m_nAddress = 0;
    // No RAM without a usable "MemSize"; the registers answer all the same.
    // Bytes past word address 255 could never be reached, so none are kept.
    const int memSize = IntChipParam(*m_pWnd, "MemSize").value_or(0);
    m_pRam.assign(size_t(std::clamp(memSize, 0, kAddressEnd - m_nViewBase)), 0);
    m_nViewLength = std::min(240, RamSize());
    m_tip.SetParentWnd(m_pWnd);
    CreateView();
    DefineVtregs();
    StartTimers();
}

int CDevicePCF8583::AddressEnd() const
{
    return std::clamp(m_nViewBase + RamSize(), 16, kAddressEnd);
}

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
    m_nTickStates = int(r * 10);
    m_nSecondStates = int(r * 1000);
    g_timerPCF8583Tick = g_hostFuncs.AgsiCreateTimer(PCF8583TickTimerProc);
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Tick, uint32_t(m_nTickStates));
    g_timerPCF8583Second = g_hostFuncs.AgsiCreateTimer(PCF8583SecondTimerProc);
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Second, uint32_t(m_nSecondStates));
}

void CDevicePCF8583::OnTickTimer()
{
    const uint8_t runMode = m_regs[0] & 0xB0;
    if (runMode == 0x00 || runMode == 0x10)
        AdvanceClock(1);
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Tick, uint32_t(m_nTickStates));
}

void CDevicePCF8583::OnSecondTimer()
{
    if ((m_regs[0] & kAlarmEnable) == 0 && !EventMode())
        ToggleInt();
    g_hostFuncs.AgsiSetTimer(g_timerPCF8583Second, uint32_t(m_nSecondStates));
}

void CDevicePCF8583::DefineVtregs()
{
    const std::string intName = Format("PCF8583_INT_%d", m_pWnd->m_nId);
    m_hIntVtreg = g_hostFuncs.AgsiDefineVTR(intName.c_str(), AGSI_VTR_BYTE, 0);
    WriteVtreg(m_hIntVtreg, uint32_t(m_nIntLevel));
    const std::string oscoName = Format("PCF8583_OSCO_%d", m_pWnd->m_nId);
    m_hOscoVtreg = DefineWatchedVtreg(oscoName, AGSI_VTR_BYTE, 1, PCF8583OscoWatchProc);
}

void CDevicePCF8583::ToggleInt()
{
    m_nIntLevel = m_nIntLevel == 0 ? 1 : 0;
    WriteVtreg(m_hIntVtreg, uint32_t(m_nIntLevel));
    const PinInfo& line = m_pWnd->m_info.ADD1_Info;
    if (!IsWired(line))
        return;
    DriveExtraLine(line, m_nIntLevel == 1);
    m_pWnd->SetLabelText(kIntLabel, m_nIntLevel == 1 ? "_INT: 1" : "_INT: 0", 1);
}

void CDevicePCF8583::AssertInt()
{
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
    if ((m_regs[0] & 0xB0) != 0x20)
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
    if (level == 1)
        AdvanceClock(1);
    m_pWnd->SetLabelText(kOscoLabel, level == 1 ? "OSCO: 1" : "OSCO: 0", 1);
}

// ---------------------------------------------------------------------------
// Counting

void CDevicePCF8583::AdvanceClock(int tick)
{
    uint8_t* r = m_regs;
    const bool eventMode = EventMode();
    const bool counted = tick == 1 && (r[0] & kStop) == 0;
    if (counted)
        ++r[1];
    bool carry = BcdStep(r[1], 9);
    if (counted)
        TimerTickFor(1);
    if (carry) {
        ++r[2];
        carry = BcdStep(r[2], eventMode ? 9 : 5);
        TimerTickFor(2);
    }
    if (carry) {
        ++r[3];
        carry = BcdStep(r[3], eventMode ? 9 : 5);
        TimerTickFor(3);
    }
    bool dayCarry = false;
    if (carry) {
        ++r[4];
        StepHours(dayCarry);
        TimerTickFor(4);
    }
    if (eventMode && (r[0] & kAlarmEnable) != 0 && ClockAlarmKind(r) == 1)
        CheckCountAlarm();
    m_pWnd->SetLabelText(kTimeLine, eventMode ? FormatCount() : FormatTime(), 1);
    if (dayCarry)
        DayCarry();
    m_pWnd->SetLabelText(kTimerLine,
                         TimerUnit() != 0 ? Format("Counter: %02d", BcdToInt(r[7])) : "Counter: (disabled)", 1);
    m_pWnd->SetLabelText(kAlarmLine, FormatAlarm(), 1);
    if (eventMode) {
        m_pWnd->SetLabelText(kDateLine, "", 1);
    } else {
        m_pWnd->SetLabelText(kDateLine, FormatDate(), 1);
        if ((r[0] & kAlarmEnable) != 0)
            CheckClockAlarm();
    }
    m_pWnd->SetLabelText(kControlLine, Format("Ctrl: 0x%02x", r[0]), 1);
}

// The timer counts in the clock modes with the alarm enabled, at its unit.
void CDevicePCF8583::TimerTickFor(int unit)
{
    if ((m_regs[0] & 0x20) == 0 && (m_regs[0] & kAlarmEnable) != 0 && TimerUnit() == unit)
        TimerTick();
}

// Register 4 after its increment: hours, or in event mode the carries out of
// the count. There the timer flag marks register 4 passing 99, as the timer
// counting once per million events overflows.
void CDevicePCF8583::StepHours(bool& dayCarry)
{
    uint8_t& h = m_regs[4];
    if (EventMode()) {
        if (BcdStep(h, 9) && (m_regs[0] & kAlarmEnable) != 0) {
            m_regs[0] |= kTimerFlag;
            if ((m_regs[8] & kTimerInt) != 0)
                AssertInt();
        }
        return;
    }
    if ((h & 0x0F) > 9)
        h = uint8_t((h & 0xC0) | ((((h >> 4) & 0x03) + 1) & 0x03) << 4);
    if ((h & 0x80) != 0) {
        if ((h & 0x3F) == 0x12) {
            if ((h & 0x40) != 0) {
                h &= uint8_t(~0x40);  // midnight
                dayCarry = true;
            } else {
                h |= 0x40;  // noon
            }
        }
        if ((h & 0x1F) == 0x13)
            h = uint8_t((h & 0xC0) | 0x01);
    } else if ((h & 0x3F) == 0x24) {
        h = 0x00;
        dayCarry = true;
    }
}

// Next date; the weekday bits are the master's and stay.
void CDevicePCF8583::DayCarry()
{
    uint8_t& yearDate = m_regs[5];
    uint8_t& weekdayMonth = m_regs[6];
    uint8_t date = uint8_t((yearDate & 0x3F) + 1);
    if ((date & 0x0F) > 9)
        date = uint8_t((date & 0x30) + 0x10);
    yearDate = uint8_t((yearDate & 0xC0) | (date & 0x3F));

    const uint8_t month = weekdayMonth & 0x1F;
    int length = 31;
    if (month == 0x02)
        length = (yearDate >> 6) == 0 ? 29 : 28;
    else if (month == 0x04 || month == 0x06 || month == 0x09 || month == 0x11)
        length = 30;
    if (BcdToInt(yearDate & 0x3F) <= length)
        return;

    yearDate = uint8_t((yearDate & 0xC0) | 0x01);
    uint8_t next = uint8_t(month + 1);
    if ((next & 0x0F) > 9)
        next = uint8_t((next & 0x10) + 0x10);
    weekdayMonth = uint8_t((weekdayMonth & 0xE0) | (next & 0x1F));
    if ((weekdayMonth & 0x1F) > 0x12) {
        weekdayMonth = uint8_t((weekdayMonth & 0xE0) | 0x01);
        const int year = ((yearDate >> 6) + 1) & 0x03;
        yearDate = uint8_t((year << 6) | (yearDate & 0x3F));
    }
}

void CDevicePCF8583::TimerTick()
{
    uint8_t& timer = m_regs[7];
    ++timer;
    if (BcdStep(timer, 9)) {
        m_regs[0] |= kTimerFlag;
        if ((m_regs[8] & kTimerInt) != 0)
            AssertInt();
    }
    if ((m_regs[8] & kTimerAlarm) != 0 && timer == m_regs[15])
        RaiseAlarmFlag();
}

void CDevicePCF8583::RaiseAlarmFlag()
{
    m_regs[0] |= kAlarmFlag;
    if ((m_regs[8] & kAlarmInt) != 0)
        AssertInt();
}

void CDevicePCF8583::CheckClockAlarm()
{
    const uint8_t* r = m_regs;
    const int kind = ClockAlarmKind(r);
    if (kind == 0)
        return;
    bool match = std::equal(r + 1, r + 5, r + 9);
    if (kind == 2)
        match = match && (r[6] & 0xE0) == (r[14] & 0xE0);
    if (kind == 3)
        match = match && (r[5] & 0x3F) == (r[13] & 0x3F) && (r[6] & 0x1F) == (r[14] & 0x1F);
    if (match)
        RaiseAlarmFlag();
}

void CDevicePCF8583::CheckCountAlarm()
{
    if (std::equal(m_regs + 1, m_regs + 4, m_regs + 9))
        RaiseAlarmFlag();
}

// ---------------------------------------------------------------------------
// Texts

int CDevicePCF8583::BcdToInt(uint8_t value)
{
    return (value & 0x0F) + 10 * (value >> 4);
}

std::string CDevicePCF8583::FormatTime()
{
    const uint8_t* r = m_regs;
    std::string text = Format("Time: %02d.%02d.%02d.%02d", BcdToInt(r[4] & 0x3F), BcdToInt(r[3]), BcdToInt(r[2]),
                              BcdToInt(r[1]));
    if ((r[4] & 0x80) != 0)
        text += (r[4] & 0x40) != 0 ? " (PM)" : " (AM)";
    return text;
}

std::string CDevicePCF8583::FormatCount()
{
    return Format("Count: %02d%02d%02d", BcdToInt(m_regs[3]), BcdToInt(m_regs[2]), BcdToInt(m_regs[1]));
}

std::string CDevicePCF8583::FormatDate()
{
    return Format("Date: %02d.%02d.%02d", BcdToInt(m_regs[5] & 0x3F), BcdToInt(m_regs[6] & 0x1F), m_regs[5] >> 6);
}

std::string CDevicePCF8583::FormatAlarm()
{
    const uint8_t* r = m_regs;
    if (EventMode()) {
        if (ClockAlarmKind(r) != 1)
            return {};
        return Format("Count alarm: %02d%02d%02d", BcdToInt(r[11]), BcdToInt(r[10]), BcdToInt(r[9]));
    }
    if (ClockAlarmKind(r) != 0) {
        std::string text = Format("Alarm time: %02d.%02d.%02d.%02d", BcdToInt(r[12] & 0x3F), BcdToInt(r[11]),
                                  BcdToInt(r[10]), BcdToInt(r[9]));
        if ((r[12] & 0x80) != 0)
            text += (r[12] & 0x40) != 0 ? " (PM)" : " (AM)";
        return text;
    }
    if ((r[0] & 0x20) == 0 && (r[0] & kAlarmEnable) != 0 && (r[8] & kTimerAlarm) != 0)
        return Format("Alarm counter: %02d", BcdToInt(r[15]));
    return {};
}

void CDevicePCF8583::ShowAlarmControl()
{
    const char* format = (m_regs[0] & kAlarmEnable) != 0 ? "Alarm Ctrl: 0x%02x" : "Alarm Ctrl: 0x%02x (disabled)";
    m_pWnd->SetLabelText(kAlarmControlLine, Format(format, m_regs[8]), 1);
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
    if ((m_regs[0] & kHold) == 0)
        m_bHoldValid = 0;
    if (m_nAddress < 16)
        return kRegisterTexts[m_nAddress];
    return Format("offset: 0x%02x", m_nAddress);
}

void CDevicePCF8583::OnWriteByte()
{
    const uint8_t byte = m_pWnd->m_byData;
    const int a = m_nAddress;
    if ((m_regs[0] & kHold) == 0)
        m_bHoldValid = 0;
    if (a >= AddressEnd()) {
        ShowOffset(a);  // neither stored nor acknowledged; the address stays
        return;
    }
    if (a == 0) {
        if ((m_regs[0] & kTimerFlag) != 0 && (byte & kTimerFlag) == 0 && (m_regs[8] & kTimerInt) != 0)
            ReleaseInt();
        if ((m_regs[0] & kAlarmFlag) != 0 && (byte & kAlarmFlag) == 0 && (m_regs[8] & kAlarmInt) != 0)
            ReleaseInt();
        m_regs[0] = byte;
        if ((byte & kHold) != 0) {
            std::copy(m_regs, m_regs + 8, m_hold);
            m_bHoldValid = 1;
        } else {
            m_bHoldValid = 0;
        }
        m_pWnd->SetLabelText(kControlLine, Format("Ctrl: 0x%02x", m_regs[0]), 1);
        ShowAlarmControl();
        AdvanceClock(0);
    } else if (a <= 7) {
        m_regs[a] = byte;
        AdvanceClock(0);
    } else if (a == 8) {
        m_regs[8] = byte;
        if (uint8_t* ram = RamByte(8))
            *ram = byte;
        RefreshRamView();
        ShowAlarmControl();
        AdvanceClock(0);
    } else {
        if (a <= 15) {
            m_regs[a] = byte;
            AdvanceClock(0);
        }
        if (uint8_t* ram = RamByte(a))
            *ram = byte;
        ShowOffset(a);
        RefreshRamView();
    }
    m_pWnd->m_bAckRequest = 1;
    ++m_nAddress;
}

void CDevicePCF8583::OnReadByte()
{
    const int a = m_nAddress;
    if (a >= AddressEnd())
        return;  // no byte: the master reads 0x00
    if (a == 0 || a >= 8) {
        if (a <= 15) {
            m_pWnd->m_byData = m_regs[a];
        } else {
            m_pWnd->m_byData = *RamByte(a);
            ShowOffset(a);
        }
    } else {
        if (m_bHoldValid == 0) {
            std::copy(m_regs, m_regs + 8, m_hold);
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
    if (m_bViewBuilt == 0) {
        m_bViewBuilt = 1;
        AddInfoMenuItem();
        const int half = m_pWnd->m_nRowWidth / 2;
        kit::Rect left{5, 10, 5 + half, 10 + m_pWnd->m_nRowHeight};
        auto addRow = [&](unsigned int leftId, const std::string& leftText, unsigned int rightId,
                          const std::string& rightText) {
            m_pWnd->AddLabel(leftText, left, leftId, 0);
            kit::Rect right{left.right, left.top, left.right + half, left.bottom};
            m_pWnd->AddLabel(rightText, right, rightId, 1);
            left.top = right.top;
            left.bottom = right.bottom;
        };
        addRow(kTimeLine, FormatTime(), kTimerLine, "Counter: (disabled)");
        addRow(kDateLine, FormatDate(), kAlarmLine, FormatAlarm());
        addRow(kControlLine, Format("Ctrl: 0x%02x", m_regs[0]), kAlarmControlLine,
               Format("Alarm Ctrl: 0x%02x (disabled)", m_regs[8]));
        const kit::Rect view{5, left.top, 5 + 2 * half, m_pWnd->m_nRowsHeight - 15};
        m_pWnd->AddHexEdit(view, kRamView, m_pRam.data(), m_nViewLength, m_nViewBase, 0);

        const PinInfo& intLine = m_pWnd->m_info.ADD1_Info;
        if (IsWired(intLine)) {
            m_pWnd->AddLabel("_INT: 1", m_pWnd->m_rcFreeRow, kIntLabel, 1);
            m_nIntLevel = 1;
            AddExtraLineTip(m_tip, kIntLabel, intLine);
        }
        const PinInfo& oscoLine = m_pWnd->m_info.ADD2_Info;
        if (IsWired(oscoLine)) {
            m_pWnd->AddLabel("OSCO: 1", m_pWnd->m_rcFreeRow, kOscoLabel, 0);
            if (oscoLine.SFR == 1)
                g_hostFuncs.AgsiSetWatchOnSFR(uint32_t(oscoLine.Address.val), PCF8583OscoWatchProc, 1);
            m_nOscoLevel = 1;
            AddExtraLineTip(m_tip, kOscoLabel, oscoLine);
        }
    }
    return "RTC & 240 Byte RAM";
}
