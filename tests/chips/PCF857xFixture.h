// A device window with an I/O expander on P1.6 (SCL) and P1.7 (SDA), its
// interrupt output on P3.2 unless told otherwise, driven by the test bus
// master through the real decoder and by synthetic clicks and typing.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bus/DeviceControls.h"
#include "support/ChipTest.h"
#include "support/ModuleHost.h"
#include "support/Picture.h"

namespace test {

// How the device's first extra line (the interrupt output) is wired.
enum class Add1 { Sfr, NotWired, NotSfr };

inline PinInfo InterruptLine(Add1 wiring)
{
    PinInfo pin;
    if (wiring == Add1::Sfr) {
        pin = ModuleHost::PortBit({3, 2}, "_INT");
    } else if (wiring == Add1::NotSfr) {
        pin.Address.Name = "flag";
        pin.Address.val = 0x20;
        pin.Address.Ok = 1;
        pin.SFR = 0;
        pin.MASK = 0x01;
        pin.SymbolName = "_INT";
        pin.Symbol = "flag";
    }
    return pin;
}

template <class Model>
class ExpanderTest : public ChipTest<Model> {
protected:
    // Adds a device of the chip at the bus address (write form).
    CDeviceDlg* AddExpander(const std::string& chip, uint8_t address, Add1 wiring = Add1::Sfr)
    {
        return this->Add(chip, address, InterruptLine(wiring));
    }

    // Adds the expander under test.
    void OpenExpander(const std::string& chip, uint8_t address, Add1 wiring)
    {
        this->Open(chip, address, InterruptLine(wiring));
    }

    // The interrupt output P3.2 as the pins show it.
    bool InterruptLineHigh() { return this->LineHigh({3, 2}); }
};

}  // namespace test
