// A Machine with the 8051 core and hooks that record what the core reports,
// for the core's tests without the host.
#pragma once

#include "sim/Cpu8051.h"
#include "sim/Machine.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace cputest {

struct Access {
    sim::Space space;
    uint16_t addr;
    bool write;
    bool operator==(const Access&) const = default;
};

class RecordingHooks : public sim::MachineHooks {
public:
    explicit RecordingHooks(sim::Machine& m) : m_(m) {}
    void sfrWritten(uint8_t addr) override { sfrWrites.push_back(addr); }
    bool hasMemoryWatches() const override { return watching; }
    void memoryAccessed(sim::Space space, uint16_t addr, bool write) override {
        accesses.push_back({space, addr, write});
    }
    void advance(uint32_t cycles) override { m_.states += cycles; }

    bool watching = false;
    std::vector<uint8_t> sfrWrites;
    std::vector<Access> accesses;

private:
    sim::Machine& m_;
};

struct Rig {
    sim::Machine m;
    RecordingHooks hooks{m};
    sim::Cpu8051 cpu{m, hooks};
    std::vector<uint8_t> serial;

    // The core counts the states itself, as under a host with no timer due;
    // a test sets m.eventAt = 0 to see advance() after every step.
    Rig() {
        m.eventAt = UINT64_MAX;
        cpu.onSerialByte = [this](uint8_t b) { serial.push_back(b); };
    }
    void load(std::initializer_list<uint8_t> bytes, uint16_t at = 0) {
        for (uint8_t b : bytes) m.code[at++] = b;
    }
    void load(const std::vector<uint8_t>& bytes, uint16_t at = 0) {
        for (uint8_t b : bytes) m.code[at++] = b;
    }
    uint8_t& sfr(uint8_t addr) { return m.sfrAt(addr); }
    uint8_t& reg(unsigned n) { return m.iram[(m.sfrAt(0xD0) & 0x18) + n]; }
    uint8_t acc() { return m.sfrAt(0xE0); }
    uint8_t psw() { return m.sfrAt(0xD0); }
    // Runs n instructions in one run() of the core; gives their machine cycles.
    uint64_t steps(unsigned n) {
        const uint64_t before = m.states;
        cpu.run(n, UINT64_MAX);
        return m.states - before;
    }
    // Steps until PC reaches addr (at most limit steps); gives the cycles.
    uint64_t runTo(uint16_t addr, unsigned limit = 100000) {
        uint64_t cycles = 0;
        while (cpu.pc() != addr && limit-- > 0) cycles += cpu.step();
        return cycles;
    }
};

// Intel HEX text of code bytes at 0, as sdcc writes it.
inline std::string toIntelHex(const std::vector<uint8_t>& code) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    auto byte = [&](uint8_t b, uint8_t& sum) {
        out += digits[b >> 4];
        out += digits[b & 15];
        sum = uint8_t(sum + b);
    };
    for (size_t at = 0; at < code.size(); at += 16) {
        size_t n = std::min<size_t>(16, code.size() - at);
        uint8_t sum = 0;
        out += ':';
        byte(uint8_t(n), sum);
        byte(uint8_t(at >> 8), sum);
        byte(uint8_t(at), sum);
        byte(0, sum);
        for (size_t i = 0; i < n; ++i) byte(code[at + i], sum);
        uint8_t check = 0;
        byte(uint8_t(-sum), check);
        out += '\n';
    }
    out += ":00000001FF\n";
    return out;
}

}  // namespace cputest
