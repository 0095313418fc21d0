/*
 * Plays the device side of an 8-bit port: bytes from the bus set the latch, while pin values come
 * from the pin boxes, the pin edit or the watched register. OnEditValue settles an outside value
 * against the latch before it reaches the register and the edit. m_byReference holds the pins as
 * of the last bus transfer, and JudgeInterrupt compares new values with it. m_bWriting and
 * m_nStamp keep the model's own updates during a bus write from counting as outside changes.
 */
#include "chips/DevicePCF8574.h"

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/ChipWindow.h"
#include "chips/ExpanderPorts.h"
#include "chips/ExtraLine.h"
#include "chips/VirtualRegister.h"
#include "host/HostLink.h"

CDevicePCF8574* g_pPCF8574 = nullptr;

using namespace pcf8574;

CDevicePCF8574::CDevicePCF8574(CChipWindow* wnd) : CChipModel(wnd) {}

void CDevicePCF8574::Reset()
{
    BeginReset();
    m_byLatch = 0xFF;
    m_byReference = 0xFF;
    m_bWriting = 0;
    CreateView();
    DefineVtregs();
}

void CDevicePCF8574::DefineVtregs()
{
    m_hIoVtreg = DefineWatchedVtreg(Format("PCF8574_IO_%d", m_pWnd->m_nId), AGSI_VTR_BYTE, 0xFF,
                                    ServeNewest<CDevicePCF8574, g_pPCF8574, &CDevicePCF8574::OnVtregChanged>);
}

std::string CDevicePCF8574::CreateView()
{
    if (FirstViewBuild()) {
        const int h = m_pWnd->m_nRowHeight;
        expander::BuildPortBlock(*m_pWnd, {kLatchLabel, kPortLabels, kLatchEdit, kPinEdit, LatchBox(7),
                                           PinBox(7), kPortGroup, "Port 0", 10 + (3 * h) / 2, 10, 5 * h});
        const std::string name = Format("PCF8574_IO_%d", m_pWnd->m_nId);
        for (int bit = 0; bit < 8; ++bit)
            m_tip.AddTip(PinBox(bit), expander::PinTip(name, Format("%d", bit)), kTipBackColor,
                         kTipTextColor);
        const PinInfo& add1 = m_pWnd->m_info.ADD1_Info;
        if (IsWired(add1)) {
            m_pWnd->AddLabel(LineLevelText("Interrupt", true), m_pWnd->m_rcFreeRow, kInterruptLabel, 1);
            AddExtraLineTip(m_tip, kInterruptLabel, add1);
        }
    }
    return "I/O Expander";
}

uint8_t CDevicePCF8574::ReadPins()
{
    return uint8_t(expander::ReadPinBoxes(*m_pWnd, 8, PinBox));
}

void CDevicePCF8574::JudgeInterrupt(unsigned pins)
{
    expander::JudgeInterrupt(*m_pWnd, kInterruptLabel, pins == m_byReference || m_bWriting == 1, m_nStamp);
}

// Every change of the model's edits, and a value from the register (id 0),
// is a new pin value. A text that is no hexadecimal byte changes nothing.
std::string CDevicePCF8574::OnEditValue(unsigned int /*id*/, std::string text)
{
    const std::optional<unsigned> value = ReadHexValue(text, 0xFF);
    if (!value)
        return {};
    JudgeInterrupt(*value);
    const auto [v, cleared] = expander::SettlePins(*m_pWnd, *value, m_byLatch, 8, PinBox);
    // Writing back only on a difference ends the echo: when the watch returns the settled value,
    // the register already holds it, nothing is cleared and no further write follows.
    if (cleared || (ReadVtreg(m_hIoVtreg) & 0xFF) != v) {
        WriteVtreg(m_hIoVtreg, v);
        m_pWnd->SetEditText(kPinEdit, Format("0x%02x", v));
    }
    return {};
}

void CDevicePCF8574::OnWriteByte()
{
    // Stays set until the register is written, so a JudgeInterrupt reached through the edits
    // meanwhile does not take the update for an outside change.
    m_bWriting = 1;
    m_byLatch = m_pWnd->m_byData;
    m_pWnd->SetEditText(kLatchEdit, Format("0x%02X", m_byLatch));
    expander::ShowLatch(*m_pWnd, m_byLatch, 8, LatchBox, PinBox);
    const uint8_t pins = ReadPins();
    // Read after ShowLatch, so the reference is the port's state after the write, not before it.
    m_byReference = pins;
    m_pWnd->SetEditText(kPinEdit, Format("0x%02X", pins));
    m_pWnd->m_bCmdAck = 1;
    m_pWnd->m_bAckRequest = 1;
    // The stamp must be taken before the register write, because OnVtregChanged compares against
    // it when the watch answers that write.
    m_nStamp = HostStates();
    WriteVtreg(m_hIoVtreg, pins);
    m_bWriting = 0;
}

std::string CDevicePCF8574::OnCommandByte()
{
    m_pWnd->m_bCmdDone = 1;
    OnWriteByte();
    return "Cmd : Set value";
}

// A read releases the interrupt: the pins just read are what a later change
// is judged against.
void CDevicePCF8574::OnReadByte()
{
    const uint8_t pins = ReadPins();
    m_pWnd->m_byData = pins;
    m_byReference = pins;
    JudgeInterrupt(pins);
}

void CDevicePCF8574::OnCheckButton(unsigned int /*id*/, int /*state*/)
{
    const uint8_t pins = ReadPins();
    // Replaces the stamp of the last bus write, so that a click made while the host's state count
    // stands still is not dropped by OnVtregChanged.
    m_nStamp = 0xFF00FF00;
    WriteVtreg(m_hIoVtreg, pins);
    m_pWnd->SetEditText(kPinEdit, Format("0x%02X", pins));
    JudgeInterrupt(pins);
}

void CDevicePCF8574::OnVtregChanged()
{
    const uint32_t v = ReadVtreg(m_hIoVtreg);
    // Ignores a value equal to the latch, and any change in the host state stamped by OnWriteByte,
    // which is that write's own echo.
    if (v == m_byLatch || HostStates() == m_nStamp)
        return;
    OnEditValue(0, Format("%x", v));
    m_pWnd->SetEditText(kPinEdit, Format("0x%02X", v));
}
