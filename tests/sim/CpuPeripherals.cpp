// Timers, external interrupts, the interrupt system and the serial port of
// the 8051 core, with their cycle timing.
#include "CpuTestSupport.h"

#include <gtest/gtest.h>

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
