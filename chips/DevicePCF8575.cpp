#include "chips/DevicePCF8575.h"

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/ChipWindow.h"
#include "bus/DeviceDlgIds.h"
#include "chips/ExpanderPorts.h"
#include "chips/ExtraLine.h"
#include "chips/VirtualRegister.h"

CDevicePCF8575* g_pPCF8575 = nullptr;

using namespace pcf8575;

namespace {

std::string UpperByte(unsigned value) { return Format("0x%02X", value & 0xFF); }

}  // namespace

CDevicePCF8575::CDevicePCF8575(CChipWindow* wnd) : CChipModel(wnd) {}

// The controls are built by the window's CreateView call that follows.
void CDevicePCF8575::Reset()
{
    BeginReset();
    m_nLatch = 0xFFFF;
    m_nReference = 0xFFFF;
    m_bWriting = 0;
    m_bMsbNext = 1;
    DefineVtregs();
}

void CDevicePCF8575::DefineVtregs()
{
    m_hIoVtreg = DefineWatchedVtreg(Format("PCF8575_IO_%d", m_pWnd->m_nId), AGSI_VTR_WORD, 0xFFFF,
                                    ServeNewest<CDevicePCF8575, g_pPCF8575, &CDevicePCF8575::OnVtregChanged>);
}

std::string CDevicePCF8575::CreateView()
{
    if (FirstViewBuild()) {
        const int h = m_pWnd->m_nRowHeight;
        expander::BuildPortBlock(*m_pWnd, {kPortLabels, kPortLabels, kLatchEditHigh, kPinEditHigh,
                                           LatchBox(15), PinBox(15), kPortGroups, "Port 0", 10 + (3 * h) / 2, 10, 5 * h});
        const int port1Top = 6 * h + 1 - h / 2;
        expander::BuildPortBlock(*m_pWnd, {kPortLabels, kPortLabels, kLatchEditLow, kPinEditLow,
                                           LatchBox(7), PinBox(7), kPortGroups, "Port 1", 7 * h + 1, port1Top,
                                           port1Top + (9 * h) / 2});
        const std::string name = Format("PCF8575_IO_%d", m_pWnd->m_nId);
        for (int bit = 0; bit < 16; ++bit)
            m_tip.AddTip(PinBox(bit), expander::PinTip(name, Format("%X", bit)), kTipBackColor,
                         kTipTextColor);
        const PinInfo& add1 = m_pWnd->m_info.ADD1_Info;
        if (IsWired(add1)) {
            m_pWnd->AddLabel(LineLevelText("Interrupt", true), m_pWnd->m_rcFreeRow, kInterruptLabel, 0);
            AddExtraLineTip(m_tip, kInterruptLabel, add1);
        }
    }
    return "I/O Expander";
}

unsigned CDevicePCF8575::ReadPins()
{
    return expander::ReadPinBoxes(*m_pWnd, 16, PinBox);
}

// As for the PCF8574.
void CDevicePCF8575::JudgeInterrupt(unsigned pins)
{
    expander::JudgeInterrupt(*m_pWnd, kInterruptLabel, pins == unsigned(m_nReference) || m_bWriting == 1,
                             m_nStamp);
}

// Writes the settled pins to the register and both pin edits. Everything this
// brings back into the model (the register's watch, the edits' change
// notifications) is its own echo and is not taken as input: a pass of one
// pin edit would otherwise pair its byte with the other edit's old text and
// go on rewriting for ever.
void CDevicePCF8575::ShowPins(unsigned pins)
{
    m_bShowingPins = true;
    WriteVtreg(m_hIoVtreg, pins);
    m_pWnd->SetEditText(kPinEditHigh, Format("0x%02x", pins >> 8));
    m_pWnd->SetEditText(kPinEditLow, Format("0x%02x", pins & 0xFF));
    m_bShowingPins = false;
}

// Id 4001: the high pin byte, the low one from edit 4003. Id 0: the whole
// word from the register. Any other id: a low byte, the high one from edit
// 4001. A text that is no hexadecimal value changes nothing.
std::string CDevicePCF8575::OnEditValue(unsigned int id, std::string text)
{
    if (m_bShowingPins)
        return {};
    std::optional<unsigned> high;
    std::optional<unsigned> low;
    std::optional<unsigned> word;
    if (id == kPinEditHigh) {
        high = ReadHexValue(text, 0xFF);
        low = ReadHexValue(m_pWnd->GetEditText(kPinEditLow), 0xFF);
    } else if (id == 0) {
        word = ReadHexValue(text, 0xFFFF);
    } else {
        low = ReadHexValue(text, 0xFF);
        high = ReadHexValue(m_pWnd->GetEditText(kPinEditHigh), 0xFF);
    }
    if (!word && high && low)
        word = *high * 256 + *low;
    if (!word)
        return {};
    JudgeInterrupt(*word);
    const auto [v, cleared] = expander::SettlePins(*m_pWnd, *word, unsigned(m_nLatch), 16, PinBox);
    if (cleared || ReadVtreg(m_hIoVtreg) != v) {
        ShowPins(v);
        JudgeInterrupt(v);  // the settled pins, as the echo's pass would judge them
    }
    return {};
}

void CDevicePCF8575::OnWriteByte()
{
    m_bWriting = 1;
    m_pWnd->m_bAckRequest = 1;
    const int byte = m_pWnd->m_byData;
    if (m_bMsbNext == 1) {
        m_nLatch = byte * 256;
        m_bMsbNext = 0;
        m_pWnd->SetLabelText(IDC_DEV_CMD_STATUS, "Cmd : Set value MSB   ", 0);
        m_pWnd->m_bCmdAck = 1;
        return;
    }
    m_nLatch = m_nLatch + byte;
    m_bMsbNext = 1;
    m_pWnd->SetLabelText(IDC_DEV_CMD_STATUS, "Cmd : Set value LSB   ", 0);
    m_pWnd->SetEditText(kLatchEditHigh, UpperByte(unsigned(m_nLatch) >> 8));
    m_pWnd->SetEditText(kLatchEditLow, UpperByte(unsigned(m_nLatch)));
    expander::ShowLatch(*m_pWnd, unsigned(m_nLatch), 16, LatchBox, PinBox);
    const unsigned pins = ReadPins();
    m_nReference = int(pins);
    m_pWnd->SetEditText(kPinEditHigh, UpperByte(pins >> 8));
    m_pWnd->SetEditText(kPinEditLow, UpperByte(pins));
    m_pWnd->m_bCmdAck = 1;
    WriteVtreg(m_hIoVtreg, pins);
    m_bWriting = 0;
}

std::string CDevicePCF8575::OnCommandByte()
{
    m_pWnd->m_bCmdDone = 1;
    m_bMsbNext = 1;
    OnWriteByte();
    return "Cmd : Set value MSB";
}

// A read releases the interrupt for both ports: the pins just read are what
// a later change is judged against.
void CDevicePCF8575::OnReadByte()
{
    const unsigned pins = ReadPins();
    m_pWnd->m_byData = uint8_t(pins & 0xFF);
    m_nReference = int(pins);
    JudgeInterrupt(pins);
}

void CDevicePCF8575::OnCheckButton(unsigned int /*id*/, int /*state*/)
{
    const unsigned pins = ReadPins();
    WriteVtreg(m_hIoVtreg, pins);
    m_pWnd->SetEditText(kPinEditHigh, UpperByte(pins >> 8));
    m_pWnd->SetEditText(kPinEditLow, UpperByte(pins));
    JudgeInterrupt(pins);
}

void CDevicePCF8575::OnVtregChanged()
{
    const uint32_t v = ReadVtreg(m_hIoVtreg);
    OnEditValue(0, Format("%x", v));
    m_pWnd->SetEditText(kPinEditHigh, UpperByte(v >> 8));
    m_pWnd->SetEditText(kPinEditLow, UpperByte(v));
}
