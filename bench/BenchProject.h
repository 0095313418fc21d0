// A project directory for the benchmarks that load the module: a set-up file
// (Bench.I2C) of devices on SCL P1.6 and SDA P1.7 with no extra lines, and a
// WinPos.ini that opens it with the device list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct BenchDevice {
    std::string name;   // as in the chip database
    std::string type;
    unsigned address;
};

inline std::string pinLines(uint8_t mask, const char* role, const char* symbol)
{
    std::ostringstream out;
    out << std::hex << "Address.Mask: 0x207\r\nAddress.Name: P1\r\nAddress.val: 0xf0000090\r\n"
        << "Address.type: 0x3\r\nAddress.Ok: 1\r\nSFR: 1\r\nVTREG: 0\r\nvalue: 0x" << unsigned(mask)
        << "\r\nMASK: 0x" << unsigned(mask) << "\r\nlength: 0\r\nSymbolName: " << role << "\r\nSymbol: " << symbol
        << "\r\n";
    return out.str();
}

inline const char* unwiredLines()
{
    return "Address.Mask: 0x0\r\nAddress.Name: \r\nAddress.val: 0x0\r\nAddress.type: 0xff\r\n"
           "Address.Ok: 0\r\nSFR: 0\r\nVTREG: 0\r\nvalue: 0x0\r\nMASK: 0x0\r\nlength: 0\r\n"
           "SymbolName: \r\nSymbol: \r\n";
}

inline std::string setupFile(const std::vector<BenchDevice>& devices)
{
    std::ostringstream out;
    for (const BenchDevice& d : devices) {
        out << "//************** new device ******************\r\n[SCL_Info]\r\nDevName: " << d.name
            << "\r\nDevType: " << d.type << "\r\nDevAddr: 0x" << std::hex << d.address << std::dec << "\r\n"
            << pinLines(0x40, "SCL", "P1.6") << "\r\n[SDA_Info]\r\n" << pinLines(0x80, "SDA", "P1.7")
            << "\r\n[ADD1_Info]\r\n" << unwiredLines() << "\r\n[ADD2_Info]\r\n" << unwiredLines();
    }
    return out.str();
}

inline bool writeProject(const std::filesystem::path& dir, const std::vector<BenchDevice>& devices)
{
    std::filesystem::create_directories(dir);
    std::ofstream setup(dir / "Bench.I2C", std::ios::binary | std::ios::trunc);
    setup << setupFile(devices);
    std::ofstream ini(dir / "WinPos.ini", std::ios::binary | std::ios::trunc);
    ini << "[Version]\r\nVersion=0.1\r\n\r\n[Window Info]\r\nIDC_LISTI2C=3c, 1a4, 28, 2a8\r\n\r\n"
        << "[Project Info]\r\nIDC_LISTI2C=Bench.I2C\r\n";
    return setup.good() && ini.good();
}

}  // namespace bench
