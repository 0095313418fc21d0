// An I2C bus master for tests: drives SCL and SDA through the host's
// program-side port writes, with chosen timings in host states, and reads SDA
// back from the port pins.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sim { class Host; }

namespace test {

// Phase lengths in host states (at the default clock, 1 state = 1 us). The
// defaults keep to the standard-mode limits.
struct I2cTiming {
    uint64_t hold = 4;        // SCL fall -> master's SDA change
    uint64_t setup = 1;       // SDA change -> SCL rise
    uint64_t high = 5;        // SCL high
    uint64_t startHold = 5;   // START: SDA fall -> SCL fall
    uint64_t stopSetup = 5;   // STOP: SCL rise -> SDA rise
    uint64_t busFree = 5;     // after STOP
    uint64_t ackRelease = 0;  // eighth SCL fall of a written byte -> SDA released
};

// A port line: port 0-3, bit 0-7.
struct PortLine {
    int port = 1;
    int bit = 0;
};

class I2cMaster {
public:
    I2cMaster(sim::Host& host, PortLine scl, PortLine sda);

    I2cTiming& timing() { return m_timing; }

    // Both lines high, as after reset.
    void idle();
    // SDA falls while SCL is high, then SCL falls.
    void start();
    // From SCL low: SDA and SCL high, then a START.
    void repeatedStart();
    // Eight bits and the acknowledge clock; true when SDA was low at the
    // ninth SCL high (the device acknowledged).
    bool writeByte(uint8_t value);
    // One data bit: SDA set in the low phase, then an SCL pulse.
    void writeBit(bool high);
    // Eight bits read at SCL high, then the master's ACK (SDA written low) or
    // NACK (SDA written high).
    uint8_t readByte(bool ack);
    // From SCL low: SDA low, SCL high, SDA high.
    void stop();

    // START, the address byte in write form and the bytes, STOP. Gives the
    // acknowledge of every byte, the address first.
    std::vector<bool> write(uint8_t address, const std::vector<uint8_t>& bytes);
    // START, the address with the read bit, count bytes (ACK but for the last,
    // NACK), STOP.
    std::vector<uint8_t> read(uint8_t address, int count);

    // Raw line writes as the program does them (each fires the host's watches).
    void setScl(bool high);
    void setSda(bool high);
    // Both lines in one port write (they must be on the same port).
    void setBoth(bool sclHigh, bool sdaHigh);
    bool readSda() const;
    bool readScl() const;
    void wait(uint64_t states);

    // The line writes so far that asked for the other level than the line's
    // pin showed (the edges the master makes).
    uint64_t edges() const { return m_edges; }
    // Called after every line write and wait, when the lines may have changed
    // (the device drives SDA inside the master's writes and at timer ticks).
    void setObserver(std::function<void()> observer) { m_observer = std::move(observer); }

private:
    void clockPulse();
    void writeLine(PortLine line, bool high);
    void observe();

    sim::Host& m_host;
    PortLine m_scl;
    PortLine m_sda;
    I2cTiming m_timing;
    uint64_t m_edges = 0;
    std::function<void()> m_observer;
};

}  // namespace test
