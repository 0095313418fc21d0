/*
 * Simulates the converter as state that bus bytes, edits and host registers all change. Reset sets
 * the fields, builds the view and then defines the float registers with their watches. A control
 * byte selects mode and channel, which Conversion and StepChannel use on each read, while a data
 * byte feeds the D/A output through ShowOutput. A register change travels through OnVtregChanged
 * to the edit text, and OnEditValue is where an edited value reaches the field and its register.
 */
#include "chips/DevicePCF8591.h"

#include <bit>
#include <cmath>
#include <optional>

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/ChipWindow.h"
#include "chips/RegisterValue.h"
#include "chips/VirtualRegister.h"
#include "host/HostLink.h"
#include "kit/Services.h"

using namespace pcf8591;

// The watch callbacks carry only an edit id as template argument, so they reach the model through
// this pointer.
CDevicePCF8591* g_pPCF8591 = nullptr;

namespace {

// The watch of the register of edit id: serves the newest instance.
template <unsigned int id>
constexpr AgsiCallback Watch = ServeNewest<CDevicePCF8591, g_pPCF8591, &CDevicePCF8591::OnVtregChanged, id>;

constexpr uint8_t kOutputEnable = 0x40;
constexpr uint8_t kAutoIncrement = 0x04;

// Bits 4 and 5 of the control byte give the mode, so 0x33 is mode 3 with channel 3.
unsigned Mode(uint8_t control) { return (control >> 4) & 3u; }
unsigned Channel(uint8_t control) { return control & 3u; }

// The channel labels of each input mode and the channels it refuses.
struct InputMode {
    const char* labels[4];
    // Channels from this number up are refused. Channel() yields at most 3, so 4 refuses none and
    // the null refusal text of mode 0 is never shown.
    unsigned firstRefused;  // 4: none
    const char* refusal;
};

// Indexed by Mode(). A plus or minus marks the inputs that Conversion subtracts from each other in
// that mode.
constexpr InputMode kModes[4] = {
    {{"Ch 0:", "Ch 1:", "Ch 2:", "Ch 3:"}, 4, nullptr},
    {{"Ch 0:+", "Ch 1:+", "Ch 2:+", "Ch 3:-"}, 3, "Channel 3 is in this mode not allowed."},
    {{"Ch 0:", "Ch 1:", "Ch 2:+", "Ch 3:-"}, 3, "Channel 3 is in this mode not allowed."},
    {{"Ch 0:+", "Ch 1:-", "Ch 2:+", "Ch 3:-"}, 2, "Channel 2 & 3 are in this mode not allowed."},
};

constexpr unsigned int kChannelLabels[4] = {kCh0Label, kCh1Label, kCh2Label, kCh3Label};
constexpr unsigned int kAinEdits[4] = {kAin0Edit, kAin1Edit, kAin2Edit, kAin3Edit};

// The edit text of a register value: a blank before values of 0 or more.
std::string EditText(float value)
{
    // The blank takes the column of the minus sign: 3.3 gives " 3.30" and -1.5 gives "-1.50".
    return Format(value >= 0.0f ? " %.2f" : "%.2f", double(value));
}

}  // namespace

uint8_t ConversionByte(float conversion)
{
    if (!std::isfinite(conversion))
        return 0x00;
    // The integer part modulo 256, as a 32-bit truncation would give it,
    // without a conversion that leaves the int range.
    const double wrapped = std::fmod(std::trunc(double(conversion)), 256.0);
    // The remainder keeps the sign of its operand, and the mask turns it into two's complement:
    // -128 gives 0x80.
    return uint8_t(int(wrapped) & 0xFF);
}

CDevicePCF8591::CDevicePCF8591(CChipWindow* wnd) : CChipModel(wnd) {}

void CDevicePCF8591::Reset()
{
    // The fields must have their start values before DefineVtregs copies them into the registers.
    // They also match the texts that CreateView gives the edits.
    m_byControl = 0;
    m_byDac = 0;
    m_fVref = 5.0f;
    m_fVagnd = 0.0f;
    for (float& ain : m_fAin)
        ain = 0.0f;
    BeginReset();
    CreateView();
    DefineVtregs();
}

std::string CDevicePCF8591::CreateView()
{
    // The controls are added only when FirstViewBuild() returns true, but the title is returned on
    // every call.
    if (FirstViewBuild()) {
        CChipWindow& wnd = *m_pWnd;
        const int h = wnd.m_nRowHeight;
        const int w = wnd.m_nRowWidth;
        const int half = h / 2;
        const int rowA = 10;
        const int rowB = h + 11;
        const int rowC = 2 * h + 12;
        const int rowD = 4 * h + 13;
        const int rowE = 5 * h + 14 + half;
        const int rowF = 6 * h + 15 + half;
        const int rowG = 7 * h + 15 + 2 * half;
        auto label = [&](const char* text, unsigned int id, int left, int right, int top) {
            kit::Rect r{left, top, right, top + h};
            wnd.AddLabel(text, r, id, 0);
        };
        auto edit = [&](const char* mask, const char* text, unsigned int id, int left, int right, int top) {
            kit::Rect r{left, top, right, top + h};
            wnd.AddMaskEdit(mask, "__.__", text, r, id, 0);
        };
        auto group = [&](const char* text, unsigned int id, int top, int bottom) {
            kit::Rect r{5, top, 275, bottom};
            wnd.AddCheckBox(text, r, id, 0, kit::bs::GroupBox);
        };

        label("Control Byte: 0x00", kControlLabel, 5, w + 5, rowA);
        label("AutoInc: OFF", kAutoIncLabel, 135, w + 5, rowA);
        label("Convertion: Channel 0", kChannelLabel, 5, w + 5, rowB);
        label("Conv.Value: 0x00 (0.0V)", kConvValueLabel, 5, w + 5, rowC);
        label("A/D: -.--V (disabled)", kOutputLabel, 180, w + 5, rowC);
        // Row 0 holds channels 0 and 1, row 1 holds channels 2 and 3. The index 2 * row picks the
        // left channel of the pair.
        for (int row = 0; row < 2; ++row) {
            const int top = row == 0 ? rowD : rowE;
            label(row == 0 ? "Ch 0:" : "Ch 2:", kChannelLabels[2 * row], 15, 60, top);
            edit("#0.00", " 0.00", kAinEdits[2 * row], 60, 115, top);
            label("V", kVoltLabelLeft, 120, 135, top);
            label(row == 0 ? "Ch 1:" : "Ch 3:", kChannelLabels[2 * row + 1], 150, 195, top);
            edit("#0.00", " 0.00", kAinEdits[2 * row + 1], 195, 250, top);
            label("V", kVoltLabelRight, 255, 280, top);
        }
        // The frame is placed to enclose both channel rows: with h = 20 it runs from 72 to 152
        // around rows at 93 and 124.
        group("Input A/D voltage ", kInputGroup, rowF - int(std::trunc(3.5 * h)) - 3, rowF + h - half - 3);
        edit("##.00", " 5.00", kVrefEdit, 15, 75, rowG);
        label("VREF", kReferenceLabel, 80, 140, rowG);
        edit("##.00", " 0.00", kVagndEdit, 140, 200, rowG);
        label("VAGND", kReferenceLabel, 205, 265, rowG);
        group("Input Voltage", kVoltageGroup, rowG - h, rowG + h + half - 3);
    }
    return "8-bit A/D & D/A";
}

void CDevicePCF8591::DefineVtregs()
{
    struct Register {
        const char* name;
        AgsiVtrHandle* handle;
        uint32_t initial;
        float value;
        unsigned int tipId;
    };
    const Register registers[] = {
        {"PCF8591_AIN0_%d", &m_hAinVtreg[0], 0, m_fAin[0], kAin0Edit},
        {"PCF8591_AIN1_%d", &m_hAinVtreg[1], 0xFFFF, m_fAin[1], kAin1Edit},
        {"PCF8591_AIN2_%d", &m_hAinVtreg[2], 0xFFFF, m_fAin[2], kAin2Edit},
        {"PCF8591_AIN3_%d", &m_hAinVtreg[3], 0xFFFF, m_fAin[3], kAin3Edit},
        {"PCF8591_VAGND_%d", &m_hVagndVtreg, 0xFFFF, m_fVagnd, kVagndEdit},
        {"PCF8591_VDA_%d", &m_hVdaVtreg, 0xFFFF, 0.0f, kOutputLabel},
        {"PCF8591_VREF_%d", &m_hVrefVtreg, 0xFFFF, m_fVref, kVrefEdit},
    };
    // Each handle is stored through its pointer here, so this loop must run before the watch table
    // below copies the handles.
    for (const Register& r : registers) {
        const std::string name = Format(r.name, m_pWnd->m_nId);
        *r.handle = g_hostFuncs.AgsiDefineVTR(name.c_str(), AGSI_VTR_FLOAT, r.initial);
        WriteFloatVtreg(*r.handle, r.value);
        AddVtregTip(m_tip, r.tipId, name);
    }
    const std::pair<AgsiVtrHandle, AgsiCallback> watches[] = {
        {m_hVrefVtreg, Watch<kVrefEdit>},   {m_hVagndVtreg, Watch<kVagndEdit>},
        {m_hAinVtreg[0], Watch<kAin0Edit>}, {m_hAinVtreg[1], Watch<kAin1Edit>},
        {m_hAinVtreg[2], Watch<kAin2Edit>}, {m_hAinVtreg[3], Watch<kAin3Edit>},
    };
    for (const auto& [handle, callback] : watches)
        g_hostFuncs.AgsiSetWatchOnVTR(handle, callback, 1);
}

std::string CDevicePCF8591::OnCommandByte()
{
    m_byControl = m_pWnd->m_byData;
    m_pWnd->m_bCmdDone = 1;
    m_pWnd->m_bCmdAck = 1;
    // The status is formatted before ShowControl, so it reports the byte as received, even when
    // ShowControl then corrects the channel.
    const std::string status = Format("Cmd : 0x%02X", unsigned(m_byControl));
    ShowControl();
    return status;
}

void CDevicePCF8591::ShowControl()
{
    CChipWindow& wnd = *m_pWnd;
    wnd.SetLabelText(kControlLabel, Format("Control Byte: 0x%02X", unsigned(m_byControl)), 0);
    wnd.SetLabelText(kAutoIncLabel, (m_byControl & kAutoIncrement) != 0 ? "AutoInc: ON" : "AutoInc: OFF", 0);
    wnd.SetLabelText(kChannelLabel, Format("Convertion: Channel %u", Channel(m_byControl)), 0);
    if ((m_byControl & kOutputEnable) == 0)
        wnd.SetLabelText(kOutputLabel, "A/D: -.--V (disabled)", 0);
    else if (m_fVref > 0.0f)
        wnd.SetLabelText(kOutputLabel, OutputText(), 0);
    else
        wnd.SetLabelText(kOutputLabel, "D/A: m_VREF <= 0V", 0);

    // The labels follow the mode even when the channel is refused.
    const InputMode& mode = kModes[Mode(m_byControl)];
    for (int n = 0; n < 4; ++n)
        wnd.SetLabelText(kChannelLabels[n], mode.labels[n], 0);
    // Clearing bit 1 moves a refused channel 2 to 0 and 3 to 1, which every mode accepts. Control
    // byte 0x33 becomes 0x31. Conversion and StepChannel rely on this correction having been made.
    if (Channel(m_byControl) >= mode.firstRefused) {
        wnd.SetLabelText(kChannelLabel, "Convertion: !! Wrong channel !!", 0);
        kit::messageBox(mode.refusal);
        m_byControl &= uint8_t(~0x02u);
    }
}

float CDevicePCF8591::OutputVolts() const
{
    // The factor is 1/256. With VREF 5 V, VAGND 0 V and D/A byte 0x80 the output is 2.5 V; 0xFF
    // gives 4.98 V, one step below VREF.
    return (m_fVref - m_fVagnd) * float(m_byDac) * 0.00390625f;
}

std::string CDevicePCF8591::OutputText() const
{
    return Format("D/A: %.2fV (0x%02X)", double(OutputVolts()), unsigned(m_byDac));
}

void CDevicePCF8591::ShowOutput()
{
    // With the output disabled, neither the label nor the D/A register is touched.
    if ((m_byControl & kOutputEnable) == 0)
        return;
    if (m_fVref > 0.0f) {
        m_pWnd->SetLabelText(kOutputLabel, OutputText(), 0);
        WriteFloatVtreg(m_hVdaVtreg, OutputVolts());
    } else {
        // The D/A register keeps its last value while VREF is not positive.
        m_pWnd->SetLabelText(kOutputLabel, "D/A: !! VREF <= 0V !!", 0);
    }
}

void CDevicePCF8591::OnWriteByte()
{
    // The byte is stored even while the output is disabled, so a later control byte that enables
    // it shows this value.
    m_byDac = m_pWnd->m_byData;
    ShowOutput();
    m_pWnd->m_bAckRequest = 1;
}

float CDevicePCF8591::Conversion() const
{
    // One step is 1/256 of the reference span, 0.01953125 V for 5 V. A single-ended input of 2.5 V
    // is then 128 steps and sends 0x80.
    const float lsb = (m_fVref - m_fVagnd) * 0.00390625f;
    // Without a reference span there is no number to convert: 0x00.
    if (lsb == 0.0f)
        return 0.0f;
    const float* ain = m_fAin;
    const unsigned channel = Channel(m_byControl);
    float steps = 0.0f;
    bool differential = true;
    switch (Mode(m_byControl)) {
    case 0:
        steps = (ain[channel] - m_fVagnd) / lsb;
        differential = false;
        break;
    // Channels 0 to 2 are each measured against input 3. With 0 V on input 0, 2.5 V on input 3 and
    // a 5 V span the result is -128.
    case 1:
        steps = (ain[channel] - ain[3]) / lsb;
        break;
    case 2:
        // Mode 2 is mixed: channels 0 and 1 are single-ended against VAGND, channel 2 is the
        // difference of inputs 2 and 3. The flag also selects the saturation range below.
        differential = channel >= 2;
        steps = differential ? (ain[2] - ain[3]) / lsb : (ain[channel] - m_fVagnd) / lsb;
        break;
    default:
        steps = channel == 0 ? (ain[0] - ain[1]) / lsb : (ain[2] - ain[3]) / lsb;
        break;
    }
    // The converter saturates: 0x00 to 0xFF single-ended, -128 to 127
    // (0x80 to 0x7F) differential.
    return differential ? float(Saturated(steps, -128, 127)) : float(Saturated(steps, 0, 255));
}

// Cycles through the channels the mode accepts, so the ShowControl call after it finds nothing to
// refuse. Mode 0 runs 0, 1, 2, 3, 0; modes 1 and 2 run 0, 1, 2, 0; mode 3 alternates 0 and 1.
void CDevicePCF8591::StepChannel()
{
    const unsigned channel = Channel(m_byControl);
    unsigned next = 0;
    switch (Mode(m_byControl)) {
    case 0:
        next = (channel + 1) % 4;
        break;
    case 1:
    case 2:
        next = channel >= 2 ? 0 : channel + 1;
        break;
    default:
        next = channel == 0 ? 1 : 0;
        break;
    }
    // Only the channel bits change: 0x26 steps to 0x24.
    m_byControl = uint8_t((m_byControl & ~0x03u) | next);
}

void CDevicePCF8591::OnReadByte()
{
    // The new conversion uses the channel selected before the step, and the byte sent is the one
    // from the previous read. After construction the first read therefore sends 0x00, and a
    // channel's value arrives one read later.
    const float conversion = Conversion();
    m_pWnd->m_byData = ConversionByte(m_fPending);
    m_fPending = conversion;
    if ((m_byControl & kAutoIncrement) != 0) {
        StepChannel();
        ShowControl();
    }
}

float* CDevicePCF8591::FieldOf(unsigned int id)
{
    for (int n = 0; n < 4; ++n)
        if (id == kAinEdits[n])
            return &m_fAin[n];
    if (id == kVrefEdit)
        return &m_fVref;
    if (id == kVagndEdit)
        return &m_fVagnd;
    return nullptr;
}

AgsiVtrHandle CDevicePCF8591::VtregOf(unsigned int id) const
{
    for (int n = 0; n < 4; ++n)
        if (id == kAinEdits[n])
            return m_hAinVtreg[n];
    // Any id other than the inputs and VREF yields the VAGND handle, so callers first reject
    // foreign ids through FieldOf.
    return id == kVrefEdit ? m_hVrefVtreg : m_hVagndVtreg;
}

std::string CDevicePCF8591::OnEditValue(unsigned int id, std::string text)
{
    float* field = FieldOf(id);
    if (field == nullptr)
        return CChipModel::OnEditValue(id, text);
    // Text without a leading number leaves the field as it was, and the old value is then written
    // to the register again.
    if (const std::optional<float> value = LeadingFloat(text))
        *field = *value;
    // Both references enter OutputVolts, so the D/A output has to follow them.
    if (id == kVrefEdit || id == kVagndEdit)
        ShowOutput();
    WriteFloatVtreg(VtregOf(id), *field);
    return "OK";
}

void CDevicePCF8591::OnVtregChanged(unsigned int id)
{
    const float* field = FieldOf(id);
    if (field == nullptr)
        return;
    // The field is only compared here, not changed. The edit receives two decimals, so a register
    // value of 1.234 appears as " 1.23".
    const float value = ReadFloatVtreg(VtregOf(id));
    // Compared as bits, so that a NaN written to the register ends the
    // exchange between edit and register like any other value.
    if (std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(*field))
        m_pWnd->SetEditText(id, EditText(value));
}
