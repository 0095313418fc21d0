// Instruction semantics of the 8051 core: flags, addressing modes, bit
// operations, port read-modify-write and the SFR write reports.
#include "CpuTestSupport.h"
#include "sim/Instructions.h"

#include <gtest/gtest.h>

using cputest::Access;
using cputest::Rig;
using sim::Space;

namespace {

constexpr uint8_t CY = 0x80, AC = 0x40, OV = 0x04;

struct AluCase {
    const char* name;
    uint8_t op;      // opcode with #imm operand
    uint8_t a, imm;
    bool carryIn;
    uint8_t result;
    uint8_t flags;   // CY | AC | OV expected
};

const AluCase kAluCases[] = {
    {"ADD no flags", 0x24, 0x12, 0x34, false, 0x46, 0},
    {"ADD half carry", 0x24, 0x0F, 0x01, false, 0x10, AC},
    {"ADD carry", 0x24, 0xF0, 0x20, false, 0x10, CY},
    {"ADD signed overflow", 0x24, 0x7F, 0x01, false, 0x80, AC | OV},
    {"ADD negative overflow", 0x24, 0x80, 0x80, false, 0x00, CY | OV},
    {"ADD ignores carry", 0x24, 0x01, 0x01, true, 0x02, 0},
    {"ADDC with carry", 0x34, 0x01, 0x01, true, 0x03, 0},
    {"ADDC carry chain", 0x34, 0xFF, 0x00, true, 0x00, CY | AC},
    {"ADDC overflow by carry", 0x34, 0x7F, 0x00, true, 0x80, AC | OV},
    {"SUBB plain", 0x94, 0x50, 0x20, false, 0x30, 0},
    {"SUBB borrow", 0x94, 0x20, 0x50, false, 0xD0, CY},
    {"SUBB half borrow", 0x94, 0x10, 0x01, false, 0x0F, AC},
    {"SUBB with carry", 0x94, 0x10, 0x0F, true, 0x00, AC},
    {"SUBB overflow", 0x94, 0x80, 0x01, false, 0x7F, AC | OV},
    {"SUBB positive minus negative", 0x94, 0x7F, 0xFF, false, 0x80, CY | OV},
};

TEST(CpuInstructions, ArithmeticFlags) {
    for (const AluCase& c : kAluCases) {
        Rig rig;
        rig.load({0x74, c.a, uint8_t(c.carryIn ? 0xD3 : 0xC3), c.op, c.imm});
        EXPECT_EQ(rig.steps(3), 3u) << c.name;
        EXPECT_EQ(rig.acc(), c.result) << c.name;
        EXPECT_EQ(rig.psw() & (CY | AC | OV), c.flags) << c.name;
        EXPECT_EQ(rig.psw() & 1, __builtin_parity(c.result)) << c.name << ": parity";
    }
}

// ADD, ADDC and SUBB for every A, operand and carry, against the flags as
// the manual defines them: carry (borrow) out of bit 7 and out of bit 3, and
// a signed result out of range.
TEST(CpuInstructions, ArithmeticFlagsForAllOperands) {
    Rig rig;
    for (uint8_t op : {0x24, 0x34, 0x94}) {
        for (unsigned a = 0; a < 256; ++a) {
            for (unsigned v = 0; v < 256; ++v) {
                for (unsigned carryIn = 0; carryIn < 2; ++carryIn) {
                    const bool subtract = op == 0x94;
                    const int c = op == 0x24 ? 0 : int(carryIn);
                    const int sa = int8_t(a), sv = int8_t(v);
                    int result, low, wide, signedResult;
                    if (subtract) {
                        result = int(a) - int(v) - c;
                        low = int(a & 0x0F) - int(v & 0x0F) - c;
                        signedResult = sa - sv - c;
                        wide = result < 0;
                    } else {
                        result = int(a) + int(v) + c;
                        low = int(a & 0x0F) + int(v & 0x0F) + c;
                        signedResult = sa + sv + c;
                        wide = result > 0xFF;
                    }
                    const bool halfCarry = subtract ? low < 0 : low > 0x0F;
                    const bool overflow = signedResult < -128 || signedResult > 127;
                    const uint8_t flags = uint8_t((wide ? CY : 0) | (halfCarry ? AC : 0) | (overflow ? OV : 0));

                    rig.load({op, uint8_t(v)});
                    rig.cpu.setPc(0);
                    rig.m.sfrAt(0xE0) = uint8_t(a);
                    rig.m.sfrAt(0xD0) = carryIn ? uint8_t(CY | AC | OV) : 0;
                    rig.cpu.step();
                    ASSERT_EQ(rig.acc(), uint8_t(result)) << int(op) << " " << a << " " << v << " " << carryIn;
                    ASSERT_EQ(rig.psw() & (CY | AC | OV), flags) << int(op) << " " << a << " " << v << " " << carryIn;
                }
            }
        }
    }
}

TEST(CpuInstructions, DecimalAdjust) {
    struct Case {
        uint8_t a, b, result;
        bool carry;
    } cases[] = {
        {0x19, 0x28, 0x47, false}, {0x59, 0x38, 0x97, false}, {0x99, 0x01, 0x00, true},
        {0x50, 0x50, 0x00, true},  {0x09, 0x09, 0x18, false}, {0x99, 0x99, 0x98, true},
        // Sums that are no BCD: the low adjust may carry out and set CY, which
        // then adjusts the high digit too; a CY from the ADD is kept.
        {0xF0, 0x0A, 0x60, true},  {0x90, 0x0A, 0x00, true},  {0x80, 0x80, 0x60, true},
        {0x0F, 0x01, 0x16, false}, {0xA0, 0x00, 0x00, true},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.load({0x74, c.a, 0x24, c.b, 0xD4});
        rig.steps(3);
        EXPECT_EQ(rig.acc(), c.result) << std::hex << int(c.a) << "+" << int(c.b);
        EXPECT_EQ(bool(rig.psw() & CY), c.carry) << std::hex << int(c.a) << "+" << int(c.b);
    }
}

TEST(CpuInstructions, MultiplyAndDivide) {
    struct Case {
        uint8_t op, a, b, resultA, resultB;
        bool ov;
    } cases[] = {
        {0xA4, 0x50, 0xA0, 0x00, 0x32, true},  // 80*160 = 12800 = 0x3200
        {0xA4, 0x0F, 0x0F, 0xE1, 0x00, false},
        {0x84, 0xFB, 0x12, 0x0D, 0x11, false},  // 251 / 18 = 13 rest 17
        {0x84, 0x33, 0x00, 0x33, 0x00, true},   // division by zero: OV, A and B kept
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.load({0xD3, 0x74, c.a, 0x75, 0xF0, c.b, c.op});
        rig.steps(3);
        EXPECT_EQ(rig.steps(1), 4u);
        EXPECT_EQ(rig.acc(), c.resultA);
        EXPECT_EQ(rig.sfr(0xF0), c.resultB);
        EXPECT_EQ(bool(rig.psw() & OV), c.ov);
        EXPECT_FALSE(rig.psw() & CY) << "MUL and DIV clear CY";
    }
}

TEST(CpuInstructions, AddressingModes) {
    Rig rig;
    rig.m.iram[0x30] = 0x11;        // DATA
    rig.m.iram[0x90] = 0x22;        // IDATA behind the SFR P1
    rig.m.xdata[0x1234] = 0x33;     // XDATA by DPTR
    rig.m.xdata[0x4567] = 0x44;     // XDATA by P2:R1
    rig.load({
        0xE5, 0x30,              // MOV A,30h          direct
        0xF8,                    // MOV R0,A           register
        0x78, 0x90,              // MOV R0,#90h
        0xE6,                    // MOV A,@R0          indirect: IDATA, not P1
        0xFA,                    // MOV R2,A
        0xE5, 0x90,              // MOV A,90h          direct: the SFR P1
        0xFB,                    // MOV R3,A
        0x90, 0x12, 0x34,        // MOV DPTR,#1234h
        0xE0,                    // MOVX A,@DPTR
        0xFC,                    // MOV R4,A
        0x75, 0xA0, 0x45,        // MOV P2,#45h
        0x79, 0x67,              // MOV R1,#67h
        0xE3,                    // MOVX A,@R1
        0xFD,                    // MOV R5,A
        0x90, 0x00, 0x40,        // MOV DPTR,#0040h
        0x74, 0x02,              // MOV A,#2
        0x93,                    // MOVC A,@A+DPTR
        0xFE,                    // MOV R6,A
        0x85, 0x30, 0x31,        // MOV 31h,30h        direct to direct (source first)
    });
    rig.m.code[0x42] = 0x55;
    rig.steps(19);
    EXPECT_EQ(rig.reg(2), 0x22);
    EXPECT_EQ(rig.reg(3), 0xFF);
    EXPECT_EQ(rig.reg(4), 0x33);
    EXPECT_EQ(rig.reg(5), 0x44);
    EXPECT_EQ(rig.reg(6), 0x55);
    EXPECT_EQ(rig.m.iram[0x31], 0x11);
}

// MOVX @Ri puts the P2 latch on the high address byte, whatever holds the
// P2 pins low.
TEST(CpuInstructions, MovxAtRiAddressesWithTheP2Latch) {
    Rig rig;
    rig.m.xdata[0x4567] = 0x44;
    rig.m.xdata[0x0467] = 0x99;
    rig.load({
        0x75, 0xA0, 0x45,   // MOV P2,#45h
        0x79, 0x67,         // MOV R1,#67h
        0xE3,               // MOVX A,@R1
        0x74, 0x5A,         // MOV A,#5Ah
        0xF3,               // MOVX @R1,A
    });
    rig.steps(2);
    rig.sfr(0xA0) = 0x04;   // the pins: pulled low from outside
    EXPECT_EQ(rig.steps(1), 2u);
    EXPECT_EQ(rig.acc(), 0x44);
    rig.steps(2);
    EXPECT_EQ(rig.m.xdata[0x4567], 0x5A);
    EXPECT_EQ(rig.m.xdata[0x0467], 0x99);
}

TEST(CpuInstructions, RegisterBanksAndStack) {
    Rig rig;
    rig.load({
        0x78, 0x01,        // MOV R0,#1 (bank 0)
        0xD2, 0xD3,        // SETB RS0 -> bank 1
        0x78, 0x02,        // MOV R0,#2
        0x75, 0xD0, 0x10,  // MOV PSW,#10h -> bank 2
        0x78, 0x03,        // MOV R0,#3
        0x75, 0x81, 0x7F,  // MOV SP,#7Fh
        0xC0, 0x08,        // PUSH 08h
        0xC0, 0x10,        // PUSH 10h
        0xD0, 0xE0,        // POP ACC
        0x12, 0x00, 0x30,  // LCALL 0030h
    });
    rig.load({0x22}, 0x30);  // RET
    rig.steps(10);
    EXPECT_EQ(rig.m.iram[0x00], 1);
    EXPECT_EQ(rig.m.iram[0x08], 2);
    EXPECT_EQ(rig.m.iram[0x10], 3);
    EXPECT_EQ(rig.m.iram[0x80], 2) << "the stack grows into IDATA";
    EXPECT_EQ(rig.acc(), 3);
    EXPECT_EQ(rig.sfr(0x81), 0x82) << "LCALL pushed two bytes";
    EXPECT_EQ(rig.m.iram[0x81], 0x17);
    EXPECT_EQ(rig.m.iram[0x82], 0x00);
    EXPECT_EQ(rig.cpu.pc(), 0x30);
    rig.steps(1);
    EXPECT_EQ(rig.cpu.pc(), 0x17);
}

TEST(CpuInstructions, BitOperationsOnSfrBitsAndBitMemory) {
    Rig rig;
    rig.load({
        0xD2, 0xE7,        // SETB ACC.7
        0xA2, 0xE7,        // MOV C,ACC.7
        0x92, 0x00,        // MOV 20h.0,C
        0xB2, 0x01,        // CPL 20h.1
        0xC2, 0xE7,        // CLR ACC.7
        0x72, 0xE7,        // ORL C,ACC.7  (C stays 1)
        0xB0, 0x01,        // ANL C,/20h.1 (C becomes 0)
        0x10, 0x00, 0x00,  // JBC 20h.0,+0 (clears it)
        0xD2, 0xF3,        // SETB B.3
    });
    rig.steps(9);
    EXPECT_EQ(rig.acc(), 0);
    EXPECT_EQ(rig.m.iram[0x20], 0x02);
    EXPECT_FALSE(rig.psw() & CY);
    EXPECT_EQ(rig.sfr(0xF0), 0x08);
}

TEST(CpuInstructions, ReadModifyWriteOnPortsReadsTheLatch) {
    // The wire of P1 is held low by the outside; the latch still holds 0xFF.
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        uint8_t latch;
        uint8_t acc;  // A afterwards (for the plain reads)
    } cases[] = {
        {"ANL P1,#0FEh", {0x53, 0x90, 0xFE}, 0xFE, 0x00},
        {"ORL P1,A", {0x42, 0x90}, 0xFF, 0x00},
        {"XRL P1,#01h", {0x63, 0x90, 0x01}, 0xFE, 0x00},
        {"INC P1", {0x05, 0x90}, 0x00, 0x00},
        {"DEC P1", {0x15, 0x90}, 0xFE, 0x00},
        {"CPL P1.0", {0xB2, 0x90}, 0xFE, 0x00},
        {"CLR P1.1", {0xC2, 0x91}, 0xFD, 0x00},
        {"SETB P1.0 keeps the other bits", {0xD2, 0x90}, 0xFF, 0x00},
        {"MOV P1.2,C", {0x92, 0x92}, 0xFB, 0x00},
        {"JBC P1.3", {0x10, 0x93, 0x00}, 0xF7, 0x00},
        {"DJNZ P1", {0xD5, 0x90, 0x00}, 0xFE, 0x00},
        {"MOV A,P1 reads the wire", {0xE5, 0x90}, 0xFF, 0x0F},
        {"MOV C,P1.7 reads the wire", {0xA2, 0x97, 0x33}, 0xFF, 0x00},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.load(c.code);
        rig.sfr(0x90) = 0x0F;  // wire
        rig.steps(1);
        EXPECT_EQ(rig.m.portLatch[1], c.latch) << c.name;
        EXPECT_EQ(rig.acc(), c.acc) << c.name;
        if (c.latch != 0xFF || c.code[0] == 0xD2 || c.code[0] == 0x42) {
            EXPECT_EQ(rig.sfr(0x90), c.latch) << c.name << ": the write goes to the SFR too";
            EXPECT_EQ(rig.hooks.sfrWrites, std::vector<uint8_t>{0x90}) << c.name;
        } else {
            EXPECT_TRUE(rig.hooks.sfrWrites.empty()) << c.name;
        }
    }
}

TEST(CpuInstructions, SfrWritesReachTheHooks) {
    Rig rig;
    rig.load({
        0x75, 0x90, 0x55,  // MOV P1,#55h
        0xF5, 0xE0,        // MOV ACC,A (through the SFR address)
        0x04,              // INC A (implicit: not reported)
        0xD2, 0xB2,        // SETB P3.2
        0x85, 0x90, 0xA0,  // MOV P2,P1
        0x75, 0x30, 0x01,  // MOV 30h,#1 (DATA: not an SFR)
    });
    rig.steps(6);
    EXPECT_EQ(rig.hooks.sfrWrites, (std::vector<uint8_t>{0x90, 0xE0, 0xB0, 0xA0}));
    EXPECT_EQ(rig.m.portLatch[2], 0x55);
    EXPECT_EQ(rig.sfr(0xA0), 0x55);
}

TEST(CpuInstructions, MemoryAccessesReportedWhileWatched) {
    Rig rig;
    rig.hooks.watching = true;
    rig.load({
        0x75, 0x30, 0x07,  // MOV 30h,#7
        0x78, 0x90,        // MOV R0,#90h
        0xE6,              // MOV A,@R0
        0x90, 0x01, 0x00,  // MOV DPTR,#100h
        0xF0,              // MOVX @DPTR,A
        0x93,              // MOVC A,@A+DPTR
    });
    rig.steps(6);
    EXPECT_EQ(rig.hooks.accesses, (std::vector<Access>{{Space::Data, 0x30, true},
                                                       {Space::Idata, 0x90, false},
                                                       {Space::Xdata, 0x100, true},
                                                       {Space::Code, 0x100, false}}));
    Rig quiet;
    quiet.load({0x75, 0x30, 0x07});
    quiet.steps(1);
    EXPECT_TRUE(quiet.hooks.accesses.empty());
}

TEST(CpuInstructions, MachineCyclesAndStates) {
    struct Case {
        std::vector<uint8_t> code;
        uint32_t cycles;
    } cases[] = {
        {{0x00}, 1},       {{0xA5}, 1},             {{0x04}, 1},       {{0x80, 0xFE}, 2},
        {{0x02, 0, 0}, 2}, {{0x12, 0, 0}, 2},       {{0xA4}, 4},       {{0x84}, 4},
        {{0xE0}, 2},       {{0x85, 0x30, 0x31}, 2}, {{0x75, 0x30, 0}, 2}, {{0xF5, 0x30}, 1},
        {{0xD8, 0xFE}, 2}, {{0xB4, 0, 0}, 2},       {{0xA3}, 2},       {{0xD2, 0x00}, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.m.eventAt = 0;
        rig.load(c.code);
        EXPECT_EQ(rig.cpu.step(), c.cycles) << "opcode " << int(c.code[0]);
        EXPECT_EQ(rig.m.states, c.cycles) << "advance() gets the cycles";
    }
}

// After MOV A,#07h the parity bit is 1 for every reader of PSW within a run.
TEST(CpuInstructions, EveryReaderOfPswSeesTheParityOfA) {
    struct Case {
        const char* name;
        std::vector<uint8_t> reader;
        uint8_t (*seen)(Rig&);
    } cases[] = {
        {"MOV C,P", {0xA2, 0xD0}, [](Rig& r) { return uint8_t(r.psw() >> 7); }},
        {"PUSH PSW", {0xC0, 0xD0}, [](Rig& r) { return uint8_t(r.m.iram[0x08] & 1); }},
        {"MOV 30h,PSW", {0x85, 0xD0, 0x30}, [](Rig& r) { return uint8_t(r.m.iram[0x30] & 1); }},
        {"MOV A,PSW", {0xE5, 0xD0}, [](Rig& r) { return uint8_t(r.acc() & 1); }},
        {"JB P,rel", {0x20, 0xD0, 0x10}, [](Rig& r) { return uint8_t(r.cpu.pc() == 0x15); }},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.load({0x74, 0x07});
        rig.load(c.reader, 2);
        EXPECT_EQ(rig.cpu.run(2, UINT64_MAX), 2u) << c.name;
        EXPECT_EQ(c.seen(rig), 1) << c.name;
    }
}

// Counts the advance() calls the core makes.
class AdvanceCounter : public cputest::RecordingHooks {
public:
    using RecordingHooks::RecordingHooks;
    void advance(uint32_t cycles) override {
        ++calls;
        RecordingHooks::advance(cycles);
    }
    int calls = 0;
};

TEST(CpuInstructions, RunEndsAtItsLimitsAndAdvancesFromEventAt) {
    sim::Machine m;
    AdvanceCounter hooks(m);
    sim::Cpu8051 cpu(m, hooks);
    m.code[0] = 0x80;   // SJMP $ (2 cycles)
    m.code[1] = 0xFE;
    m.eventAt = 7;
    EXPECT_EQ(cpu.run(5, UINT64_MAX), 5u);
    EXPECT_EQ(m.states, 10u);
    EXPECT_EQ(hooks.calls, 2) << "the steps ending at 8 and 10";
    EXPECT_EQ(cpu.run(UINT64_MAX, 17), 4u);
    EXPECT_EQ(m.states, 18u);
    m.code[0] = 0x75;   // MOV PCON,#02h
    m.code[1] = 0x87;
    m.code[2] = 0x02;
    cpu.setPc(0);
    EXPECT_EQ(cpu.run(100, UINT64_MAX), 1u);
    EXPECT_TRUE(cpu.stopped());
    EXPECT_EQ(cpu.run(100, UINT64_MAX), 0u);
}

// MOV PCON,#bits; INC A. Power-down (with or without IDL) stops the core
// and time; idle runs no instruction, but time goes on.
TEST(CpuInstructions, PowerControlStopsTheCore) {
    const struct {
        uint8_t bits;
        bool powerDown;
    } cases[] = {{0x01, false}, {0x02, true}, {0x03, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bits));
        Rig rig;
        rig.load({0x75, 0x87, c.bits, 0x04});
        rig.steps(1);
        EXPECT_EQ(rig.cpu.stopped(), c.powerDown);
        EXPECT_EQ(rig.cpu.idle(), !c.powerDown);
        EXPECT_EQ(rig.cpu.step(), c.powerDown ? 0u : 1u);
        EXPECT_EQ(rig.cpu.run(10, 1000), c.powerDown ? 0u : 1u);
        EXPECT_EQ(rig.m.states, c.powerDown ? 2u : 1000u) << "an idle run jumps to its state limit";
        EXPECT_EQ(rig.acc(), 0);
        EXPECT_EQ(rig.cpu.pc(), 3u);
        rig.cpu.reset();
        EXPECT_FALSE(rig.cpu.stopped());
        EXPECT_FALSE(rig.cpu.idle());
    }
}

}  // namespace

// The instruction table against the core: every opcode, run once from 0x100
// with zero operands, takes the table's cycles and, unless it jumps to an
// address of its own, moves PC on by the table's bytes (a relative jump by 0
// lands there too, taken or not).
TEST(CpuInstructions, EveryOpcodeTakesTheTablesBytesAndCycles) {
    const auto jumpsAway = [](unsigned op) {
        return (op & 0x0F) == 0x01 || op == 0x02 || op == 0x12 || op == 0x22 || op == 0x32 || op == 0x73;
    };
    for (unsigned op = 0; op < 256; ++op) {
        const sim::Instruction& in = sim::kInstructions[op];
        Rig rig;
        rig.cpu.setPc(0x100);
        rig.load({uint8_t(op), 0x00, 0x00}, 0x100);
        EXPECT_EQ(rig.cpu.step(), in.cycles) << in.mnemonic << " (opcode " << op << ")";
        if (!jumpsAway(op)) EXPECT_EQ(rig.cpu.pc(), 0x100 + in.bytes) << in.mnemonic << " (opcode " << op << ")";
        EXPECT_GE(in.bytes, 1) << op;
        EXPECT_LE(in.bytes, 3) << op;
        EXPECT_NE(std::string(in.mnemonic), "") << op;
    }
}
