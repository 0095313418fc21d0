// The 8-bit quasi-bidirectional I/O expander (PCF8574 and PCF8574A). The
// master writes the port latch and reads the pins; a pin reads 1 only where
// its latch bit is 1 and the user does not hold it low (pin boxes, pin edit,
// the register "PCF8574_IO_<id>"). The active-low interrupt output, when the
// device's first extra line is wired, goes low while the pins differ from
// what the master last wrote.
//
// Host callbacks carry no context: the watch of the pin register serves the
// most recently created instance only (g_pPCF8574).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bus/DeviceRecords.h"
#include "bus/InfoTip.h"
#include "chips/I2cDevice.h"

class CDevicePCF8574 : public CI2cDevice {
public:
    explicit CDevicePCF8574(CDeviceDlg* wnd);
    ~CDevicePCF8574() override;

    void ShowInfo() override;
    std::string OnEditValue(unsigned int id, std::string text) override;
    void OnCheckButton(unsigned int id, int state) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;
    void OnStop() override;
    void OnMouseOver(unsigned int id) override;

    // Defines, writes and watches the pin register.
    void DefineVtregs();
    // The host wrote the pin register (through PCF8574IoWatchProc).
    void OnVtregChanged();
    // The pin value as the pin boxes show it.
    uint8_t ReadPins();

    int m_bWriting = 0;
    uint64_t m_nStamp = 0;
    uint8_t m_byReference = 0xFF;
    uint8_t m_byLatch = 0xFF;
    CInfoTip m_tip;
    AgsiVtrHandle m_hIoVtreg = 0;
    CDeviceDlg* m_pWnd = nullptr;
    int m_bViewBuilt = 0;

private:
    void JudgeInterrupt(unsigned pins);
};

extern CDevicePCF8574* g_pPCF8574;
void PCF8574IoWatchProc();

// --- shared by the expanders ---

// A pin text read as a hexadecimal number: blanks around it, an optional
// "0x" or "0X", then hexadecimal digits only, with a value up to max.
// Anything else (an empty text, a cleared digit "0x_F", a value too wide)
// gives nothing, and the expanders then leave their pins as they are.
std::optional<unsigned> ReadHexValue(const std::string& text, unsigned max);

// The controls of one port: the latch row (label "A:", latch edit, latch
// boxes, all disabled), the bit numbers above it, the pin row (label
// "Pins:", pin edit, pin boxes) and the group box around them.
namespace expander {

struct PortBlock {
    unsigned int latchLabelId;  // "A:"
    unsigned int labelId;       // "7", "Bits", "0", "Pins:"
    unsigned int latchEditId;
    unsigned int pinEditId;
    unsigned int firstLatchBoxId;  // bit 7 of the port; bit 0 is first + 7
    unsigned int firstPinBoxId;
    unsigned int groupId;
    const char* groupText;
    int latchTop;  // the latch row; the bit numbers lie above it, the pins below
    int groupTop;
    int groupBottom;
};

void BuildPortBlock(CDeviceDlg& wnd, const PortBlock& block);

// The interrupt output on the device's first extra line, when it is wired:
// inactive ("Interrupt: 1", the line released at most once in a host state)
// or active ("Interrupt: 0", the line pulled low every time). `stamp` is the
// model's state count of its last line write.
void JudgeInterrupt(CDeviceDlg& wnd, unsigned int labelId, bool inactive, uint64_t& stamp);

// The pin register.
uint32_t ReadRegister(AgsiVtrHandle handle);
void WriteRegister(AgsiVtrHandle handle, uint32_t value);

// The tip of a pin box: "VTREG:", then "<register>^<bit>".
std::vector<std::string> PinTip(const std::string& registerName, const std::string& bit);
// The tip of the interrupt label: "Symbol:<symbol>", then "SFR:0x<address> "
// and "Bit:<n>" for a one-bit mask.
std::vector<std::string> InterruptTip(const PinInfo& line);

}  // namespace expander
