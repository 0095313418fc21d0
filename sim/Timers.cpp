/*
 * Advances timers 0 and 1 by the cycles of a step and predicts from the same SFRs when they will
 * overflow. tick in the header handles the common cases and leaves the rest to tickAll, while
 * cyclesToFlag and timer1CyclesFor only read. Counting and prediction must follow the same mode
 * rules, or a predicted overflow would miss the cycle where it happens.
 */
#include "sim/Timers.h"

#include <algorithm>

namespace sim {

using namespace sfr;

namespace {

// Counts from tl/th to a timer's next overflow in mode 0, 1 or 2 (3: TL0's 8 bits).
uint64_t countsToOverflow(uint8_t tl, uint8_t th, unsigned mode) {
    // Mode 0 uses only the low five bits of tl. In mode 1, th 0xFC and tl 0x18 make 64536, which
    // leaves 1000 counts.
    switch (mode) {
    case 0: return 0x2000u - (uint32_t(th) << 5 | (tl & 0x1Fu));
    case 1: return 0x10000u - (uint32_t(th) << 8 | tl);
    default: return 0x100u - tl;
    }
}

}  // namespace

bool Timers::timerRuns(unsigned n) const {
    const uint8_t tcon = at(TCON), tmod = at(TMOD), p3 = at(P3);
    if (n == 0) return (tcon & TR0) && (!(tmod & T0_GATE) || (p3 & INT0_PIN));
    if (timer1Mode(tmod) == 3) return false;
    return timer0Mode(tmod) == 3 || ((tcon & TR1) && (!(tmod & T1_GATE) || (p3 & INT1_PIN)));
}

uint32_t Timers::tickAll(uint32_t cycles, uint8_t p3Fell) {
    uint8_t tmod = at(TMOD);
    uint8_t& tcon = at(TCON);
    unsigned mode0 = timer0Mode(tmod);
    unsigned mode1 = timer1Mode(tmod);

    if (timerRuns(0)) {
        // As a counter the timer takes at most one count per call, however many cycles pass.
        uint32_t counts = (tmod & T0_CT) ? ((p3Fell & T0_PIN) ? 1 : 0) : cycles;
        uint32_t overflows;
        if (mode0 == 3) {
            uint32_t v = at(TL0) + counts;
            at(TL0) = uint8_t(v);
            overflows = v >> 8;
        } else {
            overflows = count(at(TL0), at(TH0), mode0, counts);
        }
        if (overflows) tcon |= TF0;
    }
    if (mode0 == 3 && (tcon & TR1)) {  // TH0 as an 8-bit timer on TR1 and TF1
        uint32_t v = at(TH0) + cycles;
        at(TH0) = uint8_t(v);
        if (v >> 8) tcon |= TF1;
    }

    // While timer 0 is in mode 3, timer 1 runs without TF1.
    if (!timerRuns(1)) return 0;
    uint32_t counts = (tmod & T1_CT) ? ((p3Fell & T1_PIN) ? 1 : 0) : cycles;
    uint32_t overflows = count(at(TL1), at(TH1), mode1, counts);
    if (overflows && mode0 != 3) tcon |= TF1;
    return overflows;
}

uint64_t Timers::cyclesToFlag() const {
    const uint8_t tcon = at(TCON);
    const uint8_t tmod = at(TMOD);
    const unsigned mode0 = timer0Mode(tmod);
    const unsigned mode1 = timer1Mode(tmod);
    uint64_t cycles = UINT64_MAX;
    const bool run0 = timerRuns(0) && !(tmod & T0_CT);
    // A flag that is already set is passed over, since another overflow would not change it.
    if (run0 && !(tcon & TF0)) cycles = std::min(cycles, countsToOverflow(at(TL0), at(TH0), mode0));
    if (mode0 == 3 && (tcon & TR1) && !(tcon & TF1)) cycles = std::min<uint64_t>(cycles, 0x100u - at(TH0));
    if (timer1CountsCycles() && mode0 != 3 && !(tcon & TF1))
        cycles = std::min(cycles, countsToOverflow(at(TL1), at(TH1), mode1));
    return cycles;
}

uint64_t Timers::timer1CyclesFor(uint32_t overflows) const {
    const unsigned mode = timer1Mode(at(TMOD));
    const uint8_t tl = at(TL1), th = at(TH1);
    const uint64_t period = mode == 0 ? 0x2000u : mode == 1 ? 0x10000u : 0x100u - th;
    // The first overflow comes from the present count and each later one takes a full period: in
    // mode 2 with TL1 and TH1 at 0xFD, 320 overflows take 3 + 319 × 3 = 960 cycles.
    return countsToOverflow(tl, th, mode) + uint64_t(std::max<uint32_t>(overflows, 1) - 1) * period;
}

}  // namespace sim
