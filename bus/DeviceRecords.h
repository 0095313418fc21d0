// Plain value records of a simulated device and the port lines it is wired to.
#pragma once

#include <cstdint>
#include <string>

class CDeviceDlg;

// The answer of one host symbol lookup.
struct AddressInfo {
    uint32_t Mask = 0;
    std::string Name;
    uint64_t val = 0;
    uint32_t type = 0;
    uint32_t Ok = 0;
};

// One wired line.
struct PinInfo {
    AddressInfo Address;
    uint32_t SFR = 0;
    uint32_t VTREG = 0;
    uint8_t value = 0;
    uint8_t MASK = 0;
    uint32_t length = 0;
    std::string SymbolName;
    std::string Symbol;
};

// A whole device: its four lines, bus address, chip name and chip type.
struct DeviceInfo {
    PinInfo SCL_Info;
    PinInfo SDA_Info;
    PinInfo ADD1_Info;
    PinInfo ADD2_Info;
    uint32_t DevAddr = 0;
    std::string DevName;
    std::string DevType;
};

// An element of the device list: the device and its window. The list's element
// owns the window; copies share the pointer.
struct DeviceEntry : DeviceInfo {
    CDeviceDlg* pDlg = nullptr;
};
