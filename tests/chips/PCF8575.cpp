// The 16-bit I/O expander through the real decoder, the bus master, clicks and
// typing in its device window, and host writes of its pin register.
#include <gtest/gtest.h>

#include <random>

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DevicePCF8574.h"
#include "chips/DevicePCF8575.h"
#include "chips/PCF857xFixture.h"

namespace {

using test::Add1;

// The address byte with the read/write bit 0. It can share its name with constants in other test
// sources because the unnamed namespace keeps it local.
constexpr uint8_t kAddress = 0x40;
using namespace pcf8575;

// Values here are words with Port 0 in the high byte and Port 1 in the low byte, in the order the
// master sends them. Bits 15 to 8 are therefore Port 0 and bits 7 to 0 Port 1.
class PCF8575Test : public test::ExpanderTest<CDevicePCF8575> {
protected:
    void Open(Add1 wiring = Add1::Sfr)
    {
        OpenExpander("PCF8575", kAddress, wiring);
    }

    // Takes any number of data bytes, since an odd count is a case of its own: it leaves a high
    // byte waiting for its low byte. The wait afterwards is included, so callers can check the
    // result at once.
    void Write(std::vector<uint8_t> bytes)
    {
        // One acknowledge for the address plus one for each data byte: two bytes give three.
        EXPECT_EQ(m_master.write(kAddress, bytes), std::vector<bool>(bytes.size() + 1, true));
        m_master.wait(3);
    }

    unsigned Pins() { return m_chip->ReadPins(); }
    // Reads the check boxes and not m_nLatch. The two differ on purpose after a lone high byte,
    // when the latch has changed but the boxes have not.
    unsigned LatchBoxes()
    {
        unsigned v = 0;
        for (int bit = 0; bit < 16; ++bit)
            if (m_dlg->GetCheck(LatchBox(bit)))
                v |= 1u << bit;
        return v;
    }
    // The two pin edits read as one word.
    unsigned PinEdits()
    {
        auto high = ReadHexValue(m_dlg->GetEditText(kPinEditHigh), 0xFF);
        auto low = ReadHexValue(m_dlg->GetEditText(kPinEditLow), 0xFF);
        // 0x0F and 0xF5 join to 0x0FF5. If either text is no hexadecimal byte the result is
        // 0xDEAD0000, which lies above 16 bits and so can match no pin value.
        return high && low ? *high * 256 + *low : 0xDEAD0000;
    }
    uint32_t Reg() { return Register("PCF8575_IO_0"); }
};

TEST_F(PCF8575Test, PowerOnState)
{
    Open();
    EXPECT_EQ(Pins(), 0xFFFFu);
    EXPECT_EQ(LatchBoxes(), 0xFFFFu);
    EXPECT_EQ(m_chip->m_nLatch, 0xFFFF);
    EXPECT_EQ(m_chip->m_nReference, 0xFFFF);
    // 1 means that the next data byte is taken as the high byte, the state in which a pair starts.
    EXPECT_EQ(m_chip->m_bMsbNext, 1);
    EXPECT_EQ(m_chip->m_bWriting, 0);
    for (unsigned int id : {kLatchEditHigh, kPinEditHigh, kLatchEditLow, kPinEditLow})
        EXPECT_EQ(m_dlg->GetEditText(id), "0xFF") << id;
    const sim::Vtreg* reg = host().vtregs().get(host().findVtreg("PCF8575_IO_0"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->type, uint32_t(AGSI_VTR_WORD));
    EXPECT_EQ(Reg(), 0xFFFFu);
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), "I/O Expander");
    kit::Menu* menu = m_dlg->getSystemMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items().back().text, "&About PCF8575 Simulation");
    test::SavePicture(*m_dlg, "pcf8575-window.png");
}

TEST_F(PCF8575Test, TwoPortBlocksWithTheirIdsAndPlaces)
{
    DeviceInfo other = test::ModuleHost::Device("TMP_DEVICE", 0x90);
    m_list->AddDevice(other);
    // The other device's window has no interrupt label, so its free row shows where the expander's
    // label has to go.
    const kit::Rect freeRow = m_list->m_devices.back().pDlg->m_rcFreeRow;
    Open();
    const int h = m_dlg->m_nRowHeight;
    // With a row height of 20 the ports' first rows start at 40 and 141 and the second group at
    // 111. The divisions are integer ones and drop a half when the height is odd, so regrouping
    // these terms can shift a place by one.
    const int tops[2] = {10 + (3 * h) / 2, 7 * h + 1};
    const int port1Group = 6 * h + 1 - h / 2;
    const kit::Rect groups[2] = {{5, 10, 245, 5 * h}, {5, port1Group, 245, port1Group + (9 * h) / 2}};

    // Labels: three status lines, then five per port, then the interrupt line.
    ASSERT_EQ(m_dlg->m_labels.size(), 3u + 10u + 1u);
    ASSERT_EQ(m_dlg->m_maskEdits.size(), 4u);
    // Each port has 8 latch boxes, 8 pin boxes and 1 group box, which makes 17 for a port and 34
    // in all.
    ASSERT_EQ(m_dlg->m_buttons.size(), 34u);
    for (int port = 0; port < 2; ++port) {
        const int t = tops[port];
        const std::vector<std::pair<std::string, kit::Rect>> labels = {
            {"A:", {35, t, 55, t + h}},
            {"7", {112, t - h + 4, 128, t}},
            {"Bits", {160, t - h + 4, 186, t}},
            {"0", {224, t - h + 4, 240, t}},
            {"Pins:", {19, t + h + 4, 49, t + 2 * h + 4}},
        };
        for (size_t i = 0; i < labels.size(); ++i) {
            // The port labels share one id and cannot be told apart by it, so they are found by
            // creation order. The "0" label of Port 1 is number 3 + 5 + 3 = 11.
            CHoverLabel* label = m_dlg->m_labels[3 + 5 * port + i];
            EXPECT_EQ(label->m_nCtrlId, kPortLabels);
            EXPECT_EQ(label->getWindowText(), labels[i].first);
            EXPECT_EQ(ClientRect(m_dlg, *label), labels[i].second) << port << labels[i].first;
        }
        // The edits are created in pairs, latch before pin, with Port 0 first.
        CDeviceMaskEdit* latchEdit = m_dlg->m_maskEdits[2 * port];
        CDeviceMaskEdit* pinEdit = m_dlg->m_maskEdits[2 * port + 1];
        EXPECT_EQ(latchEdit->m_nCtrlId, port == 0 ? kLatchEditHigh : kLatchEditLow);
        EXPECT_EQ(pinEdit->m_nCtrlId, port == 0 ? kPinEditHigh : kPinEditLow);
        EXPECT_FALSE(latchEdit->isWindowEnabled());
        EXPECT_TRUE(pinEdit->isWindowEnabled());
        EXPECT_EQ(ClientRect(m_dlg, *latchEdit), (kit::Rect{55, t - 3, 107, t + h - 1}));
        EXPECT_EQ(ClientRect(m_dlg, *pinEdit), (kit::Rect{55, t + h + 1, 107, t + 2 * h + 3}));
        EXPECT_EQ(pinEdit->getMask(), "  HH");
        for (int n = 0; n < 8; ++n) {
            // Within a port's 17 buttons the latch boxes come first, then the pin boxes, then the
            // group box. The boxes run from the highest bit down: for port 1 and n = 2 the latch
            // box is number 19 and shows bit 5.
            CDeviceCheckBox* latch = m_dlg->m_buttons[17 * port + n];
            CDeviceCheckBox* pin = m_dlg->m_buttons[17 * port + 8 + n];
            const int bit = (port == 0 ? 15 : 7) - n;
            EXPECT_EQ(latch->m_nCtrlId, LatchBox(bit));
            EXPECT_EQ(pin->m_nCtrlId, PinBox(bit));
            EXPECT_FALSE(latch->isWindowEnabled());
            // The columns are 16 wide. The last one, n = 7, spans 224 to 240 and lies right under
            // the "0" label.
            EXPECT_EQ(ClientRect(m_dlg, *latch), (kit::Rect{112 + 16 * n, t, 128 + 16 * n, t + h}));
            EXPECT_EQ(ClientRect(m_dlg, *pin), (kit::Rect{112 + 16 * n, t + h + 4, 128 + 16 * n, t + 2 * h + 4}));
        }
        CDeviceCheckBox* group = m_dlg->m_buttons[17 * port + 16];
        EXPECT_EQ(group->m_nCtrlId, kPortGroups);
        EXPECT_EQ(group->getWindowText(), port == 0 ? "Port 0" : "Port 1");
        EXPECT_EQ(ClientRect(m_dlg, *group), groups[port]);
    }
    // The numbering of the boxes as the window shows it.
    EXPECT_EQ(LatchBox(15), kLatchEditHigh + 5);
    EXPECT_EQ(PinBox(0), kInterruptLabel - 2);

    CHoverLabel* interrupt = m_dlg->m_labels.back();
    EXPECT_EQ(interrupt->m_nCtrlId, kInterruptLabel);
    EXPECT_EQ(ClientRect(m_dlg, *interrupt), freeRow);
    EXPECT_EQ(m_dlg->m_rcFreeRow, freeRow) << "the free row does not advance";
}

TEST_F(PCF8575Test, TipsUseOneHexadecimalDigitForTheBit)
{
    Open();
    // The bits chosen are both ends of the word, one that needs a letter, and the pair 8 and 7
    // where the ports meet.
    const std::pair<int, const char*> cases[] = {{15, "^F"}, {10, "^A"}, {8, "^8"}, {7, "^7"}, {0, "^0"}};
    for (const auto& [bit, suffix] : cases) {
        CTipEntry* tip = m_chip->m_tip.FindTip(PinBox(bit));
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->m_lines, (std::vector<std::string>{"VTREG:", std::string("PCF8575_IO_0") + suffix}));
    }
    CTipEntry* tip = m_chip->m_tip.FindTip(kInterruptLabel);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->m_lines, (std::vector<std::string>{"Symbol:P3.2", "SFR:0xb0 Bit:2"}));
}

// Port 1 takes the low byte; Port 0 becomes its previous pins AND the high byte.
TEST_F(PCF8575Test, TwoByteWrite)
{
    Open();
    // The transfer is sent in single steps so that the state between the high and the low byte can
    // be checked.
    m_master.start();
    EXPECT_TRUE(m_master.writeByte(kAddress));
    EXPECT_TRUE(m_master.writeByte(0x0F));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "Cmd : Set value MSB");
    // The high byte replaces the whole latch word, so its low half is 0 until the second byte
    // arrives. The pins and boxes must not follow this half-finished value.
    EXPECT_EQ(m_chip->m_nLatch, 0x0F00);
    EXPECT_EQ(m_chip->m_bWriting, 1);
    EXPECT_EQ(LatchBoxes(), 0xFFFFu) << "the high byte alone changes no box";
    EXPECT_TRUE(m_master.writeByte(0xF5));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "Cmd : Set value LSB   ");
    m_master.stop();
    EXPECT_EQ(m_chip->m_nLatch, 0x0FF5);
    EXPECT_EQ(LatchBoxes(), 0x0FF5u);
    // Port 0 was 0xFF, and 0xFF AND 0x0F gives 0x0F. Port 1 simply takes 0xF5.
    EXPECT_EQ(Pins(), 0x0FF5u);
    EXPECT_EQ(m_chip->m_nReference, 0x0FF5);
    EXPECT_EQ(Reg(), 0x0FF5u);
    EXPECT_EQ(m_dlg->GetEditText(kLatchEditHigh), "0x0F");
    EXPECT_EQ(m_dlg->GetEditText(kLatchEditLow), "0xF5");
    EXPECT_EQ(PinEdits(), 0x0FF5u);
    EXPECT_EQ(m_chip->m_bWriting, 0);
    EXPECT_EQ(m_chip->m_bMsbNext, 1);

    Write({0xF0, 0x3C});
    EXPECT_EQ(Pins(), 0x003Cu) << "Port 0: 0x0F AND 0xF0";
    // Here latch and pins part: the latch boxes show the 0xF0 that was written, while the pins of
    // Port 0 have no bit left in common with it.
    EXPECT_EQ(LatchBoxes(), 0xF03Cu);
    EXPECT_EQ(Reg(), 0x003Cu);
    EXPECT_EQ(PinEdits(), 0x003Cu);
}

// Every pin of a port the master clears, from a fresh chip: the pin edit's
// pass pairs its byte with the other edit's old text, which must not make
// the model rewrite its edits for ever.
TEST_F(PCF8575Test, WriteThatClearsAPortSettles)
{
    Open();
    // Port 0 keeps all its pins and only Port 1 is cleared, so one edit changes while the other
    // still holds its old text. The second write then clears Port 0 as well.
    Write({0xFF, 0x00});
    EXPECT_EQ(Pins(), 0xFF00u);
    EXPECT_EQ(Reg(), 0xFF00u);
    EXPECT_EQ(PinEdits(), 0xFF00u);
    Write({0x00, 0x00});
    EXPECT_EQ(Pins(), 0x0000u);
    EXPECT_EQ(PinEdits(), 0x0000u);
}

TEST_F(PCF8575Test, OneByteAndStopLeavesTheWriteOpen)
{
    Open();
    Write({0x55});
    // The latch is now 0x5500 and the pair is open: m_bWriting stays 1 and m_bMsbNext 0 even after
    // the stop.
    EXPECT_EQ(m_chip->m_nLatch, 0x5500);
    EXPECT_EQ(m_chip->m_bWriting, 1);
    EXPECT_EQ(m_chip->m_bMsbNext, 0);
    EXPECT_EQ(LatchBoxes(), 0xFFFFu);
    EXPECT_EQ(Pins(), 0xFFFFu);
    // A pin change now is masked with that latch and never raises the interrupt.
    Click(PinBox(3));
    // The click asks for 0xFFF7, and the latch 0x5500 masks it to 0x5500. All of Port 1 drops to
    // 0, not just the pin clicked.
    EXPECT_EQ(Pins() & 0xFF, 0u);
    EXPECT_EQ(Pins() >> 8, 0x55u);
    EXPECT_EQ(Reg(), Pins());
    EXPECT_EQ(PinEdits(), Pins());
    // The pins have changed, but while a write is open the interrupt is held back.
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_TRUE(InterruptLineHigh());
    // The next transfer starts a new pair.
    Write({0x12, 0x34});
    // 0x12 was taken as a high byte although the low byte of the earlier pair was still due, so a
    // new transfer starts the order afresh.
    EXPECT_EQ(m_chip->m_bWriting, 0);
    EXPECT_EQ(Pins(), 0x1034u) << "Port 0: 0x55 AND 0x12";
}

TEST_F(PCF8575Test, ThirdByteIsANewHighByte)
{
    Open();
    Write({0x12, 0x34, 0x56});
    // 0x12 and 0x34 complete a pair and reach the pins. 0x56 opens the next one, so it is seen in
    // the latch but not in the pins or boxes.
    EXPECT_EQ(m_chip->m_nLatch, 0x5600);
    EXPECT_EQ(m_chip->m_bMsbNext, 0);
    EXPECT_EQ(m_chip->m_bWriting, 1);
    EXPECT_EQ(Pins(), 0x1234u);
    EXPECT_EQ(LatchBoxes(), 0x1234u);
    Write({0xFF, 0xFF, 0x56, 0x78});
    EXPECT_EQ(m_chip->m_nLatch, 0x5678);
    EXPECT_EQ(m_chip->m_bWriting, 0);
    EXPECT_EQ(Pins(), 0x1278u) << "Port 0: 0x12 AND 0xFF AND 0x56";
}

// A read takes the pins of both ports as the reference and releases the
// interrupt, whichever port changed; a later change asserts it again.
TEST_F(PCF8575Test, ReadsReturnPort1AndReleaseTheInterruptForBothPorts)
{
    struct Case {
        const char* what;
        int pin;  // clicked before the read
        unsigned pins;
        uint8_t read;
    };
    const Case cases[] = {
        {"a Port 1 pin pulled low", 0, 0xABCC, 0xCC},
        {"a Port 0 pin pulled low", 15, 0x2BCD, 0xCD},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case can rely on this write giving 0xABCD again: a write only takes pins away
        // from Port 0, and the first case leaves Port 0 at 0xAB.
        Write({0xAB, 0xCD});
        m_master.wait(5);
        Click(PinBox(c.pin));
        // Clearing bit 0 of 0xABCD gives 0xABCC, and clearing bit 15 gives 0x2BCD.
        ASSERT_EQ(Pins(), c.pins);
        ASSERT_EQ(Text(kInterruptLabel), "Interrupt: 0");
        m_master.wait(5);
        // Each of the three bytes is Port 1, the low half of the word. A change on Port 0 is thus
        // not visible in the data read, yet it must be released too.
        EXPECT_EQ(m_master.read(kAddress, 3), (std::vector<uint8_t>(3, c.read)));
        EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
        EXPECT_TRUE(InterruptLineHigh());
        // The reference takes the whole word, including the Port 0 half that was never sent to the
        // master.
        EXPECT_EQ(unsigned(m_chip->m_nReference), c.pins);
        m_master.wait(5);
        // Clicking the same box again restores 0xABCD. That is the written value but no longer the
        // reference, so the interrupt is asserted.
        Click(PinBox(c.pin));
        EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0") << "back to the written value, away from the read one";
        EXPECT_FALSE(InterruptLineHigh());
    }
}

TEST_F(PCF8575Test, PinClickRaisesAndMasterWriteReleasesTheInterrupt)
{
    Open();
    Write({0xFF, 0x0F});
    EXPECT_TRUE(InterruptLineHigh());
    // Bit 12 belongs to Port 0: 0xFF0F becomes 0xEF0F, and only the high edit changes its text.
    Click(PinBox(12));
    EXPECT_EQ(Pins(), 0xEF0Fu);
    EXPECT_EQ(Reg(), 0xEF0Fu);
    EXPECT_EQ(m_dlg->GetEditText(kPinEditHigh), "0xEF");
    EXPECT_EQ(m_dlg->GetEditText(kPinEditLow), "0x0F");
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0");
    EXPECT_FALSE(InterruptLineHigh());
    Click(PinBox(7));  // latch bit 0: unchecked again at once
    EXPECT_EQ(m_dlg->GetCheck(PinBox(7)), 0);
    EXPECT_EQ(Pins(), 0xEF0Fu);
    // Port 0 keeps a pin the user holds low; it is the new reference.
    m_master.wait(5);
    Write({0xFF, 0x0F});
    EXPECT_EQ(Pins(), 0xEF0Fu);
    // The reference is the pins' value 0xEF0F and not the latch 0xFF0F. Otherwise the pin still
    // held low would keep the interrupt asserted after the write.
    EXPECT_EQ(m_chip->m_nReference, 0xEF0F);
    EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
    EXPECT_TRUE(InterruptLineHigh());
    // Port 1 takes the written byte whatever the user did.
    Click(PinBox(0));
    m_master.wait(5);
    Write({0xFF, 0x0F});
    // The click had made Port 1 0x0E, and the write brings it back to 0x0F, while Port 0 stays at
    // 0xEF because its old pins are ANDed in.
    EXPECT_EQ(Pins(), 0xEF0Fu);
}

// The three cases of the edits' ids: the high pin edit, the register, any
// other edit as a low byte.
TEST_F(PCF8575Test, TypedAndRegisterValues)
{
    Open();
    Write({0xF0, 0x0F});
    // The latch is 0xF00F, so 0xFF typed for Port 0 becomes 0xF0. The lower-case text checked
    // below is the corrected entry.
    Type(kPinEditHigh, "FF");
    EXPECT_EQ(Pins(), 0xF00Fu);
    EXPECT_EQ(m_dlg->GetEditText(kPinEditHigh), "0xf0");
    Type(kPinEditHigh, "30");
    EXPECT_EQ(Pins(), 0x300Fu);
    // Only the low byte is replaced; the 0x30 typed for Port 0 has to survive, which gives 0x3005.
    Type(kPinEditLow, "05");
    EXPECT_EQ(Pins(), 0x3005u);
    EXPECT_EQ(Reg(), 0x3005u);
    EXPECT_EQ(PinEdits(), 0x3005u);

    // One host write sets both ports: 0xFFFF masked with 0xF00F releases each pin the latch
    // allows, undoing the values typed before.
    ASSERT_TRUE(host().setVtreg("PCF8575_IO_0", 0xFFFF));
    EXPECT_EQ(Pins(), 0xF00Fu);
    EXPECT_EQ(Reg(), 0xF00Fu);
    EXPECT_EQ(PinEdits(), 0xF00Fu);
    // 0x1203 masked with 0xF00F gives 0x1003: the 2 falls on latch bits that are 0.
    ASSERT_TRUE(host().setVtreg("PCF8575_IO_0", 0x1203));
    EXPECT_EQ(Pins(), 0x1003u);
    EXPECT_EQ(m_dlg->GetEditText(kPinEditHigh), "0x10");
    EXPECT_EQ(m_dlg->GetEditText(kPinEditLow), "0x03");

    // A text that is no hexadecimal byte leaves the pins.
    m_dlg->SetEditText(kPinEditLow, "0x_3");
    EXPECT_EQ(Pins(), 0x1003u);
    m_dlg->SetEditText(kPinEditHigh, "");
    EXPECT_EQ(Pins(), 0x1003u);
}

TEST_F(PCF8575Test, InterruptLineNotWiredOrNotAnSfr)
{
    for (Add1 wiring : {Add1::NotWired, Add1::NotSfr}) {
        Open(wiring);
        // True for the line that is connected but is no special function register. In that case
        // the label exists and follows the interrupt, but the line is not driven.
        const bool wired = wiring == Add1::NotSfr;
        EXPECT_EQ(m_chip->m_tip.FindTip(kInterruptLabel), nullptr);
        EXPECT_EQ(m_dlg->m_labels.back()->m_nCtrlId == kInterruptLabel, wired);
        Write({0xFF, 0xFF});
        // 0xFB clears bit 2 only, which pulls P3.2 low from outside the chip.
        host().setPortDrive(3, 0xFB);
        Click(PinBox(0));
        if (wired) {
            EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 0");
        }
        m_master.wait(5);
        Write({0xFF, 0xFF});
        if (wired) {
            EXPECT_EQ(Text(kInterruptLabel), "Interrupt: 1");
        }
        EXPECT_FALSE(InterruptLineHigh()) << "never written";
        // Ends the outside pull on P3.2, so the next wiring starts with the port driven high
        // again.
        host().setPortDrive(3, 0xFF);
    }
}

TEST_F(PCF8575Test, SystemMenuItemOpensTheInfoDialog)
{
    Open();
    std::string title;
    // Installed before the command is chosen, since the modal dialog has to be ended from within
    // the hook for the call to return.
    kit::test::ScopedModalHook hook([&](kit::Dialog& dlg) {
        title = dlg.getWindowText();
        dlg.endDialog(kit::IdOk);
    });
    ASSERT_TRUE(kit::test::chooseSysCommand(*m_dlg, 288));
    EXPECT_EQ(title, "Info to PCF8575");
}

TEST_F(PCF8575Test, RandomActionsSettle)
{
    Open();
    std::mt19937 random(8575);
    for (int step = 0; step < 400; ++step) {
        const unsigned value = random() & 0xFFFF;
        switch (random() % 6) {
        // The high byte goes first, as the chip expects: 0x1234 is sent as 0x12, 0x34.
        case 0: Write({uint8_t(value >> 8), uint8_t(value)}); break;
        // Leaves a pair open on purpose, so that the later steps also act on a half-finished
        // write.
        case 1: Write({uint8_t(value)}); break;
        case 2: Click(PinBox(int(value & 15))); break;
        // Bit 8 of the value picks the edit and the low eight bits are the text, so the choice
        // does not depend on what is typed.
        case 3: Type((value & 0x100) ? kPinEditHigh : kPinEditLow, Format("%02X", value & 0xFF)); break;
        case 4: host().setVtreg("PCF8575_IO_0", value); break;
        // A read gives Port 1 only, hence the cut to the low byte.
        case 5: EXPECT_EQ(m_master.read(kAddress, 1), std::vector<uint8_t>{uint8_t(Pins())}); break;
        }
        m_master.wait(1 + random() % 3);
        const unsigned pins = Pins();
        // After a lone 0x55 the latch is 0x5500 while the pins may still be 0xFFFF, so the mask
        // rule can be checked only when no low byte is due.
        if (m_chip->m_bMsbNext == 1) {  // a lone high byte changes no pin
            EXPECT_EQ(pins & ~unsigned(m_chip->m_nLatch), 0u) << step;
        }
        // Edits and register must match the pins after every step, also while a pair is open. An
        // edit left with an unreadable text would fail here too.
        EXPECT_EQ(PinEdits(), pins) << step;
        EXPECT_EQ(Reg(), pins) << step;
    }
}

}  // namespace
