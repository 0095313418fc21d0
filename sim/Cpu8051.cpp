#include "sim/Cpu8051.h"

#include "sim/Instructions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace sim {

using namespace sfr;

namespace {

// The longest jump of an idle core in one step, and the most cycles the
// peripherals are left behind while the core runs quietly.
constexpr uint64_t kMaxIdleCycles = 1u << 30;

// The cycles of the instruction table, at hand for the loop.
constexpr std::array<uint8_t, 256> makeCycles() {
    std::array<uint8_t, 256> c{};
    for (unsigned op = 0; op < 256; ++op) c[op] = kInstructions[op].cycles;
    return c;
}
constexpr std::array<uint8_t, 256> kCycles = makeCycles();

constexpr std::array<uint8_t, 256> makeParity() {
    std::array<uint8_t, 256> p{};
    for (unsigned v = 0; v < 256; ++v) p[v] = uint8_t(std::popcount(v) & 1);
    return p;
}
constexpr std::array<uint8_t, 256> kParity = makeParity();

constexpr uint8_t bitByte(uint8_t bit) { return bit < 0x80 ? uint8_t(0x20 + (bit >> 3)) : uint8_t(bit & 0xF8); }
constexpr uint8_t bitMask(uint8_t bit) { return uint8_t(1u << (bit & 7)); }

}  // namespace

// Helpers of the instruction loop, kept inline in it.
#define HOT [[gnu::always_inline]] inline

Cpu8051::Cpu8051(Machine& machine, MachineHooks& hooks)
    : m_(machine), hooks_(hooks), timers_(machine), serial_(machine) {
    reset();
}

void Cpu8051::reset() {
    m_.sfr.fill(0);
    for (uint8_t port : {P0, P1, P2, P3}) sfr(port) = 0xFF;
    m_.portLatch.fill(0xFF);
    sfr(SP) = 0x07;
    pc_ = 0;
    stopped_ = false;
    idle_ = false;
    lagCycles_ = 0;
    irqBlocked_ = false;
    inService_ = 0;
    lastP3_ = 0xFF;
    p3Fell_ = 0;
    serial_.reset();
    instructions_ = 0;
    quiet_ = false;
    hooked_ = true;
}

void Cpu8051::serialInput(std::string_view bytes) {
    serial_.input(bytes);
    hooked_ = true;
}

uint32_t Cpu8051::step() {
    if (stopped_) return 0;
    code_ = m_.code.data();
    watch_ = hooks_.hasMemoryWatches();
    hooked_ = false;
    quiet_ = false;
    serial_.startReceiveIfReady();
    const uint32_t cycles = idle_ ? idleStep(m_.states + 1) : stepOnce();
    fixParity();
    return cycles;
}

HOT void Cpu8051::syncPeripherals() {
    if (!lagCycles_) return;
    const uint64_t cycles = lagCycles_;
    lagCycles_ = 0;
    horizon_ -= cycles;   // lagCycles_ stays below horizon_
    tickPeripherals(uint32_t(cycles));
}

uint64_t Cpu8051::run(uint64_t maxSteps, uint64_t stateLimit) {
    if (stopped_) return 0;
    code_ = m_.code.data();
    watch_ = hooks_.hasMemoryWatches();
    hooked_ = false;
    m_.endRun = false;
    serial_.startReceiveIfReady();
    quiet_ = peripheralsQuiet();
    uint64_t steps = 0;
    while (steps < maxSteps && m_.states < stateLimit) {
        if (idle_) {
            idleStep(stateLimit);
            ++steps;
        } else if (!quiet_) {
            stepOnce();
            ++steps;
        } else {
            steps += runQuiet(maxSteps - steps, stateLimit);
        }
        // Idle steps, serial events, memory watches, advance() and the SFR
        // writes that change what quiet depends on (by the program or a
        // hook) set hooked_.
        if (hooked_) {
            hooked_ = false;
            watch_ = hooks_.hasMemoryWatches();
            if (stopped_ || m_.endRun) break;
            serial_.startReceiveIfReady();
            quiet_ = peripheralsQuiet();
        }
    }
    quiet_ = false;
    syncPeripherals();
    fixParity();
    return steps;
}

// True when a step would neither sample a change on INT0/INT1 nor take an
// interrupt, and until horizon_ no timer or serial frame raises a flag:
// then it just executes, and the timers and the serial port count the
// cycles in one go when something looks at them (syncPeripherals).
bool Cpu8051::peripheralsQuiet() {
    syncPeripherals();
    const uint8_t tcon = sfr(TCON);
    const uint8_t p3 = sfr(P3);
    const bool pinsSteady = p3 == lastP3_ && (p3 & (INT0_PIN | INT1_PIN)) == (INT0_PIN | INT1_PIN) &&
                            !(tcon & (IE0 | IE1) & ~((tcon & (IT0 | IT1)) << 1));
    if (!pinsSteady || (sfr(IE) & 0x80 && pendingRequests())) return false;
    horizon_ = std::min(cyclesToPeripheralEvent(), kMaxIdleCycles);
    return true;
}

// Quiet steps until one sets hooked_ or the limits are reached. An
// instruction that would reach horizon_ takes the full step, and ends it
// too. Gives the steps run.
HOT uint64_t Cpu8051::runQuiet(uint64_t maxSteps, uint64_t stateLimit) {
    p3Fell_ = 0;   // no pin is sampled until the full step
    uint64_t steps = 0;
    while (steps < maxSteps && m_.states < stateLimit) {
        const uint8_t op = code_[pc_];
        const uint32_t cycles = kCycles[op];
        ++steps;
        if (lagCycles_ + cycles >= horizon_) {
            syncPeripherals();
            stepOnce();
            hooked_ = true;
            break;
        }
        lagCycles_ += cycles;   // before it executes, as stepOnce counts them
        ++pc_;
        irqBlocked_ = false;
        execute(op);
        ++instructions_;
        endStep(cycles);
        if (hooked_) break;
    }
    return steps;
}

HOT uint32_t Cpu8051::stepOnce() {
    sampleExternalInterrupts();
    // The peripherals count the cycles of the instruction with the state
    // from before it: a timer started by SETB TR0 counts from the next one.
    uint32_t cycles;
    if (!irqBlocked_ && (sfr(IE) & 0x80) && takeInterrupt()) {
        cycles = 2;
        tickPeripherals(cycles);
    } else {
        irqBlocked_ = false;
        uint8_t op = fetch();
        cycles = kCycles[op];
        tickPeripherals(cycles);
        execute(op);
        ++instructions_;
    }
    endStep(cycles);
    return cycles;
}

// Idle: an interrupt that is taken ends it; otherwise time runs on to the
// next event, with the peripherals counting all of it.
uint32_t Cpu8051::idleStep(uint64_t stateLimit) {
    sampleExternalInterrupts();
    uint32_t cycles;
    if (!irqBlocked_ && (sfr(IE) & 0x80) && takeInterrupt()) {
        idle_ = false;
        sfr(PCON) &= uint8_t(~IDL);
        cycles = 2;
    } else {
        irqBlocked_ = false;
        cycles = idleCycles(stateLimit);
    }
    tickPeripherals(cycles);
    endStep(cycles);
    hooked_ = true;
    return cycles;
}

// Up to the next event: the peripherals', the host's (eventAt) or the run's end.
uint32_t Cpu8051::idleCycles(uint64_t stateLimit) {
    uint64_t cycles = std::min(cyclesToPeripheralEvent(), kMaxIdleCycles);
    if (m_.eventAt > m_.states) cycles = std::min(cycles, m_.eventAt - m_.states);
    if (stateLimit > m_.states) cycles = std::min(cycles, stateLimit - m_.states);
    return uint32_t(std::max<uint64_t>(cycles, 1));
}

HOT void Cpu8051::endStep(uint32_t cycles) {
    const uint64_t end = m_.states + cycles;
    if (end < m_.eventAt) {
        m_.states = end;
    } else {
        syncPeripherals();
        fixParity();
        hooks_.advance(cycles);
        hooked_ = true;
    }
}

HOT void Cpu8051::fixParity() {
    uint8_t& psw = m_.sfr[PSW - 0x80];
    psw = uint8_t((psw & 0xFE) | kParity[m_.sfr[ACC - 0x80]]);
}

// ---- memory access ----

HOT uint8_t Cpu8051::readDirect(uint8_t addr) {
    if (addr < 0x80) {
        note(Space::Data, addr, false);
        return m_.iram[addr];
    }
    note(Space::Sfr, addr, false);
    if (addr == PSW) fixParity();
    if (addr >= TCON && addr <= TH1) syncPeripherals();
    if (addr == SBUF) return serial_.buffer();
    return sfr(addr);
}

HOT uint8_t Cpu8051::readDirectLatch(uint8_t addr) {
    if (isPortSfr(addr)) {
        note(Space::Sfr, addr, false);
        return m_.portLatch[portOfSfr(addr)];
    }
    return readDirect(addr);
}

HOT void Cpu8051::writeDirect(uint8_t addr, uint8_t value) {
    if (addr < 0x80) {
        m_.iram[addr] = value;
        note(Space::Data, addr, true);
        return;
    }
    writeSfr(addr, value);
}

HOT Cpu8051::QuietState Cpu8051::quietState() const {
    QuietState state;
    std::memcpy(&state.timers, &m_.sfr[PCON - 0x80], sizeof state.timers);
    state.others = uint32_t(sfr(SCON)) | uint32_t(sfr(IE)) << 8 | uint32_t(sfr(P3)) << 16;
    return state;
}

namespace {

// What a write of an SFR does beyond storing it (and a port's latch): SfrActs
// for IE/IP, SBUF, SCON and PCON; SfrRestarts where a quiet run must look
// again; SfrQuiet for what a quiet run depends on (quietState).
constexpr uint8_t SfrActs = 1, SfrRestarts = 2, SfrQuiet = 4;
constexpr std::array<uint8_t, 128> makeSfrWrites() {
    std::array<uint8_t, 128> w{};
    for (unsigned addr = PCON; addr < PCON + 8; ++addr) w[addr - 0x80] = SfrQuiet;
    for (uint8_t addr : {SCON, IE, P3}) w[addr - 0x80] = SfrQuiet;
    for (uint8_t addr : {IE, IP}) w[addr - 0x80] |= SfrActs;
    for (uint8_t addr : {SBUF, SCON, PCON}) w[addr - 0x80] |= SfrActs | SfrRestarts;
    return w;
}
constexpr std::array<uint8_t, 128> kSfrWrites = makeSfrWrites();

}  // namespace

void Cpu8051::writeSfr(uint8_t addr, uint8_t value) {
    const uint8_t kind = kSfrWrites[addr - 0x80u];
    const std::array<bool, 128>* passive = hooks_.passiveSfrWrites;
    if (!kind && passive && (*passive)[addr - 0x80u]) {
        // ACC, B, DPTR, SP, an unwatched port...: neither the write nor its
        // hook, which runs no callback, changes what the peripherals or a
        // quiet run depend on, and nothing looks at the timers meanwhile.
        sfr(addr) = value;
        if (isPortSfr(addr)) m_.portLatch[portOfSfr(addr)] = value;
        note(Space::Sfr, addr, true);
        fixParity();
        hooks_.sfrWritten(addr);
        if (quiet_)
            watch_ = hooks_.hasMemoryWatches();
        else
            hooked_ = true;
        return;
    }
    syncPeripherals();
    const QuietState before = quietState();
    sfr(addr) = value;
    if (isPortSfr(addr)) m_.portLatch[portOfSfr(addr)] = value;
    if (kind & SfrActs) sfrWriteActs(addr, value);
    note(Space::Sfr, addr, true);
    fixParity();
    hooks_.sfrWritten(addr);
    // A quiet run goes on when neither the write nor the hook changed what
    // it depends on (most writes go to ACC, B, DPTR, the ports...).
    if (quiet_ && !(kind & SfrRestarts) && !m_.endRun && quietState() == before)
        watch_ = hooks_.hasMemoryWatches();
    else
        hooked_ = true;
}

[[gnu::noinline]] void Cpu8051::sfrWriteActs(uint8_t addr, uint8_t value) {
    switch (addr) {
    case IE:
    case IP: irqBlocked_ = true; break;
    case SBUF: serial_.startTransmit(value); break;
    case SCON: serial_.startReceiveIfReady(); break;
    case PCON:
        if (value & PD)
            stopped_ = true;
        else if (value & IDL)
            idle_ = true;
        break;
    default: break;
    }
}

void Cpu8051::reportAccess(Space space, uint16_t addr, bool write) {
    syncPeripherals();
    fixParity();
    hooks_.memoryAccessed(space, addr, write);
    hooked_ = true;
}

HOT uint8_t Cpu8051::readIndirect(uint8_t addr) {
    note(addr < 0x80 ? Space::Data : Space::Idata, addr, false);
    return m_.iram[addr];
}

HOT void Cpu8051::writeIndirect(uint8_t addr, uint8_t value) {
    m_.iram[addr] = value;
    note(addr < 0x80 ? Space::Data : Space::Idata, addr, true);
}

HOT bool Cpu8051::readBit(uint8_t bit) { return readDirect(bitByte(bit)) & bitMask(bit); }
HOT bool Cpu8051::readBitLatch(uint8_t bit) { return readDirectLatch(bitByte(bit)) & bitMask(bit); }

HOT void Cpu8051::writeBit(uint8_t bit, bool value) {
    uint8_t addr = bitByte(bit);
    uint8_t old = readDirectLatch(addr);
    writeDirect(addr, value ? uint8_t(old | bitMask(bit)) : uint8_t(old & ~bitMask(bit)));
}

HOT void Cpu8051::push(uint8_t value) {
    uint8_t sp = ++sfr(SP);
    writeIndirect(sp, value);
}

HOT uint8_t Cpu8051::pop() {
    uint8_t sp = sfr(SP)--;
    return readIndirect(sp);
}

// ---- arithmetic ----

HOT void Cpu8051::setCarry(bool c) {
    uint8_t& psw = sfr(PSW);
    psw = c ? uint8_t(psw | CY) : uint8_t(psw & ~CY);
}

namespace {
// CY, AC and OV of r = a + value or a - value (with the carry in): bit 8 of
// r is the carry or borrow out of bit 7, bit 4 of a ^ value ^ r the one
// into bit 4, and OV is set when the sign comes out wrong.
HOT uint8_t aluFlags(unsigned r, unsigned carries, unsigned overflow) {
    return uint8_t((r >> 1 & CY) | (carries << 2 & AC) | (overflow >> 5 & OV));
}
}  // namespace

HOT void Cpu8051::add(uint8_t value, bool withCarry) {
    uint8_t& a = sfr(ACC);
    const unsigned c = withCarry ? unsigned(carry()) : 0u;
    const unsigned r = unsigned(a) + value + c;
    const uint8_t flags = aluFlags(r, a ^ value ^ r, ~(a ^ value) & (a ^ r));
    sfr(PSW) = uint8_t((sfr(PSW) & ~(CY | AC | OV)) | flags);
    a = uint8_t(r);
}

HOT void Cpu8051::subb(uint8_t value) {
    uint8_t& a = sfr(ACC);
    const unsigned r = unsigned(a) - value - unsigned(carry());
    const uint8_t flags = aluFlags(r, a ^ value ^ r, (a ^ value) & (a ^ r));
    sfr(PSW) = uint8_t((sfr(PSW) & ~(CY | AC | OV)) | flags);
    a = uint8_t(r);
}

// ---- instructions ----

HOT void Cpu8051::execute(uint8_t op) {
    uint8_t& a = sfr(ACC);
    switch (op) {
    case 0x00:  // NOP
    case 0xA5:  // reserved: NOP
        break;
    case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xA1: case 0xC1: case 0xE1: {  // AJMP
        uint8_t low = fetch();
        pc_ = uint16_t((pc_ & 0xF800) | ((op & 0xE0) << 3) | low);
        break;
    }
    case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xB1: case 0xD1: case 0xF1: {  // ACALL
        uint8_t low = fetch();
        push(uint8_t(pc_));
        push(uint8_t(pc_ >> 8));
        pc_ = uint16_t((pc_ & 0xF800) | ((op & 0xE0) << 3) | low);
        break;
    }
    case 0x02: {  // LJMP
        uint8_t hi = fetch();
        uint8_t lo = fetch();
        pc_ = uint16_t(hi << 8 | lo);
        break;
    }
    case 0x12: {  // LCALL
        uint8_t hi = fetch();
        uint8_t lo = fetch();
        push(uint8_t(pc_));
        push(uint8_t(pc_ >> 8));
        pc_ = uint16_t(hi << 8 | lo);
        break;
    }
    case 0x22:    // RET
    case 0x32: {  // RETI
        uint8_t hi = pop();
        uint8_t lo = pop();
        pc_ = uint16_t(hi << 8 | lo);
        if (op == 0x32) {
            inService_ &= (inService_ & 2) ? 1 : 0;
            irqBlocked_ = true;
        }
        break;
    }
    case 0x03: a = uint8_t(a >> 1 | a << 7); break;  // RR A
    case 0x13: {                                      // RRC A
        bool c = a & 1;
        a = uint8_t(a >> 1 | (carry() ? 0x80 : 0));
        setCarry(c);
        break;
    }
    case 0x23: a = uint8_t(a << 1 | a >> 7); break;  // RL A
    case 0x33: {                                      // RLC A
        bool c = a & 0x80;
        a = uint8_t(a << 1 | (carry() ? 1 : 0));
        setCarry(c);
        break;
    }
    case 0x04: ++a; break;  // INC A
    case 0x14: --a; break;  // DEC A
    case 0x05: {            // INC dir
        uint8_t addr = fetch();
        writeDirect(addr, uint8_t(readDirectLatch(addr) + 1));
        break;
    }
    case 0x15: {  // DEC dir
        uint8_t addr = fetch();
        writeDirect(addr, uint8_t(readDirectLatch(addr) - 1));
        break;
    }
    case 0x06: case 0x07: {  // INC @Ri
        uint8_t addr = reg(op & 1);
        writeIndirect(addr, uint8_t(readIndirect(addr) + 1));
        break;
    }
    case 0x16: case 0x17: {  // DEC @Ri
        uint8_t addr = reg(op & 1);
        writeIndirect(addr, uint8_t(readIndirect(addr) - 1));
        break;
    }
    case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F:
        ++reg(op & 7);
        break;
    case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F:
        --reg(op & 7);
        break;
    case 0x10: {  // JBC bit,rel
        uint8_t bit = fetch();
        uint8_t rel = fetch();
        if (readBitLatch(bit)) {
            writeBit(bit, false);
            relJump(rel);
        }
        break;
    }
    case 0x20: case 0x30: {  // JB / JNB bit,rel
        uint8_t bit = fetch();
        uint8_t rel = fetch();
        if (readBit(bit) == (op == 0x20)) relJump(rel);
        break;
    }
    case 0x40: case 0x50: {  // JC / JNC
        uint8_t rel = fetch();
        if (carry() == (op == 0x40)) relJump(rel);
        break;
    }
    case 0x60: case 0x70: {  // JZ / JNZ
        uint8_t rel = fetch();
        if ((a == 0) == (op == 0x60)) relJump(rel);
        break;
    }
    case 0x80: relJump(fetch()); break;  // SJMP
    case 0x73: pc_ = uint16_t(a + (sfr(DPH) << 8 | sfr(DPL))); break;  // JMP @A+DPTR
    // The ALU rows by operand: #imm, direct, @Ri, Rn.
    case 0x24: add(fetch(), false); break;  // ADD A,src
    case 0x25: add(readDirect(fetch()), false); break;
    case 0x26: case 0x27: add(readIndirect(reg(op & 1)), false); break;
    case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F:
        add(reg(op & 7), false);
        break;
    case 0x34: add(fetch(), true); break;  // ADDC A,src
    case 0x35: add(readDirect(fetch()), true); break;
    case 0x36: case 0x37: add(readIndirect(reg(op & 1)), true); break;
    case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
        add(reg(op & 7), true);
        break;
    case 0x94: subb(fetch()); break;  // SUBB A,src
    case 0x95: subb(readDirect(fetch())); break;
    case 0x96: case 0x97: subb(readIndirect(reg(op & 1))); break;
    case 0x98: case 0x99: case 0x9A: case 0x9B: case 0x9C: case 0x9D: case 0x9E: case 0x9F:
        subb(reg(op & 7));
        break;
    case 0x44: a |= fetch(); break;  // ORL A,src
    case 0x45: a |= readDirect(fetch()); break;
    case 0x46: case 0x47: a |= readIndirect(reg(op & 1)); break;
    case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F:
        a |= reg(op & 7);
        break;
    case 0x54: a &= fetch(); break;  // ANL A,src
    case 0x55: a &= readDirect(fetch()); break;
    case 0x56: case 0x57: a &= readIndirect(reg(op & 1)); break;
    case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C: case 0x5D: case 0x5E: case 0x5F:
        a &= reg(op & 7);
        break;
    case 0x64: a ^= fetch(); break;  // XRL A,src
    case 0x65: a ^= readDirect(fetch()); break;
    case 0x66: case 0x67: a ^= readIndirect(reg(op & 1)); break;
    case 0x68: case 0x69: case 0x6A: case 0x6B: case 0x6C: case 0x6D: case 0x6E: case 0x6F:
        a ^= reg(op & 7);
        break;
    case 0x74: a = fetch(); break;  // MOV A,src
    case 0xE5: a = readDirect(fetch()); break;
    case 0xE6: case 0xE7: a = readIndirect(reg(op & 1)); break;
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: case 0xEC: case 0xED: case 0xEE: case 0xEF:
        a = reg(op & 7);
        break;
    case 0x42: case 0x52: case 0x62: {  // ORL/ANL/XRL dir,A
        uint8_t addr = fetch();
        uint8_t v = readDirectLatch(addr);
        v = op == 0x42 ? uint8_t(v | a) : op == 0x52 ? uint8_t(v & a) : uint8_t(v ^ a);
        writeDirect(addr, v);
        break;
    }
    case 0x43: case 0x53: case 0x63: {  // ORL/ANL/XRL dir,#imm
        uint8_t addr = fetch();
        uint8_t imm = fetch();
        uint8_t v = readDirectLatch(addr);
        v = op == 0x43 ? uint8_t(v | imm) : op == 0x53 ? uint8_t(v & imm) : uint8_t(v ^ imm);
        writeDirect(addr, v);
        break;
    }
    case 0x72: setCarry(carry() | readBit(fetch())); break;    // ORL C,bit
    case 0x82: setCarry(carry() & readBit(fetch())); break;    // ANL C,bit
    case 0xA0: setCarry(carry() | !readBit(fetch())); break;   // ORL C,/bit
    case 0xB0: setCarry(carry() & !readBit(fetch())); break;   // ANL C,/bit
    case 0xA2: setCarry(readBit(fetch())); break;              // MOV C,bit
    case 0x92: writeBit(fetch(), carry()); break;              // MOV bit,C
    case 0xB2: {                                               // CPL bit
        uint8_t bit = fetch();
        writeBit(bit, !readBitLatch(bit));
        break;
    }
    case 0xC2: writeBit(fetch(), false); break;  // CLR bit
    case 0xD2: writeBit(fetch(), true); break;   // SETB bit
    case 0xB3: setCarry(!carry()); break;        // CPL C
    case 0xC3: setCarry(false); break;           // CLR C
    case 0xD3: setCarry(true); break;            // SETB C
    case 0x75: {                                 // MOV dir,#imm
        uint8_t addr = fetch();
        writeDirect(addr, fetch());
        break;
    }
    case 0x76: case 0x77: writeIndirect(reg(op & 1), fetch()); break;  // MOV @Ri,#imm
    case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F:
        reg(op & 7) = fetch();
        break;
    case 0x83: {  // MOVC A,@A+PC
        uint16_t addr = uint16_t(a + pc_);
        note(Space::Code, addr, false);
        a = code_[addr];
        break;
    }
    case 0x93: {  // MOVC A,@A+DPTR
        uint16_t addr = uint16_t(a + (sfr(DPH) << 8 | sfr(DPL)));
        note(Space::Code, addr, false);
        a = code_[addr];
        break;
    }
    case 0x84: {  // DIV AB
        uint8_t& b = sfr(B);
        uint8_t psw = sfr(PSW) & uint8_t(~(CY | OV));
        if (b == 0) {
            psw |= OV;
        } else {
            uint8_t q = uint8_t(a / b);
            b = uint8_t(a % b);
            a = q;
        }
        sfr(PSW) = psw;
        break;
    }
    case 0xA4: {  // MUL AB
        uint8_t& b = sfr(B);
        unsigned r = unsigned(a) * b;
        uint8_t psw = sfr(PSW) & uint8_t(~(CY | OV));
        if (r > 0xFF) psw |= OV;
        sfr(PSW) = psw;
        a = uint8_t(r);
        b = uint8_t(r >> 8);
        break;
    }
    case 0x85: {  // MOV dir,dir (source first)
        uint8_t src = fetch();
        uint8_t dst = fetch();
        writeDirect(dst, readDirect(src));
        break;
    }
    case 0x86: case 0x87: {  // MOV dir,@Ri
        uint8_t addr = fetch();
        writeDirect(addr, readIndirect(reg(op & 1)));
        break;
    }
    case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C: case 0x8D: case 0x8E: case 0x8F:
        writeDirect(fetch(), reg(op & 7));
        break;
    case 0x90: {  // MOV DPTR,#imm16
        sfr(DPH) = fetch();
        sfr(DPL) = fetch();
        break;
    }
    case 0xA3: {  // INC DPTR
        if (++sfr(DPL) == 0) ++sfr(DPH);
        break;
    }
    case 0xA6: case 0xA7: writeIndirect(reg(op & 1), readDirect(fetch())); break;  // MOV @Ri,dir
    case 0xA8: case 0xA9: case 0xAA: case 0xAB: case 0xAC: case 0xAD: case 0xAE: case 0xAF:
        reg(op & 7) = readDirect(fetch());
        break;
    case 0xB4: case 0xB5: case 0xB6: case 0xB7: case 0xB8: case 0xB9: case 0xBA: case 0xBB:
    case 0xBC: case 0xBD: case 0xBE: case 0xBF: {  // CJNE
        uint8_t left;
        uint8_t right;
        if (op == 0xB4) {
            left = a;
            right = fetch();
        } else if (op == 0xB5) {
            left = a;
            right = readDirect(fetch());
        } else if (op < 0xB8) {
            left = readIndirect(reg(op & 1));
            right = fetch();
        } else {
            left = reg(op & 7);
            right = fetch();
        }
        uint8_t rel = fetch();
        setCarry(left < right);
        if (left != right) relJump(rel);
        break;
    }
    case 0xC0: push(readDirect(fetch())); break;  // PUSH
    case 0xD0: {                                   // POP
        uint8_t addr = fetch();
        uint8_t v = pop();
        writeDirect(addr, v);
        break;
    }
    case 0xC4: a = uint8_t(a << 4 | a >> 4); break;  // SWAP A
    case 0xC5: {                                      // XCH A,dir
        uint8_t addr = fetch();
        uint8_t v = readDirect(addr);
        writeDirect(addr, a);
        a = v;
        break;
    }
    case 0xC6: case 0xC7: {  // XCH A,@Ri
        uint8_t addr = reg(op & 1);
        uint8_t v = readIndirect(addr);
        writeIndirect(addr, a);
        a = v;
        break;
    }
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xCF: {
        uint8_t& r = reg(op & 7);
        uint8_t v = r;
        r = a;
        a = v;
        break;
    }
    case 0xD4: {  // DA A
        unsigned v = a;
        uint8_t psw = sfr(PSW);
        if ((v & 0x0F) > 9 || (psw & AC)) {
            v += 0x06;
            if (v > 0xFF) psw |= CY;
            v &= 0xFF;
        }
        if ((v >> 4) > 9 || (psw & CY)) {
            v += 0x60;
            if (v > 0xFF) psw |= CY;
        }
        sfr(PSW) = psw;
        a = uint8_t(v);
        break;
    }
    case 0xD5: {  // DJNZ dir,rel
        uint8_t addr = fetch();
        uint8_t rel = fetch();
        uint8_t v = uint8_t(readDirectLatch(addr) - 1);
        writeDirect(addr, v);
        if (v != 0) relJump(rel);
        break;
    }
    case 0xD6: case 0xD7: {  // XCHD A,@Ri
        uint8_t addr = reg(op & 1);
        uint8_t v = readIndirect(addr);
        writeIndirect(addr, uint8_t((v & 0xF0) | (a & 0x0F)));
        a = uint8_t((a & 0xF0) | (v & 0x0F));
        break;
    }
    case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: {
        uint8_t rel = fetch();
        if (--reg(op & 7) != 0) relJump(rel);
        break;
    }
    case 0xE0: {  // MOVX A,@DPTR
        uint16_t addr = uint16_t(sfr(DPH) << 8 | sfr(DPL));
        note(Space::Xdata, addr, false);
        a = m_.xdata[addr];
        break;
    }
    case 0xE2: case 0xE3: {  // MOVX A,@Ri
        uint16_t addr = uint16_t(m_.portLatch[2] << 8 | reg(op & 1));
        note(Space::Xdata, addr, false);
        a = m_.xdata[addr];
        break;
    }
    case 0xF0: {  // MOVX @DPTR,A
        uint16_t addr = uint16_t(sfr(DPH) << 8 | sfr(DPL));
        m_.xdata[addr] = a;
        note(Space::Xdata, addr, true);
        break;
    }
    case 0xF2: case 0xF3: {  // MOVX @Ri,A
        uint16_t addr = uint16_t(m_.portLatch[2] << 8 | reg(op & 1));
        m_.xdata[addr] = a;
        note(Space::Xdata, addr, true);
        break;
    }
    case 0xE4: a = 0; break;                            // CLR A
    case 0xF4: a = uint8_t(~a); break;                  // CPL A
    case 0xF5: writeDirect(fetch(), a); break;          // MOV dir,A
    case 0xF6: case 0xF7: writeIndirect(reg(op & 1), a); break;  // MOV @Ri,A
    case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD: case 0xFE: case 0xFF:
        reg(op & 7) = a;
        break;
    }
}

// ---- interrupts ----

HOT void Cpu8051::sampleExternalInterrupts() {
    uint8_t p3 = sfr(P3);
    uint8_t& tcon = sfr(TCON);
    // Nothing to do while the pins stay high and IE0/IE1 agree with them.
    if (p3 == lastP3_ && (p3 & (INT0_PIN | INT1_PIN)) == (INT0_PIN | INT1_PIN) &&
        !(tcon & (IE0 | IE1) & ~((tcon & (IT0 | IT1)) << 1))) {
        p3Fell_ = 0;
        return;
    }
    p3Fell_ = uint8_t(lastP3_ & ~p3);
    lastP3_ = p3;
    if (tcon & IT0) {
        if (p3Fell_ & INT0_PIN) tcon |= IE0;
    } else {
        tcon = (p3 & INT0_PIN) ? uint8_t(tcon & ~IE0) : uint8_t(tcon | IE0);
    }
    if (tcon & IT1) {
        if (p3Fell_ & INT1_PIN) tcon |= IE1;
    } else {
        tcon = (p3 & INT1_PIN) ? uint8_t(tcon & ~IE1) : uint8_t(tcon | IE1);
    }
}

// Vectors to the highest pending source that the running handlers allow.
// The enabled interrupt requests, in IE bit order: EX0, ET0, EX1, ET1, ES.
uint8_t Cpu8051::pendingRequests() {
    const uint8_t tcon = sfr(TCON);
    uint8_t requests = 0;
    if (tcon & IE0) requests |= 0x01;
    if (tcon & TF0) requests |= 0x02;
    if (tcon & IE1) requests |= 0x04;
    if (tcon & TF1) requests |= 0x08;
    if (sfr(SCON) & (TI | RI)) requests |= 0x10;
    return requests & sfr(IE);
}

bool Cpu8051::takeInterrupt() {
    uint8_t& tcon = sfr(TCON);
    uint8_t requests = pendingRequests();
    if (!requests) return false;
    uint8_t high = requests & sfr(IP);
    unsigned level;
    if (high) {
        if (inService_ & 2) return false;
        requests = high;
        level = 2;
    } else {
        if (inService_) return false;
        level = 1;
    }
    unsigned source = unsigned(std::countr_zero(unsigned(requests)));
    switch (source) {
    case 0:
        if (tcon & IT0) tcon &= uint8_t(~IE0);
        break;
    case 1: tcon &= uint8_t(~TF0); break;
    case 2:
        if (tcon & IT1) tcon &= uint8_t(~IE1);
        break;
    case 3: tcon &= uint8_t(~TF1); break;
    default: break;
    }
    push(uint8_t(pc_));
    push(uint8_t(pc_ >> 8));
    pc_ = uint16_t(0x03 + 8 * source);
    inService_ |= uint8_t(level);
    return true;
}

// ---- timers and serial port ----

HOT void Cpu8051::tickPeripherals(uint32_t cycles) {
    const uint32_t overflows1 = timers_.tick(cycles, p3Fell_, serial_.countsTimer1());
    if (overflows1) countFrames(true, overflows1);
    if (serial_.countsCycles()) countFrames(false, cycles);
}

void Cpu8051::countFrames(bool byTimer1, uint32_t units) {
    const auto sent = [this](uint8_t byte) {
        if (!onSerialByte) return;
        fixParity();
        onSerialByte(byte);
    };
    if (serial_.countFrames(byTimer1, units, sent)) hooked_ = true;
}

// Cycles from now to the next moment a peripheral changes what the program
// or the interrupt system sees: an overflow that sets a clear TF0 or TF1,
// or the end of a serial frame.
uint64_t Cpu8051::cyclesToPeripheralEvent() {
    return std::min(timers_.cyclesToFlag(), serial_.cyclesToFrameEnd(timers_));
}

}  // namespace sim
