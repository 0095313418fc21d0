// The simulator host in the test's own process on an example's firmware,
// with the built module (Wendra.so from WENDRA_BIN_DIR) loaded and the
// serial output collected without its CRs.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "sim/Cpu8051.h"
#include "sim/Host.h"

namespace test {

class ExampleHost {
public:
    ExampleHost() { host.setOutput([this](const std::string& line) { messages += line; }); }
    ~ExampleHost()
    {
        if (host.cpu())
            host.cpu()->onSerialByte = nullptr;
    }
    ExampleHost(const ExampleHost&) = delete;
    ExampleHost& operator=(const ExampleHost&) = delete;

    // Loads the firmware and the module with project as the project
    // directory; false with the host's messages in `messages`.
    bool Start(const QString& firmware, const QString& project, uint32_t crystalHz)
    {
        host.setCrystalHz(crystalHz);
        if (!host.loadFirmware(firmware.toStdString()))
            return false;
        host.setProjectDir(project.toStdString());
        if (!host.loadModule((qEnvironmentVariable("WENDRA_BIN_DIR") + "/Wendra.so").toStdString()))
            return false;
        host.cpu()->onSerialByte = [this](uint8_t byte) {
            if (byte != '\r')
                serial += char(byte);
        };
        return true;
    }

    sim::Host host;
    std::string messages;
    std::string serial;
};

}  // namespace test
