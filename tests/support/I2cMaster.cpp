/*
 * Plays the master's side of an I2C bus by writing port bits on the simulated host and letting its
 * time run on between the writes. Time is advanced only in wait, so the order of writes and waits
 * in each method is the waveform the device sees. start leaves SCL low, the bit and byte methods
 * begin and end with it low, and stop raises both lines again; write and read chain these into
 * whole transfers.
 */
#include "support/I2cMaster.h"

#include "sim/Host.h"

namespace test {

I2cMaster::I2cMaster(sim::Host& host, PortLine scl, PortLine sda) : m_host(host), m_scl(scl), m_sda(sda) {}

void I2cMaster::writeLine(PortLine line, bool high)
{
    // Taken before the write, which may itself change the pin.
    const bool before = (m_host.readSfr(sim::kPortSfr[line.port]) >> line.bit) & 1;
    m_host.writePortBit(line.port, line.bit, high);
    if (before != high)
        ++m_edges;
    observe();
}

void I2cMaster::observe()
{
    if (m_observer)
        m_observer();
}

void I2cMaster::setScl(bool high)
{
    writeLine(m_scl, high);
}

void I2cMaster::setSda(bool high)
{
    writeLine(m_sda, high);
}

void I2cMaster::setBoth(bool sclHigh, bool sdaHigh)
{
    // Built from the latch, not the pins, so the port's other bits keep their written values even
    // where a pin is held low from outside.
    uint8_t latch = m_host.portLatch(m_scl.port);
    const uint8_t sclMask = uint8_t(1u << m_scl.bit);
    const uint8_t sdaMask = uint8_t(1u << m_sda.bit);
    latch = uint8_t(sclHigh ? latch | sclMask : latch & ~sclMask);
    latch = uint8_t(sdaHigh ? latch | sdaMask : latch & ~sdaMask);
    const uint8_t before = m_host.readSfr(sim::kPortSfr[m_scl.port]);
    m_host.writeSfr(sim::kPortSfr[m_scl.port], latch);
    m_edges += ((before ^ latch) & sclMask) != 0;
    m_edges += ((before ^ latch) & sdaMask) != 0;
    observe();
}

bool I2cMaster::readSda() const
{
    return (m_host.readSfr(sim::kPortSfr[m_sda.port]) >> m_sda.bit) & 1;
}

bool I2cMaster::readScl() const
{
    return (m_host.readSfr(sim::kPortSfr[m_scl.port]) >> m_scl.bit) & 1;
}

void I2cMaster::wait(uint64_t states)
{
    // A zero phase neither advances the host nor calls the observer.
    if (states == 0)
        return;
    m_host.advance(states);
    observe();
}

void I2cMaster::idle()
{
    setScl(true);
    setSda(true);
    wait(m_timing.busFree);
}

void I2cMaster::start()
{
    // Needs both lines high beforehand; otherwise there is no SDA fall under a high SCL, which is
    // what marks a START.
    setSda(false);
    wait(m_timing.startHold);
    setScl(false);
}

void I2cMaster::repeatedStart()
{
    wait(m_timing.hold);
    // SDA rises while SCL is still low; under a high SCL the same edge would be a STOP.
    setSda(true);
    wait(m_timing.setup);
    setScl(true);
    wait(m_timing.high);
    start();
}

void I2cMaster::clockPulse()
{
    setScl(true);
    wait(m_timing.high);
    setScl(false);
}

void I2cMaster::writeBit(bool high)
{
    wait(m_timing.hold);
    setSda(high);
    wait(m_timing.setup);
    clockPulse();
}

bool I2cMaster::writeByte(uint8_t value)
{
    for (int bit = 7; bit >= 0; --bit)
        writeBit((value >> bit) & 1);
    const uint64_t lowPhase = m_timing.hold + m_timing.setup;
    // Capped at the low phase, since the unsigned subtraction below would wrap. With the default 4
    // + 1 states, an ackRelease of 9 becomes 5 and leaves a wait of 0.
    const uint64_t release = m_timing.ackRelease < lowPhase ? m_timing.ackRelease : lowPhase;
    wait(release);
    setSda(true);
    wait(lowPhase - release);
    setScl(true);
    wait(m_timing.high);
    // Sampled before SCL falls, as the device may let go of SDA after that edge.
    const bool ack = !readSda();
    setScl(false);
    return ack;
}

uint8_t I2cMaster::readByte(bool ack)
{
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        wait(m_timing.hold + m_timing.setup);
        setScl(true);
        wait(m_timing.high);
        // The first bit read ends up highest: 1, 0, 1 gives 1, 2, 5.
        value = uint8_t(value << 1 | (readSda() ? 1 : 0));
        setScl(false);
    }
    wait(m_timing.hold);
    setSda(!ack);
    wait(m_timing.setup);
    clockPulse();
    return value;
}

void I2cMaster::stop()
{
    wait(m_timing.hold);
    // Pulled low first so that SDA has an edge to make once SCL is high, even after a NACK left it
    // high.
    setSda(false);
    wait(m_timing.setup);
    setScl(true);
    wait(m_timing.stopSetup);
    setSda(true);
    wait(m_timing.busFree);
}

std::vector<bool> I2cMaster::write(uint8_t address, const std::vector<uint8_t>& bytes)
{
    std::vector<bool> acks;
    start();
    acks.push_back(writeByte(uint8_t(address & 0xFE)));
    // A missing acknowledge doesn't end the transfer; the result has one entry more than bytes.
    for (uint8_t byte : bytes)
        acks.push_back(writeByte(byte));
    stop();
    return acks;
}

std::vector<uint8_t> I2cMaster::read(uint8_t address, int count)
{
    std::vector<uint8_t> bytes;
    start();
    writeByte(uint8_t(address | 1));
    // For a count of 3 the answers are ACK, ACK, NACK; the NACK tells the device to stop sending
    // before the STOP.
    for (int i = 0; i < count; ++i)
        bytes.push_back(readByte(i + 1 < count));
    stop();
    return bytes;
}

}  // namespace test
