// What the I/O expanders share: the controls of one 8-bit port, the
// interrupt output, and the tips of the pin boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CChipWindow;

namespace expander {

// The controls of one port: the latch row (label "A:", latch edit, latch
// boxes, all disabled), the bit numbers above it, the pin row (label
// "Pins:", pin edit, pin boxes) and the group box around them.
struct PortBlock {
    unsigned int latchLabelId;  // "A:"
    unsigned int labelId;       // "7", "Bits", "0", "Pins:"
    unsigned int latchEditId;
    unsigned int pinEditId;
    unsigned int firstLatchBoxId;  // bit 7 of the port; bit 0 is first + 7
    unsigned int firstPinBoxId;
    unsigned int groupId;
    const char* groupText;
    int latchTop;  // the latch row; the bit numbers lie above it, the pins below
    int groupTop;
    int groupBottom;
};

void BuildPortBlock(CChipWindow& wnd, const PortBlock& block);

// The id of the box of a port bit.
using BoxId = unsigned int (*)(int bit);

// The pins the boxes show: bit n set where the pin box of bit n is ticked.
unsigned ReadPinBoxes(CChipWindow& wnd, int bits, BoxId pinBox);

// The master wrote latch: the latch boxes show it, and the pin box of every
// bit it holds low is unticked.
void ShowLatch(CChipWindow& wnd, unsigned latch, int bits, BoxId latchBox, BoxId pinBox);

struct SettledPins {
    unsigned pins;  // a pin is 1 only where the value and the latch are
    bool cleared;   // the latch held low a pin the value gave as 1
};

// Ticks the pin boxes as value settles against latch.
SettledPins SettlePins(CChipWindow& wnd, unsigned value, unsigned latch, int bits, BoxId pinBox);

// The interrupt output on the device's first extra line, when it is wired:
// inactive ("Interrupt: 1", the line released at most once in a host state)
// or active ("Interrupt: 0", the line pulled low every time). `stamp` is the
// model's state count of its last line write.
void JudgeInterrupt(CChipWindow& wnd, unsigned int labelId, bool inactive, uint64_t& stamp);

// The tip of a pin box: "VTREG:", then "<register>^<bit>".
std::vector<std::string> PinTip(const std::string& registerName, const std::string& bit);

}  // namespace expander
