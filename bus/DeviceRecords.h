// Plain value records of a simulated device and the port lines it is wired to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CDeviceDlg;

// The most devices the device list holds: each of the 128 seven-bit
// addresses on each of the 16 buses that the 8051's 32 port pins make when
// every bus has its own pair. A device window costs a few hundred kilobytes,
// so the bound also keeps a runaway set-up file from taking the memory.
constexpr size_t kMaxDevices = 16 * 128;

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
