// Feeds arbitrary bytes to the set-up file reader as the lines of a file and
// checks that every device read is read back the same from its written block
// (when its texts hold no ';', which the reader drops once per reading).
//   fuzz_SetupFileFuzz -dict=tests/fuzz/SetupFileFuzz.dict CORPUS tests/fuzz/seeds/SetupFileFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/SetupFile.h"

namespace {

// Splits at '\n' and passes on an unterminated last line too. Since start must stay below the
// size, "a\nb\n" gives "a" and "b" with no empty third line, and empty text gives no line at all.
std::vector<DeviceInfo> ReadLines(const std::string& text)
{
    std::vector<DeviceInfo> devices;
    SetupFileReader reader([&](const DeviceInfo& d) { devices.push_back(d); });
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops a single '\r', so CRLF and LF input reach the reader alike; "a\r\r" still keeps
        // one.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        reader.ReadLine(std::move(line));
        start = end + 1;
    }
    reader.Finish();
    return devices;
}

// Compares member by member, so a field added to PinInfo goes unchecked in the round trip until it
// is listed here.
bool SamePin(const PinInfo& a, const PinInfo& b)
{
    return a.Address.Mask == b.Address.Mask && a.Address.Name == b.Address.Name && a.Address.val == b.Address.val &&
           a.Address.type == b.Address.type && a.Address.Ok == b.Address.Ok && a.SFR == b.SFR && a.VTREG == b.VTREG &&
           a.value == b.value && a.MASK == b.MASK && a.length == b.length && a.SymbolName == b.SymbolName &&
           a.Symbol == b.Symbol;
}

bool SameDevice(const DeviceInfo& a, const DeviceInfo& b)
{
    return a.DevName == b.DevName && a.DevType == b.DevType && a.DevAddr == b.DevAddr && SamePin(a.SCL_Info, b.SCL_Info) &&
           SamePin(a.SDA_Info, b.SDA_Info) && SamePin(a.ADD1_Info, b.ADD1_Info) && SamePin(a.ADD2_Info, b.ADD2_Info);
}

// Joining the texts cannot create a ';', so one search covers the device's own texts and those of
// its four pins.
bool HasSemicolon(const DeviceInfo& d)
{
    std::string texts = d.DevName + d.DevType;
    for (const PinInfo* p : {&d.SCL_Info, &d.SDA_Info, &d.ADD1_Info, &d.ADD2_Info})
        texts += p->Address.Name + p->SymbolName + p->Symbol;
    return texts.find(';') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const DeviceInfo& device : ReadLines(text)) {
        // Stands before the semicolon skip, so the 32-bit limit is checked on every device read.
        if (device.SCL_Info.Address.val > 0xffffffffull)
            std::abort();
        if (HasSemicolon(device))
            continue;
        const std::vector<DeviceInfo> again = ReadLines(SetupFileBlock(device));
        // The count is tested first, which keeps again[0] from being read on an empty result.
        if (again.size() != 1 || !SameDevice(again[0], device))
            std::abort();
    }
    return 0;
}
