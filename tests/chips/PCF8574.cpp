// The 8-bit I/O expander through the real decoder, the bus master, clicks and
// typing in its device window, and host writes of its pin register.
#include <gtest/gtest.h>

#include <random>

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DevicePCF8574.h"
#include "chips/ExtraLine.h"
#include "chips/InfoDlg.h"
#include "chips/PCF857xFixture.h"

namespace {

using test::Add1;

// The address byte as it goes over the bus, with the read/write bit 0. writeByte(kAddress)
// therefore opens a write transfer; write() and read() on the master are given the same byte.
constexpr uint8_t kAddress = 0x40;
using namespace pcf8574;

// The helpers work on the chip and window that Open() sets up, so a test calls Open() before any
// of them. They look at the state from separate sides (model, check boxes, host register), which
// lets a test show that these agree.
class PCF8574Test : public test::ExpanderTest<CDevicePCF8574> {
protected:
    // Another address can be opened, but Write() keeps sending to kAddress. A test that opens a
    // chip elsewhere has to use m_master itself.
    void Open(Add1 wiring = Add1::Sfr, const std::string& chip = "PCF8574", uint8_t address = kAddress)
    {
        OpenExpander(chip, address, wiring);
    }

    // Sends one complete transfer and expects two acknowledges, one for the address and one for
    // the value. The int cast makes a failure print a number, since a uint8_t would be streamed as
    // a character.
    void Write(uint8_t value)
    {
        EXPECT_EQ(m_master.write(kAddress, {value}), (std::vector<bool>{true, true})) << int(value);
    }

    uint8_t Pins() { return m_chip->ReadPins(); }
    // Rebuilds the latch from the window alone: box n gives bit n, so boxes 0 and 2 checked give
    // 0x05. It does not touch m_byLatch, so comparing the two checks the window against the model.
    uint8_t LatchBoxes()
    {
        uint8_t v = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (m_dlg->GetCheck(LatchBox(bit)))
                v |= uint8_t(1u << bit);
        return v;
    }
    uint32_t Reg() { return Register("PCF8574_IO_0"); }
};

TEST_F(PCF8574Test, PowerOnStateAndPinRegister)
{
    Open();
    EXPECT_EQ(Pins(), 0xFF);
    EXPECT_EQ(LatchBoxes(), 0xFF);
    EXPECT_EQ(m_chip->m_byLatch, 0xFF);
    EXPECT_EQ(m_chip->m_byReference, 0xFF);
    EXPECT_EQ(m_chip->m_bWriting, 0);
    EXPECT_EQ(m_dlg->m_bCmdAck, 0);
    EXPECT_EQ(m_dlg->GetEditText(kLatchEdit), "0xFF");
    EXPECT_EQ(m_dlg->GetEditText(kPinEdit), "0xFF");
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), "I/O Expander");
    const sim::Vtreg* reg = host().vtregs().get(host().findVtreg("PCF8574_IO_0"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->type, uint32_t(AGSI_VTR_BYTE));
    EXPECT_EQ(Reg(), 0xFFu);
    EXPECT_TRUE(InterruptLineHigh());
    // Open() has already built the window, so this is a further call. It still returns the
    // description, and the label count below would grow if it added controls again.
    EXPECT_EQ(m_chip->CreateView(), "I/O Expander");
    test::SavePicture(*m_dlg, "pcf8574-window.png");
    EXPECT_EQ(m_dlg->m_labels.size(), 3u + 5u + 1u) << "a second CreateView builds nothing";
}

// The controls' ids, texts, masks, states and places are in the golden file
// pcf8574-layout.txt (tests/chips/Golden.cpp); what it does not show:
TEST_F(PCF8574Test, PinEditsHaveTheirLiteralAndDefault)
{
    Open();
    ASSERT_EQ(m_dlg->m_maskEdits.size(), 2u);
    for (CDeviceMaskEdit* edit : m_dlg->m_maskEdits) {
        SCOPED_TRACE(edit->m_nCtrlId);
        // The literal is as long as the default: the two blanks stand where "0x" goes and the two
        // underscores where the digits go.
        EXPECT_EQ(edit->getLiteral(), "  __");
        EXPECT_EQ(edit->getDefault(), "0xFF");
    }
}

TEST_F(PCF8574Test, InterruptLabelTakesTheFreeRowAndAdvancesIt)
{
    DeviceInfo d = test::ModuleHost::Device("TMP_DEVICE", 0x90);
    m_list->AddDevice(d);
    // Copied from a plain device's window before the expander is added. It is the baseline for
    // where the interrupt label has to go.
    const kit::Rect freeRow = m_list->m_devices.back().pDlg->m_rcFreeRow;
    Open();
    CHoverLabel* label = m_dlg->m_labels.back();
    EXPECT_EQ(label->m_nCtrlId, kInterruptLabel);
    EXPECT_EQ(ClientRect(m_dlg, *label), freeRow);
    // The next free row starts one unit below the label and is one row height tall. With a bottom
    // of 100 and a row height of 20 it would run from 101 to 121.
    EXPECT_EQ(m_dlg->m_rcFreeRow.top, freeRow.bottom + 1);
    EXPECT_EQ(m_dlg->m_rcFreeRow.bottom, freeRow.bottom + 1 + m_dlg->m_nRowHeight);
}

TEST_F(PCF8574Test, TipsNameTheRegisterBitAndTheInterruptLine)
{
    Open();
    for (int bit = 0; bit < 8; ++bit) {
        CTipEntry* tip = m_chip->m_tip.FindTip(PinBox(bit));
        ASSERT_NE(tip, nullptr) << bit;
        EXPECT_EQ(tip->m_lines, (std::vector<std::string>{"VTREG:", "PCF8574_IO_0^" + std::to_string(bit)}));
        EXPECT_EQ(tip->m_crBack, 0x00DCFFFFu);
        EXPECT_EQ(tip->m_crText, 0u);
        // Only the pin boxes have a register bit to name; a latch box must have no tip at all.
        EXPECT_EQ(m_chip->m_tip.FindTip(LatchBox(bit)), nullptr);
    }
    CTipEntry* tip = m_chip->m_tip.FindTip(kInterruptLabel);
    ASSERT_NE(tip, nullptr);
    // 0xb0 is the address of port P3 in the 8051's special function registers, and P3.2 is bit 2
    // of it.
    EXPECT_EQ(tip->m_lines, (std::vector<std::string>{"Symbol:P3.2", "SFR:0xb0 Bit:2"}));
    EXPECT_EQ(m_chip->m_tip.m_pParent, m_dlg);

    ASSERT_TRUE(kit::test::moveMouseOnto(*m_dlg, int(PinBox(3))));
    EXPECT_EQ(m_chip->m_tip.m_nShownId, PinBox(3));
}

TEST_F(PCF8574Test, InterruptTipAppendsNoBitForAWiderMask)
{
    PinInfo line = test::InterruptLine(Add1::Sfr);
    // 0x0C has bits 2 and 3 set, so no single bit number describes it. The tip line then ends
    // after the address, with its trailing blank kept.
    line.MASK = 0x0C;
    EXPECT_EQ(ExtraLineTip(line), (std::vector<std::string>{"Symbol:P3.2", "SFR:0xb0 "}));
}

// The master writes 0x0F, the user pulls pin 0 low, the master writes 0x0F again.
TEST_F(PCF8574Test, PinPulledLowRaisesTheInterruptUntilTheNextWrite)
{
    Open();
    Write(0x0F);
    EXPECT_EQ(Pins(), 0x0F);
    EXPECT_EQ(LatchBoxes(), 0x0F);
    EXPECT_EQ(Reg(), 0x0Fu);
    EXPECT_EQ(m_dlg->GetEditText(kLatchEdit), "0x0F");
    EXPECT_EQ(m_dlg->GetEditText(kPinEdit), "0x0F");
    EXPECT_EQ(m_chip->m_byReference, 0x0F);
    EXPECT_EQ(m_chip->m_bWriting, 0);
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_TRUE(InterruptLineHigh());

    m_master.wait(10);
    // The click takes bit 0 out of 0x0F and leaves 0x0E. That differs from the reference 0x0F, so
    // the interrupt is asserted, which for this line means low.
    Click(PinBox(0));
    EXPECT_EQ(Pins(), 0x0E);
    EXPECT_EQ(Reg(), 0x0Eu);
    EXPECT_EQ(m_dlg->GetEditText(kPinEdit), "0x0E");
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0");
    EXPECT_FALSE(InterruptLineHigh());

    m_master.wait(10);
    // The value equals the latch already held, yet the write must still have its full effect: pin
    // 0 goes back to 1 and the interrupt is released.
    Write(0x0F);
    EXPECT_EQ(Pins(), 0x0F);
    EXPECT_EQ(Reg(), 0x0Fu);
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_TRUE(InterruptLineHigh());
}

TEST_F(PCF8574Test, WriteDrivesEveryPinToItsLatchBitAndIsAcknowledged)
{
    Open();
    // Sent byte by byte instead of through Write(), so that the status text and m_bCmdAck can be
    // checked before the stop condition.
    m_master.start();
    EXPECT_TRUE(m_master.writeByte(kAddress));
    EXPECT_TRUE(m_master.writeByte(0xA5));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "Cmd : Set value");
    EXPECT_EQ(m_dlg->m_bCmdAck, 1);
    m_master.stop();
    EXPECT_EQ(Pins(), 0xA5);
    EXPECT_EQ(LatchBoxes(), 0xA5);
    // A pin the user held low reads 1 again once the master writes it 1.
    Click(PinBox(0));
    // Bit 0 of 0xA5 is 1, so the click can pull that pin low and gives 0xA4. A pin whose latch bit
    // is 0 would not react.
    EXPECT_EQ(Pins(), 0xA4);
    m_master.wait(5);
    Write(0xFF);
    EXPECT_EQ(Pins(), 0xFF);
    EXPECT_EQ(m_chip->m_byReference, 0xFF);
    // Every further byte of a transfer is a new latch value.
    EXPECT_EQ(m_master.write(kAddress, {0x11, 0x22, 0x33}), (std::vector<bool>(4, true)));
    // All four bytes, the address included, are acknowledged, and the last value wins: 0x11 and
    // 0x22 leave no trace in the pins.
    EXPECT_EQ(Pins(), 0x33);
    EXPECT_EQ(Reg(), 0x33u);
}

TEST_F(PCF8574Test, PinBoxWithLatchBitZeroStaysUnchecked)
{
    Open();
    Write(0x0F);
    // The click asks for 0x8F, but the latch 0x0F masks bit 7 away again, so the box has to be
    // cleared by the model and the pins stay 0x0F.
    Click(PinBox(7));
    EXPECT_EQ(m_dlg->GetCheck(PinBox(7)), 0);
    EXPECT_EQ(Pins(), 0x0F);
    EXPECT_EQ(Reg(), 0x0Fu);
    // The lower-case digit shows which path wrote the text: a master write leaves "0x0F", while a
    // user's entry corrected by the latch mask reads "0x0f".
    EXPECT_EQ(m_dlg->GetEditText(kPinEdit), "0x0f");
}

TEST_F(PCF8574Test, LatchBoxesCannotBeClicked)
{
    Open();
    // The latch belongs to the master, so a click on its box must change neither the latch boxes
    // nor the pins.
    Click(LatchBox(0));
    EXPECT_EQ(LatchBoxes(), 0xFF);
    EXPECT_EQ(Pins(), 0xFF);
}

TEST_F(PCF8574Test, TypedPinValueIsMaskedWithTheLatch)
{
    Open();
    Write(0x0F);
    Click(PinBox(1));
    ASSERT_EQ(Pins(), 0x0D);
    // 0xFF masked with the latch 0x0F gives 0x0F. This also releases pin 1, which the click before
    // had pulled low.
    Type(kPinEdit, "FF");
    EXPECT_EQ(Pins(), 0x0F);
    EXPECT_EQ(Reg(), 0x0Fu);
    EXPECT_EQ(m_dlg->GetEditText(kPinEdit), "0x0f");
    EXPECT_EQ(m_dlg->getDlgItemText(int(kPinEdit)), "0x0f");

    // The same through the window's service, the way the model sets it.
    m_dlg->SetEditText(kPinEdit, "0xFF");
    EXPECT_EQ(Pins(), 0x0F);
    EXPECT_EQ(m_dlg->GetEditText(kPinEdit), "0x0f");

    // 0x05 lies within the latch 0x0F and is taken unchanged. It differs from the reference 0x0F,
    // so the interrupt goes low as it does after a click.
    Type(kPinEdit, "05");
    EXPECT_EQ(Pins(), 0x05);
    EXPECT_EQ(Reg(), 0x05u);
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0");
    EXPECT_FALSE(InterruptLineHigh());
}

TEST_F(PCF8574Test, TextThatIsNoHexadecimalByteLeavesThePins)
{
    Open();
    Write(0x3C);
    // Clearing bit 2 turns 0x3C into 0x38, a value that is neither the latch nor 0xFF. If a
    // rejected text fell back to either of those, the pins would show it.
    Click(PinBox(2));
    ASSERT_EQ(Pins(), 0x38);
    // Covers an unfilled digit, no digits, letters that are not hexadecimal, a value above one
    // byte, a sign and a blank between digits.
    for (const char* text : {"0x_F", "", "0x", "zz", "0x1FF", "-1", "0x3 C"}) {
        m_dlg->SetEditText(kPinEdit, text);
        EXPECT_EQ(Pins(), 0x38) << text;
        EXPECT_EQ(Reg(), 0x38u) << text;
    }
    // A digit cleared with backspace gives "0x3_": nothing changes either.
    auto* edit = dynamic_cast<kit::Edit*>(m_dlg->getDlgItem(int(kPinEdit)));
    m_dlg->SetEditText(kPinEdit, "0x38");
    // The caret goes behind the last of the four characters, so backspace clears the 8 of "0x38".
    edit->setSel(4, 4);
    kit::test::pressKey(*edit, kit::vk::Back);
    EXPECT_EQ(Pins(), 0x38);
}

TEST_F(PCF8574Test, HostWriteOfTheRegister)
{
    Open();
    Write(0x0F);
    Click(PinBox(0));
    ASSERT_EQ(Pins(), 0x0E);
    m_master.wait(3);

    // Equal to the latch: ignored, even though the pins differ.
    ASSERT_TRUE(host().setVtreg("PCF8574_IO_0", 0x0F));
    EXPECT_EQ(Pins(), 0x0E);
    // The ignored write does not touch the interrupt either: the pins 0x0E still differ from the
    // reference 0x0F.
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0");

    // Any other value is a new pin value, masked with the latch.
    m_master.wait(3);
    // 0xF3 masked with the latch 0x0F gives 0x03, and the register itself must then read back 0x03
    // rather than the value the host wrote.
    ASSERT_TRUE(host().setVtreg("PCF8574_IO_0", 0xF3));
    EXPECT_EQ(Pins(), 0x03);
    EXPECT_EQ(Reg(), 0x03u);
    EXPECT_EQ(m_dlg->GetEditText(kPinEdit), "0x03");
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0");
    EXPECT_FALSE(InterruptLineHigh());
}

// As the data sheet has it: a read makes the pins just read the reference
// and releases the interrupt; a later change against them asserts it again,
// also a change back to the value last written.
TEST_F(PCF8574Test, ReadReleasesTheInterruptAndTakesThePinsAsReference)
{
    struct Case {
        const char* what;
        int clickBefore;  // pin box clicked before the read, -1 none
        int clickAfter;   // and after it
        uint8_t read;
        bool highAfterRead;
        bool highAfterChange;
    };
    const Case cases[] = {
        {"no change before the read", -1, -1, 0x0F, true, true},
        {"a pulled-low pin is read", 0, -1, 0x0E, true, true},
        {"another pin changes after the read", 0, 1, 0x0E, true, false},
        {"the pin returns to the written value after the read", 0, 0, 0x0E, true, false},
    };
    Open();
    // The cases share one chip. Each pass starts with Write(0x0F), which sets pins and reference
    // to 0x0F again, so no case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(0x0F);
        m_master.wait(5);
        if (c.clickBefore >= 0)
            Click(PinBox(c.clickBefore));
        m_master.wait(5);
        // Three bytes are read in one transfer and each must be the current pin value, so reading
        // on does not change the answer.
        EXPECT_EQ(m_master.read(kAddress, 3), (std::vector<uint8_t>(3, c.read)));
        EXPECT_EQ(m_chip->m_byReference, c.read);
        EXPECT_EQ(Text(kInterruptLabel), c.highAfterRead ? "Interrupt: 1" : "Interrupt: 0");
        EXPECT_EQ(InterruptLineHigh(), c.highAfterRead);
        m_master.wait(5);
        if (c.clickAfter >= 0)
            Click(PinBox(c.clickAfter));
        // In the last case the click after the read takes the pins from 0x0E back to 0x0F. The
        // read made 0x0E the reference, so the interrupt is asserted although 0x0F is the latch
        // value.
        EXPECT_EQ(Text(kInterruptLabel), c.highAfterChange ? "Interrupt: 1" : "Interrupt: 0");
        EXPECT_EQ(InterruptLineHigh(), c.highAfterChange);
    }
}

TEST_F(PCF8574Test, InterruptLineNotWired)
{
    Open(Add1::NotWired);
    for (CHoverLabel* label : m_dlg->m_labels)
        EXPECT_NE(label->m_nCtrlId, kInterruptLabel);
    EXPECT_EQ(m_chip->m_tip.FindTip(kInterruptLabel), nullptr);
    Write(0x0F);
    // P3.2 is set to 1 first, so that a low level written by the model after the click would show
    // in both the line and the port latch.
    host().writePortBit(3, 2, true);
    Click(PinBox(0));
    EXPECT_EQ(Pins(), 0x0E);
    EXPECT_TRUE(InterruptLineHigh());
    EXPECT_EQ(host().portLatch(3), 0xFF);
}

TEST_F(PCF8574Test, InterruptLineOnANonSfrLine)
{
    Open(Add1::NotSfr);
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_EQ(m_chip->m_tip.FindTip(kInterruptLabel), nullptr);
    Write(0x0F);
    // Pull the P3.2 pin low from outside: a line write would show.
    host().setPortDrive(3, 0xFB);
    Click(PinBox(0));
    // The label follows the chip's interrupt state even when the line is not a special function
    // register; only the tip and the line write are left out.
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0");
    m_master.wait(5);
    Write(0x0F);
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_FALSE(InterruptLineHigh()) << "the model never writes a non-SFR line";
}

TEST_F(PCF8574Test, PCF8574AGetsTheSameModel)
{
    Open(Add1::Sfr, "PCF8574A", 0x70);
    // Write() is bound to kAddress, so this test addresses the chip at 0x70 directly.
    EXPECT_EQ(m_master.write(0x70, {0x5A}), (std::vector<bool>{true, true}));
    EXPECT_EQ(Pins(), 0x5A);
    EXPECT_EQ(m_master.read(0x70, 1), (std::vector<uint8_t>{0x5A}));
}

TEST_F(PCF8574Test, SystemMenuItemOpensTheInfoDialog)
{
    Open();
    kit::Menu* menu = m_dlg->getSystemMenu();
    ASSERT_NE(menu, nullptr);
    const auto& items = menu->items();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back().text, "&About PCF8574 Simulation");
    EXPECT_EQ(items.back().id, 288u);
    std::string title;
    // The hook has to exist before the menu command runs, because the dialog is modal: it reads
    // the title and ends the dialog from inside.
    kit::test::ScopedModalHook hook([&](kit::Dialog& dlg) {
        title = dlg.getWindowText();
        dlg.endDialog(kit::IdOk);
    });
    ASSERT_TRUE(kit::test::chooseSysCommand(*m_dlg, 288));
    EXPECT_EQ(title, "Info to PCF8574");
}

// Only the newest expander of the type gets the register watch, and it reads
// its own register.
TEST_F(PCF8574Test, TwoDevicesTheNewerServesTheWatch)
{
    Open();
    CDeviceDlg* older = m_dlg;
    CDevicePCF8574* olderChip = m_chip;
    // From here m_dlg and m_chip are moved to the second device, so the fixture's helpers would
    // act on the newer one. The locals keep the first reachable.
    m_dlg = AddExpander("PCF8574", 0x42);
    m_chip = dynamic_cast<CDevicePCF8574*>(m_dlg->m_pDevice);
    ASSERT_EQ(g_pPCF8574, m_chip);
    ASSERT_TRUE(host().setVtreg("PCF8574_IO_1", 0x12));
    EXPECT_EQ(m_chip->ReadPins(), 0x12);
    // The host write itself succeeds, but no chip takes it: the older one is no longer watched,
    // and the newer one looks at PCF8574_IO_1, which still holds 0x12.
    ASSERT_TRUE(host().setVtreg("PCF8574_IO_0", 0x34));
    EXPECT_EQ(olderChip->ReadPins(), 0xFF);
    EXPECT_EQ(m_chip->ReadPins(), 0x12);
    (void)older;
}

// Any sequence of user, host and master actions settles: the pins never
// exceed the latch, and the pin edit and boxes agree.
TEST_F(PCF8574Test, RandomActionsSettle)
{
    Open();
    // The fixed seed makes each run take the same sequence, so the step number printed by a
    // failure can be reproduced.
    std::mt19937 random(8574);
    for (int step = 0; step < 300; ++step) {
        const unsigned value = random() & 0xFF;
        switch (random() % 5) {
        case 0: Write(uint8_t(value)); break;
        case 1: Click(PinBox(int(value & 7))); break;
        case 2: Type(kPinEdit, Format("%02X", value)); break;
        case 3: host().setVtreg("PCF8574_IO_0", value); break;
        case 4: EXPECT_EQ(m_master.read(kAddress, 1), std::vector<uint8_t>{Pins()}); break;
        }
        m_master.wait(1 + random() % 3);
        const uint8_t pins = Pins();
        // No pin may be 1 where the latch is 0. With latch 0x0F, pins 0x05 leave 0 here, while
        // 0x15 would leave 0x10.
        EXPECT_EQ(pins & ~m_chip->m_byLatch, 0) << step;
        EXPECT_EQ(LatchBoxes(), m_chip->m_byLatch) << step;
        // Compared as a number, because the edit may hold "0x0F" or "0x0f" depending on which
        // action wrote it last.
        EXPECT_EQ(ReadHexValue(m_dlg->GetEditText(kPinEdit), 0xFF), std::optional<unsigned>(pins)) << step;
    }
}

TEST(ReadHexValue, AcceptsHexadecimalTextsOnly)
{
    // max is the largest value accepted, and nullopt means the text is refused.
    struct Case {
        const char* text;
        unsigned max;
        std::optional<unsigned> value;
    };
    const Case cases[] = {
        {"0xFF", 0xFF, 0xFF}, {"0x0f", 0xFF, 0x0F}, {"0XaB", 0xFF, 0xAB}, {"7f", 0xFF, 0x7F},
        {"  0x12", 0xFF, 0x12}, {"0x12  ", 0xFF, 0x12}, {"ffff", 0xFFFF, 0xFFFF}, {"0", 0xFF, 0},
        {"", 0xFF, std::nullopt}, {"   ", 0xFF, std::nullopt}, {"0x", 0xFF, std::nullopt},
        {"0x_F", 0xFF, std::nullopt}, {"0xF_", 0xFF, std::nullopt}, {"0x100", 0xFF, std::nullopt},
        {"10000", 0xFFFF, std::nullopt}, {"-1", 0xFF, std::nullopt}, {"+1", 0xFF, std::nullopt},
        {"1 2", 0xFF, std::nullopt}, {"0x0x1", 0xFF, std::nullopt}, {"ffffffffffffffffff", 0xFFFF, std::nullopt},
        {"\xff\xfe", 0xFF, std::nullopt},
    };
    // The "0x" prefix is optional and blanks are allowed around the number but not inside it. The
    // 18-digit text exceeds 64 bits, so an overflow must be refused rather than wrapped. The last
    // text has bytes above 0x7F, which are negative where char is signed.
    for (const Case& c : cases)
        EXPECT_EQ(ReadHexValue(c.text, c.max), c.value) << '"' << c.text << '"';
}

}  // namespace
