// Timers 0 and 1 of the MCS-51, all four modes, as timers or counters on the
// T0/T1 pins, with their gates on INT0/INT1. Their whole state is in the
// machine's SFRs (TCON, TMOD, TL0/TH0, TL1/TH1); the core calls tick() with
// the cycles of each step or with the cycles it left them behind.
#pragma once

#include "sim/Machine.h"
#include "sim/Sfr.h"

#include <array>
#include <cstdint>

namespace sim {

class Timers {
public:
    explicit Timers(Machine& machine) : sfr_(machine.sfr) {}

    // Counts the cycles of a step (pins that fell at its sample in p3Fell
    // count on T0/T1); sets TF0/TF1. Gives timer 1's overflows, which
    // clock the serial port in modes 1 and 3. When serialByTimer1 is false
    // nothing counts those overflows, and the common cases take a short way.
    uint32_t tick(uint32_t cycles, uint8_t p3Fell, bool serialByTimer1) {
        using namespace sfr;
        const uint8_t running = at(TCON) & (TR0 | TR1);
        const uint8_t tmod = at(TMOD);
        if (!running && timer0Mode(tmod) != 3) return 0;
        if (running == TR0 && !(tmod & (T0_CT | T0_GATE)) && timer0Mode(tmod) != 3) {
            // Timer 0 alone, in mode 0, 1 or 2 as a timer without gate (the
            // usual free-running or tick timer); timer 1 stands still.
            if (count(at(TL0), at(TH0), timer0Mode(tmod), cycles)) at(TCON) |= TF0;
            return 0;
        }
        if (running == TR1 && (tmod & (T1_GATE | T1_CT | T1_M)) == T1_MODE2 && timer0Mode(tmod) != 3 &&
            (at(TL1) + cycles <= 0xFF || !serialByTimer1)) {
            // Timer 1 alone, in mode 2 as a timer (the usual baud rate
            // generator), short of its overflow or with no frame counting its
            // overflows.
            if (count(at(TL1), at(TH1), 2, cycles)) at(TCON) |= TF1;
            return 0;
        }
        return tickAll(cycles, p3Fell);
    }
    // Timer n counts: TRn set, and its gate bit clear or its INTn pin high.
    // Timer 1 also counts while timer 0 is in mode 3 (TR1 then runs TH0), and
    // stops in its own mode 3.
    bool timerRuns(unsigned n) const;
    // Timer 1 counts machine cycles (runs, and not as a counter).
    bool timer1CountsCycles() const { return timerRuns(1) && !(at(sfr::TMOD) & sfr::T1_CT); }
    // Cycles until an overflow sets a clear TF0 or TF1; UINT64_MAX for none.
    // Counting on the T0/T1 pins changes only through a program write or a hook.
    uint64_t cyclesToFlag() const;
    // Cycles until timer 1, running as a timer, has overflowed this many times.
    uint64_t timer1CyclesFor(uint32_t overflows) const;

private:
    uint32_t tickAll(uint32_t cycles, uint8_t p3Fell);
    // Adds counts to a timer in mode 0, 1 or 2; gives the number of overflows.
    static uint32_t count(uint8_t& tl, uint8_t& th, unsigned mode, uint32_t counts) {
        switch (mode) {
        case 0: {
            uint32_t v = (uint32_t(th) << 5 | (tl & 0x1F)) + counts;
            th = uint8_t(v >> 5);
            tl = uint8_t((tl & 0xE0) | (v & 0x1F));
            return v >> 13;
        }
        case 1: {
            uint32_t v = (uint32_t(th) << 8 | tl) + counts;
            th = uint8_t(v >> 8);
            tl = uint8_t(v);
            return v >> 16;
        }
        default: {   // 8 bits, reloaded from th at each overflow
            if (tl + counts <= 0xFF) {
                tl = uint8_t(tl + counts);
                return 0;
            }
            const uint32_t afterFirst = counts - (0x100u - tl);
            const uint32_t period = 0x100u - th;
            tl = uint8_t(th + afterFirst % period);
            return 1 + afterFirst / period;
        }
        }
    }
    uint8_t& at(uint8_t addr) { return sfr_[addr - 0x80u]; }
    uint8_t at(uint8_t addr) const { return sfr_[addr - 0x80u]; }

    std::array<uint8_t, 128>& sfr_;
};

}  // namespace sim
