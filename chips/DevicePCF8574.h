// The 8-bit quasi-bidirectional I/O expander (PCF8574 and PCF8574A). The
// master writes the port latch and reads the pins; a pin reads 1 only where
// its latch bit is 1 and the user does not hold it low (pin boxes, pin edit,
// the register "PCF8574_IO_<id>"). The active-low interrupt output, when the
// device's first extra line is wired, goes low while the pins differ from
// what the master last wrote.
//
// The watch of the pin register serves the newest instance (NewestInstance.h).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>

#include "chips/ChipModel.h"
#include "chips/NewestInstance.h"

class CDevicePCF8574;
extern CDevicePCF8574* g_pPCF8574;

// The controls of its device window.
namespace pcf8574 {
constexpr unsigned int kLatchEdit = 4000;
constexpr unsigned int kPinEdit = 4001;
constexpr unsigned int kLatchLabel = 4002;  // "A:"
constexpr unsigned int kPortLabels = 4003;  // "7", "Bits", "0", "Pins:"
constexpr unsigned int kPortGroup = 4020;
constexpr unsigned int kInterruptLabel = 4021;
constexpr unsigned int LatchBox(int bit) { return 4011 - bit; }
constexpr unsigned int PinBox(int bit) { return 4019 - bit; }
}  // namespace pcf8574

class CDevicePCF8574 : public CChipModel {
public:
    explicit CDevicePCF8574(CChipWindow* wnd);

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
    // The pin value as the pin boxes show it.
    uint8_t ReadPins();

    int m_bWriting = 0;
    uint64_t m_nStamp = 0;
    uint8_t m_byReference = 0xFF;
    uint8_t m_byLatch = 0xFF;
    AgsiVtrHandle m_hIoVtreg = 0;

private:
    void JudgeInterrupt(unsigned pins);

    NewestInstance<CDevicePCF8574> m_newest{g_pPCF8574, this};
};

