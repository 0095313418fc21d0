#include "chips/DeviceDS1621.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/DeviceDlg.h"
#include "host/HostLink.h"

using namespace ds1621;

CDeviceDS1621* g_pDS1621 = nullptr;
AgsiTimerHandle g_timerDS1621Conv = 0;
AgsiTimerHandle g_timerDS1621Busy = 0;

void DS1621ConvTimerProc()
{
    g_hostFuncs.AgsiSetTimer(g_timerDS1621Conv, AGSI_TIMER_STOP);
}

void DS1621BusyTimerProc()
{
    g_hostFuncs.AgsiSetTimer(g_timerDS1621Busy, AGSI_TIMER_STOP);
    if (g_pDS1621 != nullptr)
        g_pDS1621->m_pWnd->m_bBusy = 0;
}

namespace {

// "%04X (%3.1f°C)" of a two-byte register and the degrees shown with it.
std::string LineValue(int reg, float degrees)
{
    return Format("%04X (%3.1f°C)", unsigned(reg), degrees);
}

// Whole degrees of a two-byte register (toward zero).
int WholeDegrees(int reg) { return reg / 256; }

// A two-byte register in degrees: the high byte and the half-degree bit.
float Degrees(int reg) { return float(WholeDegrees(reg)) + ((reg & 0x80) != 0 ? 0.5f : 0.0f); }

// Whole degrees of t (toward zero) as a signed 8-bit value, wrapping modulo
// 256; the float is reduced first so that no conversion leaves the int range.
int WrappedDegrees(float t)
{
    const float whole = std::trunc(t);
    if (!std::isfinite(whole))
        return 0;
    return int(int8_t(uint8_t(int(std::fmod(whole, 256.0f)) & 0xFF)));
}

constexpr uint8_t kThf = 0x40;
constexpr uint8_t kTlf = 0x20;

}  // namespace

CDeviceDS1621::CDeviceDS1621(CDeviceDlg* wnd) : CChipModel(wnd), m_bConverting(0)
{
    g_timerDS1621Busy = g_hostFuncs.AgsiCreateTimer(DS1621BusyTimerProc);
    g_timerDS1621Conv = g_hostFuncs.AgsiCreateTimer(DS1621ConvTimerProc);
    g_pDS1621 = this;
}

CDeviceDS1621::~CDeviceDS1621()
{
    g_pDS1621 = nullptr;
}

void CDeviceDS1621::Reset()
{
    m_nTemperature = 0xFFFF;
    m_nTH = 0x7000;
    m_nTL = 0x0A00;
    m_byConfig = 0x88;
    m_byCounter = 0;
    m_bySlope = 0;
    m_byCommand = 0;
    m_pWnd->m_bCmdAck = 0;
    m_bMsbNext = 1;
    m_tip.SetParentWnd(m_pWnd);
    CreateView();
}

std::string CDeviceDS1621::CreateView()
{
    if (m_bViewBuilt == 0) {
        m_bViewBuilt = 1;
        CDeviceDlg& wnd = *m_pWnd;
        AddInfoMenuItem();
        const int h = wnd.m_nRowHeight;
        kit::Rect row{5, 10, wnd.m_nRowWidth + 5, 10 + h};
        wnd.AddLabel("TH: 0x" + LineValue(m_nTH, float(WholeDegrees(m_nTH))), row, kThLabel, 1);
        wnd.AddLabel("TL: 0x" + LineValue(m_nTL, float(WholeDegrees(m_nTL))), row, kTlLabel, 1);
        wnd.AddLabel(Format("AC: 0x%02X", m_byConfig), row, kConfigLabel, 1);
        wnd.AddLabel(Format("Read Counter : 0x%02X", m_byCounter), row, kCounterLabel, 1);
        wnd.AddLabel(Format("Slope Counter: 0x%02X", m_bySlope), row, kSlopeLabel, 1);
        wnd.AddLabel("Conversion: Stop", row, kConversionLabel, 1);
        wnd.AddLabel("Conv. temp: 0x" + LineValue(m_nTemperature, float(WholeDegrees(m_nTemperature))), row,
                     kConvTempLabel, 1);
        kit::Rect edit{25, 17 + 8 * h, 85, 17 + 9 * h};
        wnd.AddMaskEdit("####.0", "____._", "  25.0", edit, kInputEdit, 0);
        kit::Rect unit{90, 17 + 8 * h, 115, 17 + 9 * h};
        wnd.AddLabel("°C", unit, kUnitLabel, 0);
        kit::Rect group{5, 17 + 7 * h, 150, 17 + 9 * h + h / 2};
        wnd.AddCheckBox("Input temperature", group, kInputGroup, 0, kit::bs::GroupBox);
        m_fInput = 25.0f;
    }
    return "Dig. Thermometer";
}

std::string CDeviceDS1621::OnEditValue(unsigned int id, std::string text)
{
    if (id != kInputEdit)
        return "wrong Editelement";
    return SetInputTemperature(std::move(text));
}

std::string CDeviceDS1621::SetInputTemperature(std::string text)
{
    if (text.empty())
        return text;
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    if (text.find('-') != std::string::npos) {
        text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
        text.insert(0, 1, '-');
    }
    if (!text.empty()) {
        const std::optional<float> value = LeadingFloat(text);
        if (!value)
            return "No allowed value";
        m_fInput = *value;
    }
    m_byConfig = uint8_t(m_byConfig & ~(kThf | kTlf));
    if (m_fInput < Degrees(m_nTL))
        m_byConfig |= kTlf;
    if (m_fInput > Degrees(m_nTH))
        m_byConfig |= kThf;
    m_pWnd->SetLabelText(kConfigLabel, Format("AC: 0x%02X   ", m_byConfig), 0);
    return text;
}

std::string CDeviceDS1621::OnCommandByte()
{
    CDeviceDlg& wnd = *m_pWnd;
    wnd.m_bCmdDone = 1;
    const uint8_t byte = wnd.m_byData;
    wnd.m_bCmdAck = 1;
    m_byCommand = byte;
    switch (byte) {
    case 0xAA:
        m_bMsbNext = 1;
        return "Cmd : 0xAA (Read temp)";
    case 0xA1:
        m_bMsbNext = 1;
        return "Cmd : 0xA1 (Access TH)";
    case 0xA2:
        m_bMsbNext = 1;
        return "Cmd : 0xA2 (Access TL)";
    case 0xAC:
        return "Cmd : 0xAC (Access CFG)";
    case 0xA8:
        return "Cmd : 0xA8 (Read Counter)";
    case 0xA9:
        return "Cmd : 0xA9 (Read Slope)";
    case 0xEE:
        wnd.SetLabelText(kConversionLabel, "Conversion: Start", 0);
        m_fLatched = m_fInput;
        m_bConverting = 1;
        return "Cmd : 0xEE (Start Conv T)";
    case 0x22:
        wnd.SetLabelText(kConversionLabel, "Conversion: Stop", 0);
        m_bConverting = 0;
        return "Cmd : 0x22 (Stop Conv T)";
    default:
        m_byCommand = 0;
        wnd.m_bCmdAck = 0;
        return Format("Cmd : 0x%02x (Wrong Value)", byte);
    }
}

void CDeviceDS1621::OnReadByte()
{
    int reg = 0;
    switch (m_byCommand) {
    case 0xAA: reg = m_nTemperature; break;
    case 0xA1: reg = m_nTH; break;
    case 0xA2: reg = m_nTL; break;
    case 0xA8: m_pWnd->m_byData = m_byCounter; return;
    case 0xA9: m_pWnd->m_byData = m_bySlope; return;
    case 0xAC: m_pWnd->m_byData = m_byConfig; return;
    default: return;
    }
    m_pWnd->m_byData = m_bMsbNext == 1 ? uint8_t(WholeDegrees(reg) & 0xFF) : uint8_t(reg & 0x80);
    m_bMsbNext = m_bMsbNext == 1 ? 0 : 1;
}

void CDeviceDS1621::OnWriteByte()
{
    if (m_byCommand != 0xAC)
        return;
    CDeviceDlg& wnd = *m_pWnd;
    m_byConfig = uint8_t((m_byConfig & 0xFC) | wnd.m_byData);
    wnd.SetLabelText(kConfigLabel, Format("AC: 0x%02x", m_byConfig), 0);
    if (wnd.m_logList.getItemCount() > 0)
        wnd.m_logList.setItemText(0, 3, "-> Acknowlege SET");
    wnd.m_bAckRequest = 1;
}

void CDeviceDS1621::OnStop()
{
    if ((m_byConfig & 0x01) == 0 && m_bConverting == 1) {
        m_fLatched = m_fInput;
        const uint32_t states = uint32_t(std::trunc(double(HostClockRate()) * 0.001 * 40));
        g_hostFuncs.AgsiSetTimer(g_timerDS1621Conv, states);
    }
    // The whole degrees and the half-degree bit come from the same value.
    const float t = m_fLatched;
    const int w = WrappedDegrees(t);
    m_nTemperature = w * 256;
    float shown = float(w);
    if (t - std::trunc(t) >= 0.5f) {
        m_nTemperature |= 0x80;
        shown += 0.5f;
    }
    m_pWnd->SetLabelText(kConvTempLabel, "Conv. temp: 0x" + LineValue(m_nTemperature, shown), 0);
}
