// Timers, external interrupts, the interrupt system and the serial port of
// the 8051 core, with their cycle timing.
#include "CpuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cputest::Rig;

namespace {

constexpr uint8_t TCON = 0x88, TMOD = 0x89, TL0 = 0x8A, TL1 = 0x8B, TH0 = 0x8C, TH1 = 0x8D,
                  SCON = 0x98, IE = 0xA8, IP = 0xB8, P3 = 0xB0, PCON = 0x87;

// A loop of NOPs from 0x100; the vectors hold "INC R7; RETI" style handlers.
void idleLoop(Rig& rig) {
    rig.load({0x02, 0x01, 0x00});          // LJMP 0100h
    rig.load({0x00, 0x80, 0xFD}, 0x100);   // NOP; SJMP back
}

TEST(CpuPeripherals, TimerModesOverflowAtTheirCount) {
    struct Case {
        const char* name;
        uint8_t tmod, tl, th;
        uint32_t cyclesToOverflow;
        uint8_t tlAfter, thAfter;
    } cases[] = {
        {"mode 0 (13 bit)", 0x00, 0x1E, 0xFF, 2, 0x00, 0x00},
        {"mode 1 (16 bit)", 0x01, 0xFE, 0xFF, 2, 0x00, 0x00},
        {"mode 2 (reload)", 0x02, 0xFE, 0x80, 2, 0x80, 0x80},
        {"mode 3 (TL0 8 bit)", 0x03, 0xFE, 0x12, 2, 0x00, 0x12},
    };
    for (const Case& c : cases) {
        Rig rig;
        idleLoop(rig);
        rig.sfr(TMOD) = c.tmod;
        rig.sfr(TL0) = c.tl;
        rig.sfr(TH0) = c.th;
        rig.sfr(TCON) = 0x10;  // TR0
        uint64_t cycles = 0;
        while (!(rig.sfr(TCON) & 0x20) && cycles < 100000) cycles += rig.cpu.step();
        EXPECT_EQ(cycles, c.cyclesToOverflow) << c.name;
        EXPECT_EQ(rig.sfr(TL0), c.tlAfter) << c.name;
        EXPECT_EQ(rig.sfr(TH0), c.thAfter) << c.name;
    }
}

// Timer 1 as the baud rate generator, counting NOPs of one cycle: TF1 at
// exactly the count, whatever timer 0's (stopped) mode.
TEST(CpuPeripherals, Timer1ReloadOverflowsAtItsCount) {
    struct Case {
        const char* name;
        uint8_t tmod, tl, th;
        uint32_t firstOverflow, secondOverflow;
    } cases[] = {
        {"mode 2, timer 0 in mode 0", 0x20, 0xFA, 0xF0, 6, 16},
        {"mode 2, timer 0 in mode 1", 0x21, 0x00, 0xFF, 256, 1},
        {"mode 2, timer 0 in mode 2", 0x22, 0xFF, 0x00, 1, 256},
        {"mode 1 (16 bit)", 0x10, 0xFD, 0xFF, 3, 65536},
    };
    for (const Case& c : cases) {
        Rig rig;   // code memory holds NOPs
        rig.sfr(TMOD) = c.tmod;
        rig.sfr(TL1) = c.tl;
        rig.sfr(TH1) = c.th;
        rig.sfr(TCON) = 0x40;  // TR1
        for (uint32_t expected : {c.firstOverflow, c.secondOverflow}) {
            uint64_t cycles = 0;
            while (!(rig.sfr(TCON) & 0x80) && cycles < 100000) cycles += rig.steps(1);
            EXPECT_EQ(cycles, expected) << c.name;
            rig.sfr(TCON) &= 0x7F;
        }
    }
}

// Timer 0 alone counts as it does beside a running timer 1, in quiet runs
// that leave it behind for more than a reload period too.
TEST(CpuPeripherals, Timer0CountsTheSameWithTimer1StoppedOrRunning) {
    const std::vector<uint8_t> loop = {
        0xE5, 0x8A,         // MOV A,TL0
        0x25, 0x30,         // ADD A,30h
        0xF5, 0x30,         // MOV 30h,A
        0x7F, 0xC8,         // MOV R7,#200
        0xDF, 0xFE,         // DJNZ R7,$
        0x30, 0x8D, 0x04,   // JNB TF0,+4
        0xC2, 0x8D,         // CLR TF0
        0x05, 0x31,         // INC 31h
        0x80, 0xED,         // SJMP loop
    };
    struct Case {
        const char* name;
        uint8_t tmod0, tl0, th0;
    } cases[] = {
        {"mode 0 (13 bit)", 0x00, 0x10, 0xF0},
        {"mode 1 (16 bit)", 0x01, 0x00, 0xF8},
        {"mode 2 (reload)", 0x02, 0x00, 0x80},
        {"mode 2, short period", 0x02, 0xF0, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig alone, beside;
        for (Rig* rig : {&alone, &beside}) {
            rig->load({0x02, 0x01, 0x00});
            rig->load(loop, 0x100);
            rig->sfr(TMOD) = uint8_t(0x10 | c.tmod0);   // timer 1 in mode 1
            rig->sfr(TL0) = c.tl0;
            rig->sfr(TH0) = c.th0;
        }
        alone.sfr(TCON) = 0x10;    // TR0
        beside.sfr(TCON) = 0x50;   // TR0 and TR1
        for (int checkpoint = 0; checkpoint < 40; ++checkpoint) {
            alone.steps(497);
            beside.steps(497);
            ASSERT_EQ(alone.m.states, beside.m.states) << "checkpoint " << checkpoint;
            ASSERT_EQ(alone.sfr(TL0), beside.sfr(TL0)) << "checkpoint " << checkpoint;
            ASSERT_EQ(alone.sfr(TH0), beside.sfr(TH0)) << "checkpoint " << checkpoint;
            ASSERT_EQ(alone.sfr(TCON) & 0x20, beside.sfr(TCON) & 0x20) << "checkpoint " << checkpoint;
            ASSERT_EQ(alone.m.iram, beside.m.iram) << "checkpoint " << checkpoint;
        }
        EXPECT_GT(alone.m.iram[0x31], 0) << "timer 0 overflowed";
    }
}

TEST(CpuPeripherals, TimerStartedByAnInstructionCountsFromTheNext) {
    Rig rig;
    rig.sfr(TMOD) = 0x01;
    rig.load({0xD2, 0x8C, 0x00, 0x00, 0xC2, 0x8C, 0x00});  // SETB TR0; NOP; NOP; CLR TR0; NOP
    rig.steps(5);
    EXPECT_EQ(rig.sfr(TL0), 3) << "NOP, NOP and CLR TR0 counted";
}

TEST(CpuPeripherals, GateRunsTheTimerOnlyWhileIntPinIsHigh) {
    Rig rig;
    idleLoop(rig);
    rig.sfr(TMOD) = 0x09;  // gate, mode 1
    rig.sfr(TCON) = 0x10;
    rig.sfr(P3) = 0xFB;    // INT0 low
    rig.steps(10);
    EXPECT_EQ(rig.sfr(TL0), 0);
    rig.sfr(P3) = 0xFF;
    uint64_t cycles = rig.steps(10);
    EXPECT_EQ(rig.sfr(TL0), cycles);
}

TEST(CpuPeripherals, TimerInterruptVectorsAndReturns) {
    Rig rig;
    idleLoop(rig);
    rig.load({0x0F, 0x32}, 0x0B);  // INC R7; RETI
    rig.sfr(TMOD) = 0x02;
    rig.sfr(TH0) = 0x00;           // overflow every 256 cycles
    rig.sfr(IE) = 0x82;
    rig.sfr(TCON) = 0x10;
    rig.runTo(0x0B);
    EXPECT_FALSE(rig.sfr(TCON) & 0x20) << "TF0 cleared by the hardware when vectoring";
    uint64_t until = rig.m.states + 256 * 20;
    while (rig.m.states < until) rig.cpu.step();
    EXPECT_NEAR(rig.reg(7), 20, 1) << "one interrupt per 256 cycles";
}

// The return address that the latest interrupt pushed.
uint16_t pushedReturn(Rig& rig) {
    const uint8_t sp = rig.sfr(0x81);
    return uint16_t(rig.m.iram[sp] << 8 | rig.m.iram[uint8_t(sp - 1)]);
}

// A pending interrupt waits for one more instruction after a write of IE or
// IP and after RETI, and comes after a multi-cycle instruction, not inside it.
TEST(CpuPeripherals, InterruptWaitsOneInstructionAfterIeIpWritesAndReti) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;   // at 0x100, with TF0 pending and ET0 set
        uint8_t ie;
        uint16_t returnTo;
    };
    const Case cases[] = {
        {"MOV IE,#82h; NOP", {0x75, 0xA8, 0x82, 0x00, 0x00}, 0x02, 0x104},
        {"SETB EA; NOP", {0xD2, 0xAF, 0x00, 0x00}, 0x02, 0x103},
        {"MOV IP,#01h with EA set by SETB EA before it", {0xD2, 0xAF, 0x75, 0xB8, 0x01, 0x00, 0x00}, 0x02, 0x106},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.load(c.code, 0x100);
        rig.load({0x32}, 0x0B);   // RETI
        rig.cpu.setPc(0x100);
        rig.sfr(IE) = c.ie;
        rig.sfr(TCON) = 0x20;     // TF0
        rig.runTo(0x0B, 20);
        ASSERT_EQ(rig.cpu.pc(), 0x0B) << c.what;
        EXPECT_EQ(pushedReturn(rig), c.returnTo) << c.what;
    }

    // The handler raises TF0 again: after its RETI one instruction of the
    // program runs before the next vectoring.
    Rig rig;
    rig.load({0x00, 0x00, 0x00}, 0x100);
    rig.load({0x75, 0x88, 0x20, 0x32}, 0x0B);   // MOV TCON,#20h; RETI
    rig.cpu.setPc(0x100);
    rig.sfr(IE) = 0x82;
    rig.sfr(TCON) = 0x20;
    rig.runTo(0x0B, 5);
    EXPECT_EQ(pushedReturn(rig), 0x100);
    rig.cpu.step();
    rig.runTo(0x0B, 5);
    EXPECT_EQ(pushedReturn(rig), 0x101) << "the NOP at 0x100 ran between RETI and the next interrupt";

    // Timer 0 overflows in the second cycle of MUL: the interrupt follows MUL.
    Rig mul;
    mul.load({0xA4, 0x00}, 0x100);   // MUL AB; NOP
    mul.cpu.setPc(0x100);
    mul.sfr(TMOD) = 0x02;
    mul.sfr(TL0) = 0xFE;
    mul.sfr(IE) = 0x82;
    mul.sfr(TCON) = 0x10;            // TR0
    EXPECT_EQ(mul.cpu.step(), 4u);
    EXPECT_TRUE(mul.sfr(TCON) & 0x20);
    EXPECT_EQ(mul.cpu.step(), 2u) << "the interrupt call";
    EXPECT_EQ(mul.cpu.pc(), 0x0B);
    EXPECT_EQ(pushedReturn(mul), 0x101);
}

TEST(CpuPeripherals, ExternalInterruptEdgeAndLevel) {
    // Edge: one interrupt per falling edge; level: again while the pin stays low.
    for (bool edge : {true, false}) {
        Rig rig;
        idleLoop(rig);
        rig.load({0x0F, 0x32}, 0x03);  // INC R7; RETI
        rig.sfr(IE) = 0x81;
        rig.sfr(TCON) = edge ? 0x01 : 0x00;
        rig.steps(4);
        EXPECT_EQ(rig.reg(7), 0);
        rig.sfr(P3) = 0xFB;  // INT0 low
        rig.steps(40);
        if (edge)
            EXPECT_EQ(rig.reg(7), 1);
        else
            EXPECT_GT(rig.reg(7), 5);
        rig.sfr(P3) = 0xFF;
        uint8_t count = rig.reg(7);
        rig.steps(20);
        EXPECT_EQ(rig.reg(7), count) << (edge ? "edge" : "level");
    }
}

TEST(CpuPeripherals, HighPriorityInterruptsALowOne) {
    Rig rig;
    idleLoop(rig);
    // Timer 0 handler (low): waits in a loop until R6 is set by INT0.
    rig.load({0xEE, 0x60, 0xFD, 0x32}, 0x0B);  // MOV A,R6; JZ $-1; RETI
    rig.load({0x7E, 0x01, 0x32}, 0x03);        // MOV R6,#1; RETI (INT0, high)
    rig.sfr(TMOD) = 0x02;
    rig.sfr(IE) = 0x83;
    rig.sfr(IP) = 0x01;
    rig.sfr(TCON) = 0x11;  // TR0, INT0 on edges
    rig.runTo(0x0B);
    rig.steps(10);
    EXPECT_EQ(rig.reg(6), 0);
    rig.sfr(P3) = 0xFB;
    rig.runTo(0x03, 20);
    EXPECT_EQ(rig.cpu.pc(), 0x03) << "the high-level INT0 interrupts the timer handler";
    rig.steps(2);
    rig.runTo(0x100, 50);
    EXPECT_EQ(rig.cpu.pc(), 0x100);
    EXPECT_EQ(rig.reg(6), 1);
}

TEST(CpuPeripherals, SerialMode1SendsAtTimer1BaudRate) {
    for (bool smod : {false, true}) {
        Rig rig;
        idleLoop(rig);
        rig.sfr(TMOD) = 0x20;             // timer 1 mode 2
        rig.sfr(TH1) = rig.sfr(TL1) = 0xFD;  // overflow every 3 cycles
        rig.sfr(TCON) = 0x40;
        rig.sfr(SCON) = 0x40;             // mode 1
        rig.sfr(PCON) = smod ? 0x80 : 0x00;
        rig.load({0x75, 0x99, 'A'}, 0x100);  // MOV SBUF,#'A'
        rig.load({0x00, 0x80, 0xFD}, 0x103);
        rig.steps(1);
        uint64_t cycles = 0;
        while (!(rig.sfr(SCON) & 0x02) && cycles < 100000) cycles += rig.cpu.step();
        // 10 bits of 32 (16 with SMOD) overflows of 3 cycles each.
        uint64_t expected = 10u * (smod ? 16u : 32u) * 3u;
        EXPECT_NEAR(double(cycles), double(expected), 3.0) << "SMOD " << smod;
        EXPECT_EQ(rig.serial, std::vector<uint8_t>{'A'});
    }
}

TEST(CpuPeripherals, SerialWithoutTimer1NeverFinishes) {
    Rig rig;
    idleLoop(rig);
    rig.sfr(SCON) = 0x40;
    rig.load({0x75, 0x99, 'A'}, 0x100);
    rig.steps(2000);
    EXPECT_TRUE(rig.serial.empty());
    EXPECT_FALSE(rig.sfr(SCON) & 0x02);
}

}  // namespace

// ---- Idle and the serial receiver ----

namespace {

// Vectors: INC R7; RETI (the serial one clears TI and RI first). Main at
// 0x100: ORL PCON,#01h; INC R6; SJMP $.
void idleProgram(Rig& rig) {
    rig.load({0x02, 0x01, 0x00});
    for (uint16_t vector : {0x03, 0x0B, 0x13, 0x1B}) rig.load({0x0F, 0x32}, vector);
    rig.load({0x53, 0x98, 0xFC, 0x0F, 0x32}, 0x23);
    rig.load({0x43, 0x87, 0x01, 0x0E, 0x80, 0xFE}, 0x100);
}

// Runs one step at a time (an idle step jumps to the next event) until PC
// is at `pc`; gives the steps, or 0 when it is not reached by the limit.
unsigned runToPc(Rig& rig, uint16_t pc, uint64_t stateLimit) {
    for (unsigned steps = 1; rig.m.states < stateLimit; ++steps) {
        rig.cpu.run(1, stateLimit);
        if (rig.cpu.pc() == pc) return steps;
    }
    return 0;
}

}  // namespace

// Each enabled source ends idle: its handler runs once, IDL is cleared, and
// the program goes on after the ORL that set IDL. The time from entering
// idle to the handler is the source's own (an overflow, a frame, an edge),
// plus the two cycles of the call, reached in a few jumps.
TEST(CpuPeripherals, IdleEndsAtAnyEnabledInterrupt) {
    struct Case {
        const char* name;
        uint8_t tmod, th0, tl0, th1, scon, ie, tcon;
        uint16_t vector;
        uint64_t handlerAt;   // state at which the handler starts
        uint64_t pinLowAt;    // 0: the test drives no pin
        uint8_t pins;         // P3 from then on
        const char* input;
    } cases[] = {
        {"timer 0 overflow", 0x01, 0xFF, 0x00, 0, 0, 0x82, 0x10, 0x0B, 256 + 2, 0, 0, ""},
        {"timer 1 overflow", 0x10, 0, 0, 0xFF, 0, 0x88, 0x40, 0x1B, 256 + 2, 0, 0, ""},
        {"INT0 edge while idle", 0, 0, 0, 0, 0, 0x81, 0x01, 0x03, 1000 + 2, 1000, 0xFB, ""},
        {"INT1 low level while idle", 0, 0, 0, 0, 0, 0x84, 0x00, 0x13, 777 + 2, 777, 0xF7, ""},
        {"received byte, mode 2", 0, 0, 0, 0, 0x90, 0x90, 0x00, 0x23, 59 + 2, 0, 0, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        idleProgram(rig);
        rig.sfr(TMOD) = c.tmod;
        rig.sfr(TH0) = c.th0;
        rig.sfr(TL0) = c.tl0;
        rig.sfr(TH1) = c.th1;
        rig.sfr(TL1) = 0x00;
        rig.sfr(SCON) = c.scon;
        rig.sfr(IE) = c.ie;
        rig.sfr(TCON) = c.tcon;
        rig.cpu.serialInput(c.input);
        rig.steps(2);   // LJMP; ORL PCON,#01h (the sources count from state 0)
        ASSERT_TRUE(rig.cpu.idle());
        if (c.pinLowAt) {
            EXPECT_EQ(runToPc(rig, c.vector, c.pinLowAt), 0u) << "nothing else ends idle";
            EXPECT_EQ(rig.m.states, c.pinLowAt);
            rig.sfr(P3) = c.pins;
        }
        const unsigned steps = runToPc(rig, c.vector, 1'000'000);
        ASSERT_NE(steps, 0u);
        EXPECT_LE(steps, 4u) << "idle jumps from event to event";
        EXPECT_EQ(rig.m.states, c.handlerAt);
        EXPECT_FALSE(rig.cpu.idle());
        EXPECT_FALSE(rig.sfr(PCON) & 0x01) << "IDL is cleared";
        rig.sfr(P3) = 0xFF;
        EXPECT_NE(runToPc(rig, 0x104, 1'000'100), 0u) << "after RETI: INC R6, then SJMP $";
        EXPECT_EQ(rig.reg(7), 1) << "the handler ran once";
        EXPECT_EQ(rig.reg(6), 1) << "the program went on after the ORL";
    }
}

// A request that is pending but not enabled (TF0 without ET0, or anything
// without EA) leaves the core idle; time passes in few steps.
TEST(CpuPeripherals, IdleStaysWithoutAnEnabledRequest) {
    for (uint8_t ie : {uint8_t(0x80), uint8_t(0x02)}) {
        Rig rig;
        idleProgram(rig);
        rig.sfr(TMOD) = 0x01;
        rig.sfr(IE) = ie;
        rig.sfr(TCON) = 0x10;
        rig.steps(2);
        const uint64_t steps = rig.cpu.run(UINT64_MAX, 10 * 65536);
        EXPECT_TRUE(rig.cpu.idle());
        EXPECT_TRUE(rig.sfr(TCON) & 0x20);
        EXPECT_EQ(rig.m.states, 10u * 65536);
        EXPECT_LE(steps, 3u) << "one jump to the overflow, one to the limit";
        EXPECT_EQ(rig.reg(7), 0);
    }
}

// An idle program woken every overflow of timer 0 costs a few steps a wake.
TEST(CpuPeripherals, IdleFirmwareCostsStepsPerWakeNotPerCycle) {
    Rig rig;
    idleProgram(rig);
    rig.load({0x43, 0x87, 0x01, 0x0E, 0x80, 0xFA}, 0x100);   // ORL PCON; INC R6; SJMP to the ORL
    rig.sfr(TMOD) = 0x01;
    rig.sfr(IE) = 0x82;
    rig.sfr(TCON) = 0x10;
    const uint64_t steps = rig.cpu.run(UINT64_MAX, 100 * 65536);
    EXPECT_GE(rig.reg(6), 99);
    EXPECT_EQ(rig.reg(6), rig.reg(7));
    EXPECT_LT(steps, 100u * 8) << "about six steps a wake";
}

// Reception in each mode at the manual's rates: one byte from the input,
// RI at the end of its frame, SBUF as the program reads it, RB8 the stop
// bit (mode 1) or the ninth bit (modes 2 and 3, 1 for input bytes).
TEST(CpuPeripherals, SerialReceivesAtTheModesRate) {
    struct Case {
        const char* name;
        uint8_t scon, pcon;
        uint64_t frameCycles;
        bool rb8;
    } cases[] = {
        {"mode 0, a bit a cycle", 0x10, 0x00, 8, false},
        {"mode 1, 10 bits of 32 overflows", 0x50, 0x00, 10 * 32 * 3, true},
        {"mode 1 with SMOD, 16 overflows", 0x50, 0x80, 10 * 16 * 3, true},
        {"mode 2, 11 bits at fosc/64", 0x90, 0x00, 59, true},
        {"mode 2 with SMOD, fosc/32", 0x90, 0x80, 30, true},
        {"mode 3, 11 bits of 32 overflows", 0xD0, 0x00, 11 * 32 * 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // JNB RI,$; MOV A,SBUF; SJMP $
        rig.load({0x30, 0x98, 0xFD, 0xE5, 0x99, 0x80, 0xFE});
        rig.sfr(TMOD) = 0x20;
        rig.sfr(TH1) = rig.sfr(TL1) = 0xFD;   // an overflow every 3 cycles
        rig.sfr(TCON) = 0x40;
        rig.sfr(PCON) = c.pcon;
        rig.sfr(SCON) = c.scon;
        rig.cpu.serialInput("\xA5Z");
        uint64_t cycles = 0;
        while (!(rig.sfr(SCON) & 0x01) && cycles < 100000) cycles += rig.cpu.step();
        EXPECT_NEAR(double(cycles), double(c.frameCycles), 2.0) << "JNB polls every 2 cycles";
        rig.steps(1);
        EXPECT_EQ(rig.acc(), 0xA5);
        EXPECT_EQ(bool(rig.sfr(SCON) & 0x04), c.rb8);
        EXPECT_EQ(rig.cpu.serialInputWaiting(), 1u) << "the next byte waits for RI to be cleared";
        rig.steps(1000);
        EXPECT_EQ(rig.cpu.serialInputWaiting(), 1u);
    }
}

// The input waits for the receiver: nothing is received while REN is 0, a
// byte waits while RI is set, and clearing REN during a frame keeps its
// byte; the bytes arrive in order. SBUF written for sending does not change
// what the program reads.
TEST(CpuPeripherals, SerialInputWaitsForTheReceiverAndKeepsItsOrder) {
    Rig rig;
    rig.load({0x80, 0xFE});   // SJMP $
    rig.sfr(SCON) = 0x80;     // mode 2, REN 0
    rig.cpu.serialInput("abc");
    rig.steps(500);
    EXPECT_EQ(rig.cpu.serialInputWaiting(), 3u);
    EXPECT_FALSE(rig.sfr(SCON) & 0x01);

    std::string received;
    auto readOne = [&] {
        rig.load({0xE5, 0x99, 0xC2, 0x98, 0x80, 0xFE}, 0x10);   // MOV A,SBUF; CLR RI; SJMP $
        rig.cpu.setPc(0x10);
        rig.steps(2);
        received += char(rig.acc());
        rig.cpu.setPc(0);
    };
    rig.sfr(SCON) = 0x90;     // REN: frames now start
    rig.steps(10);            // 20 cycles: a third of the first frame
    rig.sfr(SCON) = 0x80;     // REN off during the frame
    rig.steps(100);
    EXPECT_EQ(rig.cpu.serialInputWaiting(), 3u) << "the interrupted byte is kept";
    rig.sfr(SCON) = 0x90;
    rig.steps(100);
    EXPECT_TRUE(rig.sfr(SCON) & 0x01);
    rig.steps(100);           // RI still set: the next byte waits
    EXPECT_EQ(rig.cpu.serialInputWaiting(), 2u);
    readOne();
    rig.load({0x75, 0x99, 'T'}, 0x20);   // MOV SBUF,#'T': sending does not touch the receive buffer
    rig.cpu.setPc(0x20);
    rig.steps(1);
    rig.cpu.setPc(0);
    rig.steps(100);
    readOne();
    rig.steps(100);
    readOne();
    EXPECT_EQ(received, "abc");
    EXPECT_EQ(rig.cpu.serialInputWaiting(), 0u);
}

// Mode 0 shifts in whenever REN is 1 and RI is 0: the input's next byte, or
// with no input the level on RXD (P3.0).
TEST(CpuPeripherals, SerialMode0ShiftsInTheInputOrTheRxdPin) {
    const struct {
        const char* input;
        uint8_t p3;
        uint8_t received;
    } cases[] = {{"\x3C", 0xFF, 0x3C}, {"", 0xFF, 0xFF}, {"", 0xFE, 0x00}};
    for (const auto& c : cases) {
        Rig rig;
        rig.load({0x80, 0xFE});
        rig.sfr(P3) = c.p3;
        rig.cpu.serialInput(c.input);
        rig.sfr(SCON) = 0x10;
        rig.load({0x30, 0x98, 0xFD, 0xE5, 0x99, 0x80, 0xFE});
        uint64_t cycles = 0;
        while (!(rig.sfr(SCON) & 0x01) && cycles < 1000) cycles += rig.cpu.step();
        EXPECT_LE(cycles, 10u);
        rig.steps(1);
        EXPECT_EQ(rig.acc(), c.received) << int(c.p3);
    }
}

// The timers and the serial port count a quietly running program's cycles in
// one go when something looks at them: run() must leave the machine exactly
// as single steps (which count every instruction) do, with the timers in
// every mode, read and restarted by the program, sending, and interrupts.
TEST(CpuPeripherals, RunCountsThePeripheralsAsSingleStepsDo) {
    const std::vector<uint8_t> loop = {
        0xE5, 0x8A,         // MOV A,TL0
        0x25, 0x8B,         // ADD A,TL1
        0xF5, 0x30,         // MOV 30h,A
        0xA4,               // MUL AB
        0x05, 0x31,         // INC 31h
        0xE5, 0x31,         // MOV A,31h
        0x00, 0x00,         // NOP; NOP
        0x70, 0x03,         // JNZ +3
        0x85, 0x31, 0x99,   // MOV SBUF,31h (every 256th pass)
        0x00, 0x00,         // NOP; NOP
        0xD5, 0x32, 0xEB,   // DJNZ 32h,loop
        0xB2, 0x8C,         // CPL TR0
        0x80, 0xE7,         // SJMP loop
    };
    struct Case {
        const char* name;
        uint8_t tmod, tl0, th0, tl1, th1, ie, scon, pcon;
    } cases[] = {
        {"mode 0 and baud timer, no interrupts", 0x20, 0x00, 0xF8, 0xFD, 0xFD, 0x00, 0x40, 0x00},
        {"mode 1 with interrupts", 0x21, 0x00, 0xFF, 0xFD, 0xFD, 0x9A, 0x40, 0x80},
        {"both in mode 2", 0x22, 0x10, 0x80, 0x00, 0xF0, 0x8A, 0x80, 0x00},
        {"timer 0 in mode 3", 0x23, 0xF0, 0xE0, 0x00, 0xFE, 0x8A, 0x40, 0x00},
        {"16-bit timer 1, gate on timer 0", 0x19, 0x00, 0x00, 0x00, 0xFF, 0x88, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig runs, steps;
        for (Rig* rig : {&runs, &steps}) {
            rig->load({0x02, 0x01, 0x00});
            rig->load({0x05, 0x40, 0x32}, 0x0B);               // INC 40h; RETI
            rig->load({0x05, 0x41, 0x32}, 0x1B);               // INC 41h; RETI
            rig->load({0xC2, 0x99, 0x05, 0x42, 0x32}, 0x23);   // CLR TI; INC 42h; RETI
            rig->load(loop, 0x100);
            rig->sfr(TMOD) = c.tmod;
            rig->sfr(TL0) = c.tl0;
            rig->sfr(TH0) = c.th0;
            rig->sfr(TL1) = c.tl1;
            rig->sfr(TH1) = c.th1;
            rig->sfr(IE) = c.ie;
            rig->sfr(SCON) = c.scon;
            rig->sfr(PCON) = c.pcon;
            rig->sfr(TCON) = 0x50;
            rig->m.sfrAt(0xF0) = 3;   // B for MUL
        }
        for (int checkpoint = 0; checkpoint < 60; ++checkpoint) {
            const unsigned n = 37 + checkpoint * 11;
            runs.steps(n);
            for (unsigned i = 0; i < n; ++i) steps.cpu.step();
            ASSERT_EQ(runs.m.states, steps.m.states) << "checkpoint " << checkpoint;
            ASSERT_EQ(runs.cpu.pc(), steps.cpu.pc()) << "checkpoint " << checkpoint;
            ASSERT_EQ(runs.m.sfr, steps.m.sfr) << "checkpoint " << checkpoint;
            ASSERT_EQ(runs.m.iram, steps.m.iram) << "checkpoint " << checkpoint;
            ASSERT_EQ(runs.serial, steps.serial) << "checkpoint " << checkpoint;
        }
        EXPECT_FALSE(runs.serial.empty() && c.scon == 0x40) << "the program sent";
    }
}

// Hooks that, at some of the program's writes of B, change what the timers
// and the interrupt system do: a timer's count, IE, the INT0 pin.
class MeddlingHooks : public sim::MachineHooks {
public:
    explicit MeddlingHooks(sim::Machine& m) : m_(m) {}
    void sfrWritten(uint8_t addr) override {
        if (addr != 0xF0) return;
        ++writes_;
        if (writes_ % 5 == 0) m_.sfrAt(TL0) = 0xFE;
        if (writes_ % 7 == 0) m_.sfrAt(IE) ^= 0x83;   // EA, ET0, EX0
        if (writes_ % 11 == 0) m_.sfrAt(P3) ^= 0x04;  // INT0
    }
    bool hasMemoryWatches() const override { return false; }
    void memoryAccessed(sim::Space, uint16_t, bool) override {}
    void advance(uint32_t cycles) override { m_.states += cycles; }

private:
    sim::Machine& m_;
    unsigned writes_ = 0;
};

// A write of B changes nothing a quietly running core depends on, but the
// hook it calls may: run() must see that as single steps do.
TEST(CpuPeripherals, RunSeesWhatAHookChangesAtAnSfrWrite) {
    struct MeddledRig {
        sim::Machine m;
        MeddlingHooks hooks{m};
        sim::Cpu8051 cpu{m, hooks};
    };
    MeddledRig runs, steps;
    for (MeddledRig* rig : {&runs, &steps}) {
        const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> code = {
            {0x00, {0x02, 0x01, 0x00}},         // LJMP 0100h
            {0x03, {0x05, 0x41, 0x32}},         // INC 41h; RETI
            {0x0B, {0x05, 0x40, 0x32}},         // INC 40h; RETI
            {0x100, {0x75, 0xF0, 0x07,          // MOV B,#7
                     0x05, 0x30,                // INC 30h
                     0x85, 0x30, 0xF0,          // MOV B,30h
                     0x00,                      // NOP
                     0x80, 0xF5}},              // SJMP 0100h
        };
        for (const auto& [at, bytes] : code) std::copy(bytes.begin(), bytes.end(), rig->m.code.begin() + at);
        rig->m.eventAt = UINT64_MAX;
        rig->m.sfrAt(TMOD) = 0x01;
        rig->m.sfrAt(TH0) = 0xFF;
        rig->m.sfrAt(TCON) = 0x11;   // TR0, INT0 on edges
    }
    for (int checkpoint = 0; checkpoint < 80; ++checkpoint) {
        const unsigned n = 23 + checkpoint * 7;
        runs.cpu.run(n, UINT64_MAX);
        for (unsigned i = 0; i < n; ++i) steps.cpu.step();
        ASSERT_EQ(runs.m.states, steps.m.states) << "checkpoint " << checkpoint;
        ASSERT_EQ(runs.cpu.pc(), steps.cpu.pc()) << "checkpoint " << checkpoint;
        ASSERT_EQ(runs.m.sfr, steps.m.sfr) << "checkpoint " << checkpoint;
        ASSERT_EQ(runs.m.iram, steps.m.iram) << "checkpoint " << checkpoint;
    }
    EXPECT_GT(runs.m.iram[0x40], 0) << "timer 0 interrupts taken";
    EXPECT_GT(runs.m.iram[0x41], 0) << "INT0 interrupts taken";
}
