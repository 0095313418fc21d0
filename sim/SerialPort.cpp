#include "sim/SerialPort.h"

#include "sim/Sfr.h"
#include "sim/Timers.h"

#include <algorithm>

namespace sim {

using namespace sfr;

void SerialPort::reset() {
    tx_ = Frame{};
    rx_ = Frame{};
    buffer_ = 0;
}

void SerialPort::input(std::string_view bytes) {
    queue_.insert(queue_.end(), bytes.begin(), bytes.end());
    startReceiveIfReady();
}

// Mode 0: 8 bits, one a cycle. Mode 2: 11 bits at fosc/64 (fosc/32 with
// SMOD), rounded up to cycles. Modes 1 and 3: 10 or 11 bits, a bit per 32
// (16 with SMOD) timer 1 overflows.
void SerialPort::startFrame(Frame& frame, uint8_t byte) {
    const unsigned mode = at(SCON) >> 6;
    const bool smod = at(PCON) & SMOD;
    frame.busy = true;
    frame.byte = byte;
    frame.byTimer1 = mode == 1 || mode == 3;
    switch (mode) {
    case 0: frame.left = 8; break;
    case 2: frame.left = smod ? 30 : 59; break;
    default: frame.left = (mode == 1 ? 10u : 11u) * (smod ? 16u : 32u); break;
    }
}

uint8_t SerialPort::finishTransmit() {
    tx_.busy = false;
    tx_.left = 0;
    at(SCON) |= TI;
    return tx_.byte;
}

void SerialPort::startReceiveIfReady() {
    const uint8_t scon = at(SCON);
    if (rx_.busy) {
        if (!(scon & REN)) rx_ = Frame{};
        return;
    }
    if (!(scon & REN) || (scon & RI)) return;
    const bool shiftRegister = (scon >> 6) == 0;
    if (queue_.empty() && !shiftRegister) return;
    const uint8_t byte = !queue_.empty() ? queue_.front() : (at(P3) & RXD_PIN) ? 0xFF : 0x00;
    startFrame(rx_, byte);
    rx_.fromInput = !queue_.empty();
}

// A byte whose frame ends while RI is still set stays queued for the next
// frame instead of being overrun.
void SerialPort::finishReceive() {
    const Frame frame = rx_;
    rx_ = Frame{};
    uint8_t& scon = at(SCON);
    if (scon & RI) return;
    if (frame.fromInput) queue_.pop_front();
    buffer_ = frame.byte;
    if ((scon >> 6) != 0) scon |= RB8;   // the stop bit (mode 1) or the ninth bit
    scon |= RI;
}

uint64_t SerialPort::cyclesToFrameEnd(const Timers& timers) const {
    uint64_t cycles = UINT64_MAX;
    const bool baudClock = timers.timer1CountsCycles();
    for (const Frame* frame : {&tx_, &rx_}) {
        if (!frame->busy) continue;
        if (!frame->byTimer1)
            cycles = std::min<uint64_t>(cycles, frame->left);
        else if (baudClock)
            cycles = std::min(cycles, timers.timer1CyclesFor(frame->left));
    }
    return cycles;
}

}  // namespace sim
