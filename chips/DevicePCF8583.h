// The PCF8583 clock/calendar with event counter, alarms and RAM. Sixteen
// registers (control/status, time or count, date, timer, alarm control and
// alarms) and RAM behind them share one word address 0 to 255. Time passes
// through two host timers: a tick every 10 ms advances the clock, a second
// timer toggles INT once a second while the alarm is disabled. In event mode
// the clock stands and every rising edge of the OSCO input counts one event.
// INT goes to the register "PCF8583_INT_<id>" and, when wired, to the first
// extra line; OSCO comes from "PCF8583_OSCO_<id>" or the second extra line.
//
// The timers and the OSCO watch serve the newest instance (NewestInstance.h).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chips/ChipModel.h"
#include "chips/NewestInstance.h"

class CDevicePCF8583;
extern CDevicePCF8583* g_pPCF8583;

// The controls of its device window.
namespace pcf8583 {
constexpr unsigned int kRamView = 4000;
constexpr unsigned int kTimeLine = 4001;
constexpr unsigned int kTimerLine = 4002;
constexpr unsigned int kAlarmLine = 4003;
constexpr unsigned int kDateLine = 4004;
constexpr unsigned int kAlarmControlLine = 4005;
constexpr unsigned int kControlLine = 4006;
constexpr unsigned int kIntLabel = 4007;
constexpr unsigned int kOscoLabel = 4008;
// The word address past the last byte of the chip.
constexpr int kAddressEnd = 256;

// The registers at word addresses 0 to 15. In event mode the hundredths,
// seconds and minutes hold the count's six digits.
enum Register : int {
    kControlStatus,
    kHundredths,
    kSeconds,
    kMinutes,
    kHours,
    kYearDate,
    kWeekdayMonth,
    kTimer,
    kAlarmControl,
    kAlarmHundredths,
    kAlarmSeconds,
    kAlarmMinutes,
    kAlarmHours,
    kAlarmDate,
    kAlarmMonth,
    kAlarmTimer,
    kRegisterCount
};
}  // namespace pcf8583

class CDevicePCF8583 : public CChipModel {
public:
    explicit CDevicePCF8583(CChipWindow* wnd);

    // The model creates no edits: "a".
    std::string OnEditValue(unsigned int id, std::string text) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;

    // tick 1 counts one hundredth (clock) or one event (event mode); tick 0
    // only normalises the registers and refreshes the lines.
    void AdvanceClock(int tick);
    void TimerTick();
    void CheckClockAlarm();
    void CheckCountAlarm();
    void ToggleInt();
    std::string FormatTime();
    std::string FormatCount();
    std::string FormatDate();
    std::string FormatAlarm();
    static int BcdToInt(uint8_t value);
    void DefineVtregs();
    void StartTimers();

    // The callbacks' work on the newest instance.
    void OnTickTimer();
    void OnSecondTimer();
    void OnOscoChanged();

    // The RAM bytes that exist: "MemSize" from the chip database, 0 without it,
    // at most the 248 bytes that the word addresses 8 to 255 reach.
    int RamSize() const { return int(m_pRam.size()); }
    // The first word address without storage: the RAM ends before 256 when
    // "MemSize" gives fewer than 248 bytes (never below the 16 registers).
    int AddressEnd() const;

    int m_nTickStates = 0;
    int m_nSecondStates = 0;
    AgsiVtrHandle m_hIntVtreg = 0;
    AgsiVtrHandle m_hOscoVtreg = 0;
    uint8_t m_regs[pcf8583::kRegisterCount] = {};
    // Registers 0 to 7 as reads see them: copied when hold is set, or at the
    // first read of a transfer.
    uint8_t m_hold[pcf8583::kAlarmControl] = {};
    int m_bHoldValid = 0;
    int m_nAddress = 0;
    std::vector<uint8_t> m_pRam;
    int m_nViewLength = 240;
    int m_nViewBase = 8;
    int m_nIntLevel = 1;
    int m_nOscoLevel = 1;

private:
    uint8_t Control() const { return m_regs[pcf8583::kControlStatus]; }
    uint8_t AlarmControl() const { return m_regs[pcf8583::kAlarmControl]; }
    bool EventMode() const;
    bool AlarmEnabled() const;
    // Not stopped, in one of the two clock modes: the 10 ms tick counts.
    bool ClockRuns() const;
    // Not stopped, in event mode: a rising OSCO edge counts.
    bool EventsCount() const;
    // A clock mode with the alarm enabled: the timer counts at its unit.
    bool TimerCounts() const;
    int TimerUnit() const;
    void TimerTickFor(int unit);
    void AssertInt();
    void ReleaseInt();
    void RaiseAlarmFlag();
    void DayCarry();
    void StepHours(bool& dayCarry);
    void ShowAlarmControl();
    void ShowOffset(int address);
    void RefreshRamView();
    // A byte of RAM for a word address, or null outside the RAM.
    uint8_t* RamByte(int address);

    NewestInstance<CDevicePCF8583> m_newest{g_pPCF8583, this};
};

extern AgsiTimerHandle g_timerPCF8583Tick;
extern AgsiTimerHandle g_timerPCF8583Second;
extern uint64_t g_pcf8583OscoStamp;

void PCF8583OscoWatchProc();
