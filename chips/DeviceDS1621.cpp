/*
 * Simulates a DS1621 thermometer on the bus. A command byte selects a register, and the data bytes
 * that follow are read from or written to it through the window's m_byData. The typed input
 * temperature is latched by the start command, and OnStop turns the latched value into the
 * temperature register and its counters. The temperature and set points are ints with 256 counts
 * per degree. The limit flags compare the typed input, not the converted temperature, with the set
 * points.
 */
#include "chips/DeviceDS1621.h"

#include <algorithm>
#include <optional>

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/ChipWindow.h"
#include "chips/ChipParams.h"
#include "chips/RegisterValue.h"
#include "host/HostLink.h"

using namespace ds1621;

CDeviceDS1621* g_pDS1621 = nullptr;
AgsiTimerHandle g_timerDS1621Conv = 0;
AgsiTimerHandle g_timerDS1621Busy = 0;

// Stops its own timer, so each arming in OnStop fires once; the converted values do not wait for
// it.
void DS1621ConvTimerProc()
{
    g_hostFuncs.AgsiSetTimer(g_timerDS1621Conv, AGSI_TIMER_STOP);
}

// The callback takes no argument, so it reaches the model through the global pointer and leaves
// the busy flag alone while that is null.
void DS1621BusyTimerProc()
{
    g_hostFuncs.AgsiSetTimer(g_timerDS1621Busy, AGSI_TIMER_STOP);
    if (g_pDS1621 != nullptr)
        g_pDS1621->m_pWnd->m_bBusy = 0;
}

namespace {

// "%04X (%3.1f°C)" of a two-byte register, as its 16 bits, and the degrees
// shown with it.
std::string LineValue(int reg, float degrees)
{
    // The mask keeps a negative register to four digits: -128, which is -0.5 degrees, prints as
    // FF80 and not FFFFFF80.
    return Format("%04X (%3.1f°C)", unsigned(reg & 0xFFFF), degrees);
}

// Whole degrees of a two-byte register (toward zero), as the power-on
// texts show them.
int WholeDegrees(int reg) { return reg / 256; }

// A sign-extended two-byte register in degrees: the signed high byte and the
// half-degree bit.
float Degrees(int reg) { return float(reg) / 256.0f; }

std::string SetPointLine(const char* name, int reg)
{
    return std::string(name) + ": 0x" + LineValue(reg, Degrees(reg));
}

}  // namespace

CDeviceDS1621::CDeviceDS1621(CChipWindow* wnd) : CChipModel(wnd), m_bConverting(0)
{
    g_timerDS1621Busy = g_hostFuncs.AgsiCreateTimer(DS1621BusyTimerProc);
    g_timerDS1621Conv = g_hostFuncs.AgsiCreateTimer(DS1621ConvTimerProc);
}

void CDeviceDS1621::Reset()
{
    BeginReset();
    m_nTemperature = 0xFFFF;
    // 0x7000 / 256 is 112 degrees and 0x0A00 / 256 is 10 degrees.
    m_nTH = 0x7000;
    m_nTL = 0x0A00;
    m_byConfig = 0x88;
    m_byCounter = 0;
    m_bySlope = kCountsPerDegree;
    m_byCommand = 0;
    m_bMsbNext = 1;
    // Comes last because the first call builds the label texts from the register values set above.
    CreateView();
}

std::string CDeviceDS1621::CreateView()
{
    if (FirstViewBuild()) {
        CChipWindow& wnd = *m_pWnd;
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
        // Matches the edit's starting text, so a conversion before any edit uses 25 degrees.
        m_fInput = 25.0f;
    }
    return "Dig. Thermometer";
}

std::string CDeviceDS1621::OnEditValue(unsigned int id, std::string text)
{
    if (id != kInputEdit)
        return CChipModel::OnEditValue(id, std::move(text));
    return SetInputTemperature(std::move(text));
}

std::string CDeviceDS1621::SetInputTemperature(std::string text)
{
    if (text.empty())
        return text;
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    // A minus sign typed anywhere is moved to the front, so "5.0-" becomes "-5.0" before it is
    // parsed.
    if (text.find('-') != std::string::npos) {
        text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
        text.insert(0, 1, '-');
    }
    // Text of blanks only is empty by now: the old input stays and just the flags are refreshed.
    // Text that is no number returns early and changes neither.
    if (!text.empty()) {
        const std::optional<float> value = LeadingFloat(text);
        if (!value)
            return "No allowed value";
        m_fInput = *value;
    }
    UpdateFlags();
    return text;
}

void CDeviceDS1621::UpdateFlags()
{
    // Both flags are cleared first, so they follow the present comparison. With limits of 10 and
    // 112 degrees, 9.5 sets the low flag, 25 sets none, and an input equal to a limit sets none.
    m_byConfig = uint8_t(m_byConfig & ~(kConfigThf | kConfigTlf));
    if (m_fInput < Degrees(m_nTL))
        m_byConfig |= kConfigTlf;
    if (m_fInput > Degrees(m_nTH))
        m_byConfig |= kConfigThf;
    m_pWnd->SetLabelText(kConfigLabel, Format("AC: 0x%02X   ", m_byConfig), 0);
}

std::string CDeviceDS1621::OnCommandByte()
{
    CChipWindow& wnd = *m_pWnd;
    wnd.m_bCmdDone = 1;
    const uint8_t byte = wnd.m_byData;
    // Acknowledged in advance; the default case takes it back for an unknown command.
    wnd.m_bCmdAck = 1;
    m_byCommand = byte;
    switch (byte) {
    case kCmdReadTemp:
        // The two-byte registers start again at the high byte with each command, even if an
        // earlier transfer ended after one byte.
        m_bMsbNext = 1;
        return "Cmd : 0xAA (Read temp)";
    case kCmdAccessTh:
        m_bMsbNext = 1;
        return "Cmd : 0xA1 (Access TH)";
    case kCmdAccessTl:
        m_bMsbNext = 1;
        return "Cmd : 0xA2 (Access TL)";
    case kCmdAccessConfig:
        return "Cmd : 0xAC (Access CFG)";
    case kCmdReadCounter:
        return "Cmd : 0xA8 (Read Counter)";
    case kCmdReadSlope:
        return "Cmd : 0xA9 (Read Slope)";
    case kCmdStartConvert:
        wnd.SetLabelText(kConversionLabel, "Conversion: Start", 0);
        // Edits made after this command do not change the latched value, unless OnStop latches
        // anew in continuous mode.
        m_fLatched = m_fInput;
        m_bConverting = 1;
        return "Cmd : 0xEE (Start Conv T)";
    case kCmdStopConvert:
        wnd.SetLabelText(kConversionLabel, "Conversion: Stop", 0);
        m_bConverting = 0;
        return "Cmd : 0x22 (Stop Conv T)";
    default:
        // With no command selected, later data bytes are ignored: a read leaves m_byData as it is
        // and a write changes no register.
        m_byCommand = 0;
        wnd.m_bCmdAck = 0;
        return Format("Cmd : 0x%02x (Wrong Value)", byte);
    }
}

void CDeviceDS1621::OnReadByte()
{
    int reg = 0;
    switch (m_byCommand) {
    case kCmdReadTemp: reg = m_nTemperature; break;
    case kCmdAccessTh: reg = m_nTH; break;
    case kCmdAccessTl: reg = m_nTL; break;
    case kCmdReadCounter: m_pWnd->m_byData = m_byCounter; return;
    case kCmdReadSlope: m_pWnd->m_byData = m_bySlope; return;
    case kCmdAccessConfig: m_pWnd->m_byData = m_byConfig; return;
    default: return;
    }
    // Only bit 7 of the low byte carries data, the half degree: 25.5 degrees is 0x1980 and goes
    // out as 0x19, then 0x80.
    m_pWnd->m_byData = m_bMsbNext == 1 ? uint8_t(uint16_t(reg) >> 8) : uint8_t(reg & 0x80);
    // The flip makes a longer read repeat high and low byte in turn.
    m_bMsbNext = m_bMsbNext == 1 ? 0 : 1;
}

void CDeviceDS1621::OnWriteByte()
{
    CChipWindow& wnd = *m_pWnd;
    if (m_byCommand == kCmdAccessTh) {
        WriteSetPoint(m_nTH, kThLabel, "TH");
        return;
    }
    if (m_byCommand == kCmdAccessTl) {
        WriteSetPoint(m_nTL, kTlLabel, "TL");
        return;
    }
    if (m_byCommand != kCmdAccessConfig)
        return;
    m_byConfig = uint8_t((m_byConfig & ~kConfigWritable) | wnd.m_byData);
    wnd.SetLabelText(kConfigLabel, Format("AC: 0x%02x", m_byConfig), 0);
    wnd.SetLogText(0, 3, "-> Acknowlege SET");
    wnd.m_bAckRequest = 1;
}

void CDeviceDS1621::WriteSetPoint(int& reg, unsigned int label, const char* name)
{
    CChipWindow& wnd = *m_pWnd;
    const uint8_t byte = wnd.m_byData;
    // The high byte is signed and keeps the stored half-degree bit; the low byte replaces only
    // that bit. Writing 0xF6 gives -10 * 256 = -2560, and 0x80 after it gives -2432, which is -9.5
    // degrees.
    if (m_bMsbNext == 1)
        reg = int(int8_t(byte)) * 256 + (reg & 0x80);
    else
        reg = (reg & ~0xFF) | (byte & 0x80);
    m_bMsbNext = m_bMsbNext == 1 ? 0 : 1;
    wnd.SetLabelText(label, SetPointLine(name, reg), 0);
    // Runs after each byte, so between the two bytes the flags already reflect the half-written
    // set point.
    UpdateFlags();
    wnd.m_bAckRequest = 1;
}

void CDeviceDS1621::OnStop()
{
    // In continuous mode each stop takes the current input; in one-shot mode the value latched by
    // the start command stays. The conversion below runs in both cases.
    if ((m_byConfig & kConfigOneShot) == 0 && m_bConverting == 1) {
        m_fLatched = m_fInput;
        g_hostFuncs.AgsiSetTimer(g_timerDS1621Conv, StatesForMs(40));
    }
    // The whole degrees, the half-degree bit and the counters come from the
    // same value.
    Convert(m_fLatched);
}

// For t = 25.3 the nearest half step is 51, so the register is 51 * 128 = 0x1980 and tempRead is
// 25. The counter becomes 0.45 of kCountsPerDegree, from which a reader gets 25 - 0.25 + (1 -
// 0.45) = 25.3 back.
void CDeviceDS1621::Convert(float t)
{
    // Rounded to the nearest half degree, so that the high-resolution
    // reading, whose counter spans TEMP_READ - 0.25 to TEMP_READ + 0.75,
    // reaches every temperature.
    const int halves = StepsNearest(t, 0.5f, -256, 255);
    m_nTemperature = halves * 128;
    const float degrees = float(halves) * 0.5f;
    // The shift rounds down, unlike a division by 256: -0.5 degrees is -128 and gives -1, not 0.
    // The counter formula relies on this.
    const int tempRead = m_nTemperature >> 8;
    m_bySlope = kCountsPerDegree;
    m_byCounter = uint8_t(StepsNearest(float(kCountsPerDegree) * (0.75f - (t - float(tempRead))), 1.0f, 0, 255));
    CChipWindow& wnd = *m_pWnd;
    wnd.SetLabelText(kCounterLabel, Format("Read Counter : 0x%02X", m_byCounter), 0);
    wnd.SetLabelText(kSlopeLabel, Format("Slope Counter: 0x%02X", m_bySlope), 0);
    wnd.SetLabelText(kConvTempLabel, "Conv. temp: 0x" + LineValue(m_nTemperature, degrees), 0);
}
