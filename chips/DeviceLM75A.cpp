#include "chips/DeviceLM75A.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <optional>

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/ChipWindow.h"
#include "chips/ChipParams.h"
#include "chips/ExtraLine.h"
#include "chips/RegisterValue.h"
#include "chips/VirtualRegister.h"
#include "chips/WriteCycle.h"
#include "host/HostLink.h"

using namespace lm75a;

CDeviceLM75A* g_pLM75A = nullptr;
std::vector<AgsiTimerHandle> g_timerLM75AConv;
std::vector<AgsiTimerHandle> g_timerLM75AWrite;
float g_lm75aTempValue = 0.0f;

namespace {

// A host callback of the sensor: the method on the newest instance.
template <auto Method, auto... Args>
constexpr AgsiCallback Serve = ServeNewest<CDeviceLM75A, g_pLM75A, Method, Args...>;

// The slot of a device id, the table grown to hold it.
AgsiTimerHandle& TimerSlot(std::vector<AgsiTimerHandle>& table, int id)
{
    const size_t index = id < 0 ? 0 : size_t(id);
    if (table.size() <= index)
        table.resize(index + 1, 0);
    return table[index];
}

// The register text of a set point: "0x" and the image without the bits
// below the half degree, then the value.
std::string SetPointText(const char* name, float value)
{
    return Format("%s: 0x%04X (%0.1f°C)", name, unsigned(TempToReg(value) & 0xFF80), value);
}

std::string ConvTempText(float t)
{
    return Format("Conv. temp: 0x%04X (%.3f°C)", unsigned(TempToReg(t) & 0xFFFF), t);
}

// The bytes of a register as the bus sends them.
uint8_t Msb(int32_t reg) { return uint8_t(uint16_t(reg) >> 8); }
uint8_t Lsb(int32_t reg) { return uint8_t(reg & 0xFF); }

// A set point's half degree: 0.5 or 0 (set points lie on the half-degree grid).
float HalfDegree(float setPoint) { return setPoint - std::floor(setPoint); }

}  // namespace

int32_t TempToReg(float t)
{
    return StepsDown(t, 0.125f, -1024, 1023) * 32;
}

CDeviceLM75A::CDeviceLM75A(CChipWindow* wnd) : CChipModel(wnd), m_nPointer(0) {}

void CDeviceLM75A::Reset()
{
    BeginReset();
    m_nPointer = 0;
    m_bMsbNext = 1;
    m_nOsLevel = 1;
    m_fTos = m_fTosPending = 80.0f;
    m_fThyst = m_fThystPending = 75.0f;
    m_byConfig = 0;
    m_fInput = 25.0f;
    m_fTemperature = 0.5f;
    m_bOsWired = 0;
    m_nFaultCount = 0;
    m_bOsDriven = 0;
    m_bSetPointWritten = 0;
    CreateView();
    DefineTempVtreg();
    StartConversionTimer();
}

void CDeviceLM75A::StartConversionTimer()
{
    const int id = m_pWnd->m_nId;
    TimerSlot(g_timerLM75AWrite, id) = g_hostFuncs.AgsiCreateTimer(Serve<&CDeviceLM75A::OnWriteTimer>);
    TimerSlot(g_timerLM75AConv, id) = g_hostFuncs.AgsiCreateTimer(Serve<&CDeviceLM75A::Convert>);
    int convTime = IntChipParam(*m_pWnd, "ConvTime").value_or(0);
    if (convTime <= 0)
        convTime = kDefaultConvTime;
    // The period plus the device id must still be a host timer count.
    m_nConvStates = int(std::min<uint32_t>(StatesForMs(convTime), INT_MAX));
    g_hostFuncs.AgsiSetTimer(TimerSlot(g_timerLM75AConv, id), uint32_t(m_nConvStates));
}

std::string CDeviceLM75A::CreateView()
{
    if (!FirstViewBuild())
        return "Temperature Sensor";
    CChipWindow& wnd = *m_pWnd;
    OfferWriteCycle(wnd);

    const int h = wnd.m_nRowHeight;
    kit::Rect row{5, 10, wnd.m_nRowWidth + 5, h + 10};
    wnd.AddLabel(SetPointText("TOS", m_fTos), row, kTosLabel, 1);
    wnd.AddLabel(SetPointText("THYST", m_fThyst), row, kThystLabel, 1);
    wnd.AddLabel(Format("Config: 0x%02X", m_byConfig), row, kConfigLabel, 1);
    wnd.AddLabel("Conversion: Stop", row, kConversionLabel, 1);
    wnd.AddLabel(ConvTempText(m_fTemperature), row, kConvTempLabel, 1);

    const int t = row.top;
    const int b = row.bottom;
    kit::Rect edit{25, t + h, 100, b + h};
    wnd.AddMaskEdit("#999.999", "____.___", "  25.000", edit, kInputEdit, 0);
    kit::Rect unit{105, t + h, 130, b + h};
    wnd.AddLabel("°C", unit, kUnitLabel, 0);
    m_fInput = 25.0f;
    kit::Rect group{5, t, 150, b + h + h / 2};
    wnd.AddCheckBox("Input temperature", group, kInputGroup, 1, kit::bs::GroupBox);

    const PinInfo& os = wnd.m_info.ADD1_Info;
    if (IsWired(os)) {
        wnd.AddLabel(LineLevelText("O.S.OUT", true), wnd.m_rcFreeRow, kOsLabel, 1);
        m_bOsWired = 1;
        const std::string name = Format("LM75A_OS_%d", wnd.m_nId);
        m_hOsVtreg = g_hostFuncs.AgsiDefineVTR(name.c_str(), AGSI_VTR_BYTE, 1);
        WriteVtreg(m_hOsVtreg, uint32_t(m_nOsLevel));
        DriveExtraLine(os, m_nOsLevel != 0);
        AddExtraLineTip(m_tip, kOsLabel, os);
    }
    return "Temperature Sensor";
}

void CDeviceLM75A::DefineTempVtreg()
{
    const std::string name = Format("LM75A_TEMP_%d", m_pWnd->m_nId);
    g_lm75aTempValue = m_fInput;
    m_hTempVtreg = DefineWatchedVtreg(name, AGSI_VTR_FLOAT, std::bit_cast<uint32_t>(m_fInput),
                                      Serve<&CDeviceLM75A::OnTempVtregChanged, kInputEdit>);
    AddVtregTip(m_tip, kInputEdit, name);
}

std::string CDeviceLM75A::OnEditValue(unsigned int id, std::string text)
{
    if (id != kInputEdit)
        return CChipModel::OnEditValue(id, std::move(text));
    // Only a finite number is a temperature; a NaN or infinity in the
    // register is replaced by the input.
    const std::optional<float> value = LeadingFloat(text);
    if (value && std::isfinite(*value))
        m_fInput = *value;
    g_lm75aTempValue = ReadFloatVtreg(m_hTempVtreg);
    if (g_lm75aTempValue != m_fInput) {
        g_lm75aTempValue = m_fInput;
        WriteFloatVtreg(m_hTempVtreg, m_fInput);
    }
    return "OK";
}

void CDeviceLM75A::OnTempVtregChanged(unsigned int id)
{
    if (id != kInputEdit)
        return;
    g_lm75aTempValue = ReadFloatVtreg(m_hTempVtreg);
    if (g_lm75aTempValue == m_fInput)
        return;
    std::string text = Format("%.3f", g_lm75aTempValue);
    // The point stands where the mask has it, at index 4.
    const size_t point = text.find('.');
    if (point >= 1 && point <= 3)
        text.insert(0, 4 - point, ' ');
    m_pWnd->SetEditText(kInputEdit, text);
}

std::string CDeviceLM75A::OnCommandByte()
{
    CChipWindow& wnd = *m_pWnd;
    wnd.m_bCmdDone = 1;
    if (m_bOsWired == 1 && m_bOsDriven == 1) {
        m_bOsDriven = 0;
        if (InterruptMode()) {
            m_nOsLevel = 1;
            ShowOs();
        }
    }
    const uint8_t pointer = wnd.m_byData;
    if (pointer > kPointerTos) {
        wnd.m_bCmdAck = 0;
        m_nPointer = 0;
        return Format("Cmd : 0x%02x (Wrong Value)", pointer);
    }
    static const char* const kTexts[] = {
        "Cmd : 0x00 (Read temp)       ",
        "Cmd : 0x01 (Config)    ",
        "Cmd : 0x02 (Thyst Set Point)     ",
        "Cmd : 0x03 (Tos Set Point)     ",
    };
    wnd.m_bCmdAck = 1;
    m_nPointer = pointer;
    if (pointer != kPointerConfig)
        m_bMsbNext = 1;
    return kTexts[pointer];
}

void CDeviceLM75A::OnWriteByte()
{
    CChipWindow& wnd = *m_pWnd;
    const uint8_t byte = wnd.m_byData;
    if (m_nPointer == kPointerConfig) {
        m_byConfig = byte;
        wnd.SetLabelText(kConfigLabel, Format("Config: 0x%02X", m_byConfig), 1);
        // The output shows at once the level that the new polarity gives.
        if (m_bOsWired == 1)
            ShowOs();
        wnd.m_bAckRequest = 1;
    } else if (m_nPointer == kPointerThyst || m_nPointer == kPointerTos) {
        const float setPoint = m_nPointer == kPointerTos ? m_fTos : m_fThyst;
        float& pending = m_nPointer == kPointerTos ? m_fTosPending : m_fThystPending;
        // The MSB is the signed whole degrees; a write of it alone keeps the
        // half degree. Bit 7 of the LSB is the half degree.
        if (m_bMsbNext == 1)
            pending = float(int8_t(byte)) + HalfDegree(setPoint);
        else
            pending = std::floor(pending) + ((byte & 0x80) != 0 ? 0.5f : 0.0f);
        m_bSetPointWritten = 1;
        wnd.m_bAckRequest = 1;
    }
    m_bMsbNext = 0;
}

void CDeviceLM75A::OnReadByte()
{
    // A read transfer starts with the MSB, also after a repeated START.
    if (m_pWnd->m_bReadStart == 1)
        m_bMsbNext = 1;
    uint8_t byte = 0;
    if (m_nPointer == kPointerConfig) {
        byte = m_byConfig;
    } else {
        const float value = m_nPointer == kPointerTemp ? m_fTemperature : m_nPointer == kPointerTos ? m_fTos : m_fThyst;
        const int32_t reg = TempToReg(value);
        byte = m_bMsbNext == 1 ? Msb(reg) : Lsb(reg);
    }
    m_pWnd->m_byData = byte;
    m_bMsbNext = 0;
    ReleaseInterrupt();
}

void CDeviceLM75A::ReleaseInterrupt()
{
    if (!InterruptMode() || m_nOsLevel == 1)
        return;
    m_nOsLevel = 1;
    m_bOsDriven = 0;
    if (m_bOsWired == 1)
        ShowOs();
}

bool CDeviceLM75A::InterruptMode() const
{
    return (m_byConfig & kConfigInterruptMode) != 0;
}

void CDeviceLM75A::OnStop()
{
    // The next read transfer starts with the MSB of the register under the
    // pointer, which is kept.
    m_bMsbNext = 1;
    CChipWindow& wnd = *m_pWnd;
    const AgsiTimerHandle timer = TimerSlot(g_timerLM75AWrite, wnd.m_nId);
    if (wnd.m_bBusy == 1) {
        // A deferred stop during the cycle: the write is complete now.
        EndWriteCycle(wnd, timer);
        CommitSetPoint();
        return;
    }
    // Only a written set point takes time; the write timer serves the newest
    // device only, so an older one writes at once.
    const bool written = m_bSetPointWritten == 1;
    m_bSetPointWritten = 0;
    if (written && g_pLM75A == this && BeginWriteCycle(wnd, timer))
        return;
    CommitSetPoint();
}

void CDeviceLM75A::CommitSetPoint()
{
    if (m_nPointer == kPointerTos) {
        m_fTos = m_fTosPending;
        m_pWnd->SetLabelText(kTosLabel, SetPointText("TOS", m_fTos), 1);
    } else if (m_nPointer == kPointerThyst) {
        m_fThyst = m_fThystPending;
        m_pWnd->SetLabelText(kThystLabel, SetPointText("THYST", m_fThyst), 1);
    }
}

void CDeviceLM75A::OnWriteTimer()
{
    // The pending set point is written at the end of its cycle, so that it is
    // not lost when no deferred stop comes during the cycle.
    if (EndWriteCycle(*m_pWnd, TimerSlot(g_timerLM75AWrite, m_pWnd->m_nId)))
        CommitSetPoint();
}

int CDeviceLM75A::FaultQueueDepth() const
{
    static const int kDepth[] = {1, 2, 4, 6};
    return kDepth[(m_byConfig >> kConfigFaultQueueShift) & 0x03];
}

void CDeviceLM75A::Convert()
{
    const int id = m_pWnd->m_nId;
    const uint64_t period = uint64_t(m_nConvStates) + uint64_t(std::max(id, 0));
    g_hostFuncs.AgsiSetTimer(TimerSlot(g_timerLM75AConv, id), uint32_t(std::min<uint64_t>(period, UINT32_MAX)));
    m_fTemperature = m_fInput;
    ShowConvTemp();
    bool released = false;
    if (m_fTemperature > m_fTos) {
        // The fault queue counts consecutive conversions above TOS.
        ++m_nFaultCount;
        if (m_nFaultCount >= FaultQueueDepth())
            m_nOsLevel = 0;
        m_bOsDriven = 1;
    } else {
        m_nFaultCount = 0;
        if (m_fTemperature < m_fThyst && !InterruptMode()) {
            released = m_nOsLevel == 0;
            m_nOsLevel = 1;
        }
    }
    // A comparator release is shown also after a command byte cleared
    // m_bOsDriven: a firmware that polls the sensor must see O.S. return.
    if (m_bOsWired == 1 && (m_bOsDriven == 1 || released))
        ShowOs();
}

void CDeviceLM75A::ShowConvTemp()
{
    m_pWnd->SetLabelText(kConvTempLabel, ConvTempText(m_fTemperature), 1);
}

void CDeviceLM75A::ShowOs()
{
    const int pin = (m_byConfig & kConfigOsActiveHigh) == 0 ? m_nOsLevel : 1 - m_nOsLevel;
    m_pWnd->SetLabelText(kOsLabel, LineLevelText("O.S.OUT", pin != 0), 1);
    WriteVtreg(m_hOsVtreg, uint32_t(pin));
    DriveExtraLine(m_pWnd->m_info.ADD1_Info, pin != 0);
}
