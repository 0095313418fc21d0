// The PCF8591 8-bit A/D and D/A converter: the master writes a control byte
// (output enable, input mode, auto-increment, channel) and D/A bytes, and
// reads conversions, each the one made at the previous read. The analog
// voltages come from masked edits and from float registers that the model
// keeps in step with them; the D/A output goes to "PCF8591_VDA_<id>".
//
// The register watches serve the newest instance (NewestInstance.h).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>

#include "chips/ChipModel.h"
#include "chips/NewestInstance.h"

class CDevicePCF8591;
extern CDevicePCF8591* g_pPCF8591;

namespace pcf8591 {
constexpr unsigned int kControlLabel = 4000;
constexpr unsigned int kChannelLabel = 4001;
constexpr unsigned int kConvValueLabel = 4002;
constexpr unsigned int kAutoIncLabel = 4003;
constexpr unsigned int kAin0Edit = 4004;
constexpr unsigned int kVoltLabelLeft = 4005;
constexpr unsigned int kAin1Edit = 4007;
constexpr unsigned int kVoltLabelRight = 4008;
constexpr unsigned int kAin2Edit = 4010;
constexpr unsigned int kReferenceLabel = 4011;
constexpr unsigned int kAin3Edit = 4013;
constexpr unsigned int kInputGroup = 4015;
constexpr unsigned int kOutputLabel = 4016;
constexpr unsigned int kVrefEdit = 4017;
constexpr unsigned int kVagndEdit = 4018;
constexpr unsigned int kCh0Label = 4019;
constexpr unsigned int kCh1Label = 4020;
constexpr unsigned int kCh2Label = 4021;
constexpr unsigned int kCh3Label = 4022;
constexpr unsigned int kVoltageGroup = 4023;
}  // namespace pcf8591

class CDevicePCF8591 : public CChipModel {
public:
    explicit CDevicePCF8591(CChipWindow* wnd);

    std::string OnEditValue(unsigned int id, std::string text) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;

    // Shows the control byte and corrects a channel its input mode refuses.
    void ShowControl();
    // The host wrote the register of the edit id (through a watch).
    void OnVtregChanged(unsigned int id);
    void DefineVtregs();

    float m_fPending = 0.0f;
    uint8_t m_byDac = 0;
    float m_fVref = 5.0f;
    float m_fVagnd = 0.0f;
    float m_fAin[4] = {};
    AgsiVtrHandle m_hAinVtreg[4] = {};
    AgsiVtrHandle m_hVrefVtreg = 0;
    AgsiVtrHandle m_hVagndVtreg = 0;
    AgsiVtrHandle m_hVdaVtreg = 0;
    uint8_t m_byControl = 0;

private:
    // The conversion of the selected channel in steps, saturated to the
    // range of its mode's result.
    float Conversion() const;
    void StepChannel();
    // Line 4016 and the D/A register after a D/A byte or a reference edit.
    void ShowOutput();
    // The D/A output: the reference span in 256 steps, times the D/A byte.
    float OutputVolts() const;
    std::string OutputText() const;
    float* FieldOf(unsigned int id);
    AgsiVtrHandle VtregOf(unsigned int id) const;

    NewestInstance<CDevicePCF8591> m_newest{g_pPCF8591, this};
};

// The byte a conversion sends: its integer part, low 8 bits (a differential
// -1 sends 0xFF); a conversion that is no number sends 0x00.
uint8_t ConversionByte(float conversion);

