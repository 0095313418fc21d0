// The MCS-51 serial port, all four modes, both directions. Its SFRs (SCON,
// PCON's SMOD) stay in the machine; it keeps the frames under way, SBUF as
// the program reads it and the input queue. Modes 1 and 3 are clocked by
// timer 1's overflows, modes 0 and 2 by machine cycles.
//
// Input: bytes given to input() wait in a queue. In modes 1-3 the next byte
// starts its frame while REN is 1 and RI is 0 (so that none is lost) and
// takes a frame at the mode's baud rate; at its end SBUF holds it, RB8 the
// stop or ninth bit (1), and RI is set. In mode 0 a reception starts
// whenever REN is 1 and RI is 0 and takes 8 cycles; it shifts in the next
// queued byte, or the RXD pin's level when no byte waits.
#pragma once

#include "sim/Machine.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

namespace sim {

class Timers;

class SerialPort {
public:
    explicit SerialPort(Machine& machine) : sfr_(machine.sfr) {}

    // No frame under way, SBUF 0; the input that was under way stays queued.
    void reset();
    void input(std::string_view bytes);
    size_t inputWaiting() const { return queue_.size(); }
    // SBUF as the program reads it.
    uint8_t buffer() const { return buffer_; }
    // The program wrote SBUF.
    void startTransmit(uint8_t byte) { startFrame(tx_, byte); }
    // Starts the next reception when the receiver may take one (see above);
    // a frame under way ends without a byte when REN is cleared.
    void startReceiveIfReady();
    // A frame under way counts timer 1 overflows.
    bool countsTimer1() const { return (tx_.busy && tx_.byTimer1) || (rx_.busy && rx_.byTimer1); }
    // A frame under way counts machine cycles.
    bool countsCycles() const { return (tx_.busy && !tx_.byTimer1) || (rx_.busy && !rx_.byTimer1); }
    // Counts the frames that go by timer 1 overflows (byTimer1) or by cycles
    // down; sets TI/RI at their ends and calls sent(byte) for a byte sent.
    // True when a frame ended.
    template <class Sent>
    bool countFrames(bool byTimer1, uint32_t units, Sent&& sent) {
        bool ended = false;
        if (tx_.busy && tx_.byTimer1 == byTimer1 && countDown(tx_.left, units)) {
            sent(finishTransmit());
            ended = true;
        }
        if (rx_.busy && rx_.byTimer1 == byTimer1 && countDown(rx_.left, units)) {
            finishReceive();
            ended = true;
        }
        return ended;
    }
    // Cycles until a frame under way ends, with timer 1 as it runs now;
    // UINT64_MAX for none.
    uint64_t cyclesToFrameEnd(const Timers& timers) const;

private:
    // One serial frame under way: its byte and what is left of it, in timer 1
    // overflows (modes 1 and 3) or in machine cycles (modes 0 and 2).
    struct Frame {
        bool busy = false;
        bool byTimer1 = false;
        bool fromInput = false;    // a received byte taken from the input queue
        uint8_t byte = 0;
        uint32_t left = 0;
    };

    // Counts what is left of a frame down; true when the frame has ended.
    static bool countDown(uint32_t& left, uint32_t units) {
        if (units >= left) return true;
        left -= units;
        return false;
    }
    void startFrame(Frame& frame, uint8_t byte);
    uint8_t finishTransmit();
    void finishReceive();
    uint8_t& at(uint8_t addr) { return sfr_[addr - 0x80u]; }
    uint8_t at(uint8_t addr) const { return sfr_[addr - 0x80u]; }

    std::array<uint8_t, 128>& sfr_;
    Frame tx_;
    Frame rx_;
    uint8_t buffer_ = 0;
    std::deque<uint8_t> queue_;
};

}  // namespace sim
