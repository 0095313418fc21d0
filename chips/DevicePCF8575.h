// The 16-bit I/O expander PCF8575: Port 0 (bits 15..8, the first byte the
// master writes) and Port 1 (bits 7..0, the second). Reads return Port 1.
// The pin register "PCF8575_IO_<id>" holds all 16 pins.
//
// The watch of the pin register serves the newest instance (NewestInstance.h).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>

#include "chips/ChipModel.h"
#include "chips/NewestInstance.h"

class CDevicePCF8575;
extern CDevicePCF8575* g_pPCF8575;

// The controls of its device window. Port 0 is bits 15..8, Port 1 bits 7..0.
namespace pcf8575 {
constexpr unsigned int kLatchEditHigh = 4000;
constexpr unsigned int kPinEditHigh = 4001;
constexpr unsigned int kLatchEditLow = 4002;
constexpr unsigned int kPinEditLow = 4003;
constexpr unsigned int kPortLabels = 4004;  // "A:", "7", "Bits", "0", "Pins:" of both ports
constexpr unsigned int kPortGroups = 4037;
constexpr unsigned int kInterruptLabel = 4038;
constexpr unsigned int LatchBox(int bit) { return bit >= 8 ? 4020 - bit : 4028 - bit; }
constexpr unsigned int PinBox(int bit) { return bit >= 8 ? 4028 - bit : 4036 - bit; }
}  // namespace pcf8575

class CDevicePCF8575 : public CChipModel {
public:
    explicit CDevicePCF8575(CChipWindow* wnd);

    std::string OnEditValue(unsigned int id, std::string text) override;
    void OnCheckButton(unsigned int id, int state) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;

    // Defines, writes and watches the pin register.
    void DefineVtregs();
    // The host wrote the pin register (through its watch).
    void OnVtregChanged();
    // The 16 pins as the pin boxes show them.
    unsigned ReadPins();

    int m_bWriting = 0;
    uint64_t m_nStamp = 0;
    int m_bMsbNext = 1;
    int m_nReference = 0xFFFF;
    int m_nLatch = 0xFFFF;
    AgsiVtrHandle m_hIoVtreg = 0;

private:
    void JudgeInterrupt(unsigned pins);
    void ShowPins(unsigned pins);

    // Set while the model rewrites both pin edits with a value it has just
    // settled: their change notifications are its own echo, not new input.
    bool m_bShowingPins = false;

    NewestInstance<CDevicePCF8575> m_newest{g_pPCF8575, this};
};

