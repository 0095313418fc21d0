// The simulated 8051's memories and the hooks through which the core tells the
// host what the program did. The host owns a Machine and implements MachineHooks;
// the core reads and writes the arrays directly and reports every program access
// that a watch may care about.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// The ports P0-P3 are SFRs 0x80, 0x90, 0xA0 and 0xB0.
constexpr bool isPortSfr(uint8_t addr) { return (addr & 0xCF) == 0x80; }
constexpr unsigned portOfSfr(uint8_t addr) { return (addr >> 4) & 3u; }

enum class Space : uint8_t { Data, Idata, Sfr, Xdata, Code };

struct Machine {
    std::array<uint8_t, 256> iram{};      // DATA 0x00-0x7F and IDATA 0x80-0xFF
    std::array<uint8_t, 128> sfr{};       // SFR 0x80-0xFF at index addr - 0x80; ports hold the wire
    std::array<uint8_t, 4> portLatch{};   // P0..P3 as the program last wrote them
    std::vector<uint8_t> xdata = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> code = std::vector<uint8_t>(0x10000);
    uint64_t states = 0;                  // machine cycles since reset
    // First state at which the hooks want advance(): the core adds the cycles
    // of instructions that end before it to `states` itself. 0 (the default):
    // advance() after every instruction.
    uint64_t eventAt = 0;
    // Set by the hooks (a callback asked to stop) to end the core's run()
    // after the current instruction; run() clears it when it starts.
    bool endRun = false;

    uint8_t& sfrAt(uint8_t addr) { return sfr[addr - 0x80u]; }
};

class MachineHooks {
public:
    virtual ~MachineHooks() = default;
    // The program wrote SFR addr (already stored in Machine::sfr, and the
    // port latch for ports); fire the SFR watches.
    virtual void sfrWritten(uint8_t addr) = 0;
    // The SFRs whose sfrWritten neither reads nor changes the machine (no
    // watch on them), at index addr - 0x80; null when any may.
    const std::array<bool, 128>* passiveSfrWrites = nullptr;
    // The program read or wrote memory; fires memory watches on the range.
    // True when any memory watch exists, so the core may skip calls otherwise.
    // The core asks before a step, and in run() again after any hook call.
    virtual bool hasMemoryWatches() const = 0;
    virtual void memoryAccessed(Space space, uint16_t addr, bool write) = 0;
    // The instruction took this many machine cycles; the host adds them to
    // Machine::states and runs due timers. Called only when the instruction
    // ends at or after Machine::eventAt; before that the core adds them.
    virtual void advance(uint32_t cycles) = 0;
};

}  // namespace sim
