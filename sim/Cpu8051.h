// The MCS-51 core: executes code memory of a Machine, with timers 0 and 1,
// external interrupts, the serial port (all four modes, both directions),
// idle and power-down, and the interrupt system.
//
// Idle (PCON bit 0): no instruction runs, the peripherals go on; the first
// interrupt taken ends it (IDL cleared), and after its RETI the program goes
// on after the instruction that set IDL. While idle the core jumps to the
// next event instead of counting cycle by cycle: a timer overflow, the end of
// a serial frame, Machine::eventAt or the run's state limit. Power-down
// (PCON bit 1) stops everything until reset.
//
// While the program runs and no timer or serial frame is about to raise a
// flag, the peripherals are left behind and count the cycles in one go when
// something looks at them (the program reading or writing an SFR, a hook),
// so that running timers cost little; run() leaves them as single steps do.
//
// The timers (Timers) and the serial port (SerialPort) are parts of their
// own; the core ticks them with the cycles of each step.
//
// Reporting to the hooks:
// - sfrWritten: every write of an SFR through its address (direct or bit
//   addressing, including MOV dir/ANL dir/SETB bit... on ACC, PSW, SP) and
//   every SBUF write. Implicit register updates (A of ADD, flags in PSW, SP of
//   PUSH/CALL, DPTR of MOV DPTR/INC DPTR) and flags set by the peripherals
//   (TF0, IE0, TI...) are not reported.
// - memoryAccessed (only while hasMemoryWatches()): direct DATA (Space::Data)
//   and SFR (Space::Sfr) operands, @Ri (Space::Data below 0x80, Space::Idata
//   from 0x80), the stack, MOVX (Space::Xdata) and MOVC (Space::Code).
//   Register operands R0-R7 and instruction fetches are not reported.
// - advance: after a step that ends at or after Machine::eventAt, with its
//   machine cycles; earlier steps add their cycles to Machine::states here.
// PSW's parity bit follows ACC whenever PSW is read: by the program, by the
// hooks and callbacks, and after step() and run().
// Opcode 0xA5 (reserved) runs as a one-cycle NOP.
#pragma once

#include "sim/Machine.h"
#include "sim/SerialPort.h"
#include "sim/Timers.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace sim {

class Cpu8051 {
public:
    Cpu8051(Machine& machine, MachineHooks& hooks);

    // Reset values of the SFRs and port latches, PC 0; memories are kept.
    void reset();
    // Runs one instruction (or takes a pending interrupt); gives its machine
    // cycles. Gives 0 and does nothing while stopped.
    uint32_t step();
    // Runs up to maxSteps steps while Machine::states is below stateLimit;
    // ends early when the core stops or a hook sets Machine::endRun. Gives
    // the steps run (interrupt calls count as steps).
    uint64_t run(uint64_t maxSteps, uint64_t stateLimit);
    uint16_t pc() const { return pc_; }
    void setPc(uint16_t pc) { pc_ = pc; }
    // Power-down set in PCON: the core executes nothing more until reset.
    bool stopped() const { return stopped_; }
    // Idle set in PCON: waiting for an interrupt.
    bool idle() const { return idle_; }
    // Bytes for the serial port's receiver, received in order at its baud rate.
    void serialInput(std::string_view bytes);
    // Input bytes not yet received.
    size_t serialInputWaiting() const { return serial_.inputWaiting(); }
    // Instructions executed since reset (interrupt calls not counted).
    uint64_t instructions() const { return instructions_; }
    // Called for each byte that the serial port has finished sending.
    std::function<void(uint8_t)> onSerialByte;

private:
    uint32_t stepOnce();
    uint32_t idleStep(uint64_t stateLimit);
    uint32_t idleCycles(uint64_t stateLimit);
    uint64_t cyclesToPeripheralEvent();
    uint64_t runQuiet(uint64_t maxSteps, uint64_t stateLimit);
    struct QuietState {
        uint64_t timers;   // PCON, TCON, TMOD, TL0, TL1, TH0, TH1 and 0x8E
        uint32_t others;   // SCON, IE, P3
        bool operator==(const QuietState&) const = default;
    };
    QuietState quietState() const;
    void syncPeripherals();
    void endStep(uint32_t cycles);
    bool peripheralsQuiet();
    uint8_t pendingRequests();
    void execute(uint8_t op);
    bool takeInterrupt();
    void sampleExternalInterrupts();
    void tickPeripherals(uint32_t cycles);
    void countFrames(bool byTimer1, uint32_t units);

    uint8_t fetch() { return code_[pc_++]; }
    uint8_t& sfr(uint8_t addr) { return m_.sfr[addr - 0x80u]; }
    uint8_t sfr(uint8_t addr) const { return m_.sfr[addr - 0x80u]; }
    uint8_t& reg(unsigned n) { return m_.iram[(m_.sfr[0x50] & 0x18u) | n]; }
    void note(Space space, uint16_t addr, bool write) {
        if (watch_) reportAccess(space, addr, write);
    }
    void reportAccess(Space space, uint16_t addr, bool write);
    uint8_t readDirect(uint8_t addr);
    uint8_t readDirectLatch(uint8_t addr);
    void writeDirect(uint8_t addr, uint8_t value);
    void writeSfr(uint8_t addr, uint8_t value);
    void sfrWriteActs(uint8_t addr, uint8_t value);
    uint8_t readIndirect(uint8_t addr);
    void writeIndirect(uint8_t addr, uint8_t value);
    bool readBit(uint8_t bit);
    bool readBitLatch(uint8_t bit);
    void writeBit(uint8_t bit, bool value);
    void push(uint8_t value);
    uint8_t pop();
    void relJump(uint8_t rel) { pc_ = uint16_t(pc_ + int8_t(rel)); }
    void setCarry(bool c);
    bool carry() { return m_.sfr[0x50] & 0x80u; }
    void add(uint8_t value, bool withCarry);
    void subb(uint8_t value);
    void fixParity();

    Machine& m_;
    MachineHooks& hooks_;
    const uint8_t* code_ = nullptr;
    uint16_t pc_ = 0;
    bool stopped_ = false;         // power-down
    bool idle_ = false;
    bool watch_ = false;
    bool hooked_ = false;          // an SFR write, a hook or the serial port acted in this step
    bool quiet_ = false;           // run() executes without ticking the peripherals
    uint64_t lagCycles_ = 0;       // cycles the peripherals have not counted yet
    uint64_t horizon_ = 0;         // cycles from the last sync to the next peripheral event
    bool irqBlocked_ = false;      // last instruction was RETI or wrote IE/IP
    uint8_t inService_ = 0;        // bit 0: low-level handler runs, bit 1: high
    uint8_t lastP3_ = 0xFF;        // P3 pins at the previous sample
    uint8_t p3Fell_ = 0;           // P3 pins that went 1 -> 0 at this sample
    Timers timers_;
    SerialPort serial_;
    uint64_t instructions_ = 0;
};

}  // namespace sim
