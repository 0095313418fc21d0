#include "chips/DevicePCF8574.h"

#include <charconv>

#include "bus/DeviceDlg.h"
#include "chips/InfoDlg.h"
#include "base/Format.h"
#include "host/HostLink.h"

CDevicePCF8574* g_pPCF8574 = nullptr;

void PCF8574IoWatchProc()
{
    if (g_pPCF8574 != nullptr)
        g_pPCF8574->OnVtregChanged();
}

namespace {

constexpr unsigned int kLatchEdit = 4000;
constexpr unsigned int kPinEdit = 4001;
constexpr unsigned int kInterruptLabel = 4021;

constexpr unsigned int LatchBox(int bit) { return 4011 - bit; }
constexpr unsigned int PinBox(int bit) { return 4019 - bit; }

bool IsBit(unsigned value, int bit) { return ((value >> bit) & 1u) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Shared by the expanders

std::optional<unsigned> ReadHexValue(const std::string& text, unsigned max)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    size_t last = text.find_last_not_of(' ') + 1;
    if (last - first > 2 && text[first] == '0' && (text[first + 1] == 'x' || text[first + 1] == 'X'))
        first += 2;
    unsigned value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last;
    auto [stop, error] = std::from_chars(begin, end, value, 16);
    if (error != std::errc() || stop != end || value > max)
        return std::nullopt;
    return value;
}

namespace expander {

namespace {

// Left edge of the box of bit position n of a port (0: its bit 7, 7: its bit 0).
constexpr int BoxLeft(int n) { return 112 + 16 * n; }
constexpr int kBoxWidth = 16;

}  // namespace

void BuildPortBlock(CDeviceDlg& wnd, const PortBlock& block)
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
    wnd.EnableControl(block.latchEditId, 0);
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

void JudgeInterrupt(CDeviceDlg& wnd, unsigned int labelId, bool inactive, uint64_t& stamp)
{
    const PinInfo& add1 = wnd.m_info.ADD1_Info;
    if (add1.SymbolName.empty())
        return;
    const uint64_t now = HostStates();
    if (inactive) {
        wnd.SetLabelText(labelId, "Interrupt: 1", 0);
        if (stamp != now) {
            wnd.SetAdd1Line(add1.MASK);
            stamp = now;
        }
    } else {
        wnd.SetLabelText(labelId, "Interrupt: 0", 0);
        wnd.SetAdd1Line(0);
        stamp = now;
    }
}

uint32_t ReadRegister(AgsiVtrHandle handle)
{
    uint32_t value = 0;
    g_hostFuncs.AgsiReadVTR(handle, &value);
    return value;
}

void WriteRegister(AgsiVtrHandle handle, uint32_t value)
{
    g_hostFuncs.AgsiWriteVTR(handle, value);
}

std::vector<std::string> PinTip(const std::string& registerName, const std::string& bit)
{
    return {"VTREG:", registerName + "^" + bit};
}

std::vector<std::string> InterruptTip(const PinInfo& line)
{
    std::string second = Format("SFR:0x%02x ", unsigned(line.Address.val & 0xFF));
    for (int bit = 0; bit < 8; ++bit)
        if (line.MASK == (1u << bit))
            second += Format("Bit:%d", bit);
    return {"Symbol:" + line.Symbol, second};
}

}  // namespace expander

// ---------------------------------------------------------------------------
// CDevicePCF8574

CDevicePCF8574::CDevicePCF8574(CDeviceDlg* wnd) : m_pWnd(wnd), m_bViewBuilt(0)
{
    g_pPCF8574 = this;
}

CDevicePCF8574::~CDevicePCF8574()
{
    g_pPCF8574 = nullptr;
}

void CDevicePCF8574::ShowInfo()
{
    CInfoDlg dlg(2, 4, "PCF8574", nullptr);
    dlg.doModal();
}

void CDevicePCF8574::Reset()
{
    m_byLatch = 0xFF;
    m_byReference = 0xFF;
    m_pWnd->m_bCmdAck = 0;
    m_tip.SetParentWnd(m_pWnd);
    m_bWriting = 0;
    CreateView();
    DefineVtregs();
}

void CDevicePCF8574::DefineVtregs()
{
    const std::string name = Format("PCF8574_IO_%d", m_pWnd->m_nId);
    m_hIoVtreg = g_hostFuncs.AgsiDefineVTR(name.c_str(), AGSI_VTR_BYTE, 0xFF);
    g_hostFuncs.AgsiWriteVTR(m_hIoVtreg, 0xFF);
    g_hostFuncs.AgsiSetWatchOnVTR(m_hIoVtreg, PCF8574IoWatchProc, 1);
}

std::string CDevicePCF8574::CreateView()
{
    if (m_bViewBuilt == 0) {
        m_bViewBuilt = 1;
        m_pWnd->AddSysMenuItem("&About PCF8574 Simulation");
        const int h = m_pWnd->m_nRowHeight;
        expander::BuildPortBlock(*m_pWnd, {4002, 4003, kLatchEdit, kPinEdit, LatchBox(7), PinBox(7),
                                           4020, "Port 0", 10 + (3 * h) / 2, 10, 5 * h});
        const std::string name = Format("PCF8574_IO_%d", m_pWnd->m_nId);
        for (int bit = 0; bit < 8; ++bit)
            m_tip.AddTip(PinBox(bit), expander::PinTip(name, Format("%d", bit)), kTipBackColor,
                         kTipTextColor);
        const PinInfo& add1 = m_pWnd->m_info.ADD1_Info;
        if (!add1.SymbolName.empty()) {
            m_pWnd->AddLabel("Interrupt: 1", m_pWnd->m_rcFreeRow, kInterruptLabel, 1);
            if (add1.SFR == 1)
                m_tip.AddTip(kInterruptLabel, expander::InterruptTip(add1), kTipBackColor, kTipTextColor);
        }
    }
    return "I/O Expander";
}

uint8_t CDevicePCF8574::ReadPins()
{
    uint8_t pins = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (m_pWnd->GetCheck(PinBox(bit)) != 0)
            pins |= uint8_t(1u << bit);
    return pins;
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
    unsigned v = *value;
    JudgeInterrupt(v);
    bool cleared = false;
    for (int bit = 0; bit < 8; ++bit) {
        if (IsBit(v, bit) && IsBit(m_byLatch, bit)) {
            m_pWnd->SetCheck(PinBox(bit), 1);
        } else {
            m_pWnd->SetCheck(PinBox(bit), 0);
            cleared = cleared || IsBit(v, bit);
            v &= ~(1u << bit);
        }
    }
    if (cleared || (expander::ReadRegister(m_hIoVtreg) & 0xFF) != v) {
        expander::WriteRegister(m_hIoVtreg, v);
        m_pWnd->SetEditText(kPinEdit, Format("0x%02x", v));
    }
    return {};
}

void CDevicePCF8574::OnWriteByte()
{
    m_bWriting = 1;
    m_byLatch = m_pWnd->m_byData;
    m_pWnd->SetEditText(kLatchEdit, Format("0x%02X", m_byLatch));
    for (int bit = 0; bit < 8; ++bit) {
        if (IsBit(m_byLatch, bit)) {
            m_pWnd->SetCheck(LatchBox(bit), 1);
        } else {
            m_pWnd->SetCheck(LatchBox(bit), 0);
            m_pWnd->SetCheck(PinBox(bit), 0);
        }
    }
    const uint8_t pins = ReadPins();
    m_byReference = pins;
    m_pWnd->SetEditText(kPinEdit, Format("0x%02X", pins));
    m_pWnd->m_bCmdAck = 1;
    m_pWnd->m_bAckRequest = 1;
    m_nStamp = HostStates();
    expander::WriteRegister(m_hIoVtreg, pins);
    m_bWriting = 0;
}

std::string CDevicePCF8574::OnCommandByte()
{
    m_pWnd->m_bCmdDone = 1;
    OnWriteByte();
    return "Cmd : Set value";
}

void CDevicePCF8574::OnReadByte()
{
    m_pWnd->m_byData = ReadPins();
}

void CDevicePCF8574::OnCheckButton(unsigned int /*id*/, int /*state*/)
{
    const uint8_t pins = ReadPins();
    m_nStamp = 0xFF00FF00;
    expander::WriteRegister(m_hIoVtreg, pins);
    m_pWnd->SetEditText(kPinEdit, Format("0x%02X", pins));
    JudgeInterrupt(pins);
}

void CDevicePCF8574::OnVtregChanged()
{
    const uint32_t v = expander::ReadRegister(m_hIoVtreg);
    if (v == m_byLatch || HostStates() == m_nStamp)
        return;
    OnEditValue(0, Format("%x", v));
    m_pWnd->SetEditText(kPinEdit, Format("0x%02X", v));
}

void CDevicePCF8574::OnStop() {}

void CDevicePCF8574::OnMouseOver(unsigned int id)
{
    m_tip.ShowFor(id);
}
