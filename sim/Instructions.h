// The MCS-51 instruction set as data: for every opcode its mnemonic (the
// operand forms as the data book writes them: Rn for R0-R7, @Ri for @R0 and
// @R1), its length in bytes and its machine cycles.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

// One table entry. All 256 opcodes are filled in, so the defaults hold only while the table is
// being built.
struct Instruction {
    const char* mnemonic = "";
    uint8_t bytes = 1;
    uint8_t cycles = 1;
};

namespace detail {

// Runs at compile time for kInstructions: the jump columns first, then row by row the irregular
// opcodes with set and the regular columns with row. A later set replaces an earlier entry, which
// the 0xD0 row depends on.
constexpr std::array<Instruction, 256> makeInstructions() {
    std::array<Instruction, 256> t{};
    auto set = [&](unsigned op, const char* mnemonic, uint8_t bytes, uint8_t cycles) {
        t[op] = Instruction{mnemonic, bytes, cycles};
    };
    // The columns that repeat in every row: @Ri (x6, x7) and Rn (x8-xF).
    auto row = [&](unsigned high, const char* indirect, const char* reg, uint8_t bytes, uint8_t cycles) {
        for (unsigned op = high | 6; op <= (high | 7); ++op) set(op, indirect, bytes, cycles);
        // op has to be wider than a byte: in row 0xF0 this loop ends when op reaches 0x100, a
        // value that uint8_t cannot hold.
        for (unsigned op = high | 8; op <= (high | 0xF); ++op) set(op, reg, bytes, cycles);
    };
    // These two opcodes carry bits 10-8 of the target address in their top three bits, so each
    // appears eight times, 0x20 apart: AJMP is 0x01, 0x21 and so on to 0xE1, ACALL 0x11 to 0xF1.
    for (unsigned high = 0; high < 0x100; high += 0x20) {
        set(high | 0x01, "AJMP addr11", 2, 2);
        set(high | 0x11, "ACALL addr11", 2, 2);
    }
    set(0x00, "NOP", 1, 1);
    set(0x02, "LJMP addr16", 3, 2);
    set(0x03, "RR A", 1, 1);
    set(0x04, "INC A", 1, 1);
    set(0x05, "INC direct", 2, 1);
    // Fills 0x06-0x07 and 0x08-0x0F in one call, here with 1 byte and 1 cycle for both forms.
    row(0x00, "INC @Ri", "INC Rn", 1, 1);
    set(0x10, "JBC bit,rel", 3, 2);
    set(0x12, "LCALL addr16", 3, 2);
    set(0x13, "RRC A", 1, 1);
    set(0x14, "DEC A", 1, 1);
    set(0x15, "DEC direct", 2, 1);
    row(0x10, "DEC @Ri", "DEC Rn", 1, 1);
    set(0x20, "JB bit,rel", 3, 2);
    set(0x22, "RET", 1, 2);
    set(0x23, "RL A", 1, 1);
    set(0x24, "ADD A,#data", 2, 1);
    set(0x25, "ADD A,direct", 2, 1);
    row(0x20, "ADD A,@Ri", "ADD A,Rn", 1, 1);
    set(0x30, "JNB bit,rel", 3, 2);
    set(0x32, "RETI", 1, 2);
    set(0x33, "RLC A", 1, 1);
    set(0x34, "ADDC A,#data", 2, 1);
    set(0x35, "ADDC A,direct", 2, 1);
    row(0x30, "ADDC A,@Ri", "ADDC A,Rn", 1, 1);
    set(0x40, "JC rel", 2, 2);
    set(0x42, "ORL direct,A", 2, 1);
    set(0x43, "ORL direct,#data", 3, 2);
    set(0x44, "ORL A,#data", 2, 1);
    set(0x45, "ORL A,direct", 2, 1);
    row(0x40, "ORL A,@Ri", "ORL A,Rn", 1, 1);
    set(0x50, "JNC rel", 2, 2);
    set(0x52, "ANL direct,A", 2, 1);
    set(0x53, "ANL direct,#data", 3, 2);
    set(0x54, "ANL A,#data", 2, 1);
    set(0x55, "ANL A,direct", 2, 1);
    row(0x50, "ANL A,@Ri", "ANL A,Rn", 1, 1);
    set(0x60, "JZ rel", 2, 2);
    set(0x62, "XRL direct,A", 2, 1);
    set(0x63, "XRL direct,#data", 3, 2);
    set(0x64, "XRL A,#data", 2, 1);
    set(0x65, "XRL A,direct", 2, 1);
    row(0x60, "XRL A,@Ri", "XRL A,Rn", 1, 1);
    set(0x70, "JNZ rel", 2, 2);
    set(0x72, "ORL C,bit", 2, 2);
    set(0x73, "JMP @A+DPTR", 1, 2);
    set(0x74, "MOV A,#data", 2, 1);
    set(0x75, "MOV direct,#data", 3, 2);
    // Two bytes each, the opcode and the immediate, yet still one cycle.
    row(0x70, "MOV @Ri,#data", "MOV Rn,#data", 2, 1);
    set(0x80, "SJMP rel", 2, 2);
    set(0x82, "ANL C,bit", 2, 2);
    set(0x83, "MOVC A,@A+PC", 1, 2);
    set(0x84, "DIV AB", 1, 4);
    set(0x85, "MOV direct,direct", 3, 2);
    // A direct address as the other operand costs a second byte and a second cycle compared with
    // the accumulator forms.
    row(0x80, "MOV direct,@Ri", "MOV direct,Rn", 2, 2);
    set(0x90, "MOV DPTR,#data16", 3, 2);
    set(0x92, "MOV bit,C", 2, 2);
    set(0x93, "MOVC A,@A+DPTR", 1, 2);
    set(0x94, "SUBB A,#data", 2, 1);
    set(0x95, "SUBB A,direct", 2, 1);
    row(0x90, "SUBB A,@Ri", "SUBB A,Rn", 1, 1);
    set(0xA0, "ORL C,/bit", 2, 2);
    set(0xA2, "MOV C,bit", 2, 1);
    set(0xA3, "INC DPTR", 1, 2);
    set(0xA4, "MUL AB", 1, 4);
    set(0xA5, "(reserved)", 1, 1);
    row(0xA0, "MOV @Ri,direct", "MOV Rn,direct", 2, 2);
    set(0xB0, "ANL C,/bit", 2, 2);
    set(0xB2, "CPL bit", 2, 1);
    set(0xB3, "CPL C", 1, 1);
    set(0xB4, "CJNE A,#data,rel", 3, 2);
    set(0xB5, "CJNE A,direct,rel", 3, 2);
    // Three bytes: opcode, immediate and branch offset. The 2 cycles hold whether or not the
    // branch is taken.
    row(0xB0, "CJNE @Ri,#data,rel", "CJNE Rn,#data,rel", 3, 2);
    set(0xC0, "PUSH direct", 2, 2);
    set(0xC2, "CLR bit", 2, 1);
    set(0xC3, "CLR C", 1, 1);
    set(0xC4, "SWAP A", 1, 1);
    set(0xC5, "XCH A,direct", 2, 1);
    row(0xC0, "XCH A,@Ri", "XCH A,Rn", 1, 1);
    set(0xD0, "POP direct", 2, 2);
    set(0xD2, "SETB bit", 2, 1);
    set(0xD3, "SETB C", 1, 1);
    set(0xD4, "DA A", 1, 1);
    set(0xD5, "DJNZ direct,rel", 3, 2);
    // row gives both forms the same size and time, which is right for XCHD only; the next loop
    // replaces 0xD8-0xDF with 2 bytes and 2 cycles, so it has to come after.
    row(0xD0, "XCHD A,@Ri", "DJNZ Rn,rel", 1, 1);
    for (unsigned op = 0xD8; op <= 0xDF; ++op) set(op, "DJNZ Rn,rel", 2, 2);
    set(0xE0, "MOVX A,@DPTR", 1, 2);
    set(0xE2, "MOVX A,@Ri", 1, 2);
    set(0xE3, "MOVX A,@Ri", 1, 2);
    set(0xE4, "CLR A", 1, 1);
    set(0xE5, "MOV A,direct", 2, 1);
    row(0xE0, "MOV A,@Ri", "MOV A,Rn", 1, 1);
    set(0xF0, "MOVX @DPTR,A", 1, 2);
    set(0xF2, "MOVX @Ri,A", 1, 2);
    set(0xF3, "MOVX @Ri,A", 1, 2);
    set(0xF4, "CPL A", 1, 1);
    set(0xF5, "MOV direct,A", 2, 1);
    row(0xF0, "MOV @Ri,A", "MOV Rn,A", 1, 1);
    return t;
}

}  // namespace detail

// Built by the compiler and indexed by the opcode byte: kInstructions[0x75] is "MOV direct,#data"
// with 3 bytes and 2 cycles.
inline constexpr std::array<Instruction, 256> kInstructions = detail::makeInstructions();

}  // namespace sim
