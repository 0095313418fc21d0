/*
 * Provides the port view and pin logic for expander chips as free functions that keep no state.
 * The caller passes the window, the latch value and functions that map a bit number to a check box
 * id. A pin can read high only where its latch bit is 1, a rule that ShowLatch and SettlePins both
 * apply to the boxes.
 */
#include "chips/ExpanderPorts.h"

#include "bus/ChipWindow.h"
#include "chips/ExtraLine.h"
#include "host/HostLink.h"
#include "kit/Controls.h"

namespace expander {

namespace {

// Left edge of the box of bit position n of a port (0: its bit 7, 7: its bit 0).
constexpr int BoxLeft(int n) { return 112 + 16 * n; }
constexpr int kBoxWidth = 16;

bool IsBit(unsigned value, int bit) { return ((value >> bit) & 1u) != 0; }

}  // namespace

void BuildPortBlock(CChipWindow& wnd, const PortBlock& block)
{
    const int h = wnd.m_nRowHeight;
    const int latchTop = block.latchTop;
    const int bitsTop = latchTop - h + 4;
    const int pinTop = latchTop + h + 4;
    auto row = [](int left, int right, int top, int bottom) { return kit::Rect{left, top, right, bottom}; };

    kit::Rect r = row(35, 55, latchTop, latchTop + h);
    wnd.AddLabel("A:", r, block.latchLabelId, 0);
    r = row(55, 107, latchTop, latchTop + h);
    wnd.AddMaskEdit("  HH", "  __", "0xFF", r, block.latchEditId, 0);
    // The latch edit and its boxes are disabled because they only display; the pin controls stay
    // enabled for input.
    wnd.EnableControl(block.latchEditId, 0);
    // Ids rise from left to right, so the first id belongs to bit 7 and the last to bit 0.
    for (int n = 0; n < 8; ++n) {
        r = row(BoxLeft(n), BoxLeft(n) + kBoxWidth, latchTop, latchTop + h);
        wnd.AddCheckBox("", r, block.firstLatchBoxId + unsigned(n), 0, kit::bs::CheckBox);
        wnd.EnableControl(block.firstLatchBoxId + unsigned(n), 0);
    }
    r = row(BoxLeft(0), BoxLeft(0) + kBoxWidth, bitsTop, latchTop);
    wnd.AddLabel("7", r, block.labelId, 0);
    r = row(160, 186, bitsTop, latchTop);
    wnd.AddLabel("Bits", r, block.labelId, 0);
    r = row(BoxLeft(7), BoxLeft(7) + kBoxWidth, bitsTop, latchTop);
    wnd.AddLabel("0", r, block.labelId, 0);

    r = row(19, 49, pinTop, pinTop + h);
    wnd.AddLabel("Pins:", r, block.labelId, 0);
    r = row(55, 107, pinTop, pinTop + h);
    wnd.AddMaskEdit("  HH", "  __", "0xFF", r, block.pinEditId, 0);
    for (int n = 0; n < 8; ++n) {
        r = row(BoxLeft(n), BoxLeft(n) + kBoxWidth, pinTop, pinTop + h);
        wnd.AddCheckBox("", r, block.firstPinBoxId + unsigned(n), 0, kit::bs::CheckBox);
    }
    r = row(5, 245, block.groupTop, block.groupBottom);
    wnd.AddCheckBox(block.groupText, r, block.groupId, 0, kit::bs::GroupBox);
}

unsigned ReadPinBoxes(CChipWindow& wnd, int bits, BoxId pinBox)
{
    unsigned pins = 0;
    for (int bit = 0; bit < bits; ++bit)
        if (wnd.GetCheck(pinBox(bit)) != 0)
            pins |= 1u << bit;
    return pins;
}

void ShowLatch(CChipWindow& wnd, unsigned latch, int bits, BoxId latchBox, BoxId pinBox)
{
    for (int bit = 0; bit < bits; ++bit) {
        if (IsBit(latch, bit)) {
            wnd.SetCheck(latchBox(bit), 1);
        } else {
            // A latch bit of 0 also pulls the pin box down, while a 1 leaves the pin as it is.
            wnd.SetCheck(latchBox(bit), 0);
            wnd.SetCheck(pinBox(bit), 0);
        }
    }
}

SettledPins SettlePins(CChipWindow& wnd, unsigned value, unsigned latch, int bits, BoxId pinBox)
{
    // With value 0xF0 and latch 0x3C the pins settle to 0x30, and cleared is set because bits 6
    // and 7 were taken away. Bits at or above the given count pass through unchanged.
    SettledPins settled{value, false};
    for (int bit = 0; bit < bits; ++bit) {
        if (IsBit(value, bit) && IsBit(latch, bit)) {
            wnd.SetCheck(pinBox(bit), 1);
        } else {
            wnd.SetCheck(pinBox(bit), 0);
            settled.cleared = settled.cleared || IsBit(value, bit);
            settled.pins &= ~(1u << bit);
        }
    }
    return settled;
}

void JudgeInterrupt(CChipWindow& wnd, unsigned int labelId, bool inactive, uint64_t& stamp)
{
    const PinInfo& add1 = wnd.m_info.ADD1_Info;
    if (!IsWired(add1))
        return;
    const uint64_t now = HostStates();
    wnd.SetLabelText(labelId, LineLevelText("Interrupt", inactive), 0);
    if (inactive) {
        // The line is not released at the same state count as the last change, so an interrupt
        // asserted at this moment is not undone at once.
        if (stamp != now) {
            wnd.SetAdd1Line(add1.MASK);
            stamp = now;
        }
    } else {
        // Asserting drives the line to 0 without a check of the stamp.
        wnd.SetAdd1Line(0);
        stamp = now;
    }
}

std::vector<std::string> PinTip(const std::string& registerName, const std::string& bit)
{
    return {"VTREG:", registerName + "^" + bit};
}

}  // namespace expander
