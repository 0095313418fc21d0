// The MCS-51 core: executes code memory of a Machine, with timers 0 and 1,
// external interrupts, the serial port (mode 1 output) and the interrupt system.
#pragma once

#include "sim/Machine.h"

#include <cstdint>
#include <functional>

namespace sim {

class Cpu8051 {
public:
    Cpu8051(Machine& machine, MachineHooks& hooks);

    // Reset values of the SFRs and port latches, PC 0; memories are kept.
    void reset();
    // Runs one instruction (or takes a pending interrupt); gives its machine cycles.
    uint32_t step();
    uint16_t pc() const { return pc_; }
    void setPc(uint16_t pc) { pc_ = pc; }
    // Idle or power-down set in PCON: the core executes nothing more until reset.
    bool stopped() const { return stopped_; }
    // Called for each byte that the serial port has finished sending.
    std::function<void(uint8_t)> onSerialByte;

private:
    Machine& m_;
    MachineHooks& hooks_;
    uint16_t pc_ = 0;
    bool stopped_ = false;
};

}  // namespace sim
