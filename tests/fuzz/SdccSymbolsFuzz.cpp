// Feeds arbitrary bytes to the SDCC symbol reader: the part before the first
// NUL byte is the .cdb, the rest the .rst listing of every module. Checks that
// each symbol read has a name and a value in a memory space with an address
// that the space holds.
//   fuzz_SdccSymbolsFuzz -dict=tests/fuzz/SdccSymbolsFuzz.dict CORPUS tests/fuzz/seeds/SdccSymbolsFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "agsi/agsi.h"
#include "sim/SdccSymbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t split = all.find('\0');
    const std::string_view cdb = all.substr(0, split);
    const std::string listing(split == std::string_view::npos ? std::string_view() : all.substr(split + 1));
    const sim::SymbolLoad load = sim::parseSdccCdb(cdb, [&](std::string_view) { return listing; });
    if (!load.ok) {
        if ((!load.error.starts_with("line ") && load.error != sim::kNoRecords) || !load.symbols.empty())
            std::abort();
        return 0;
    }
    for (const sim::PublicSymbol& symbol : load.symbols) {
        const uint64_t space = symbol.value >> 24;
        const uint64_t address = symbol.value & 0xFFFFFF;
        if (symbol.name.empty() || address > 0xFFFF)
            std::abort();
        if ((space == AGSI_SPACE_DATA || space == AGSI_SPACE_IDATA) && address > 0x7FF)
            std::abort();   // a byte address, or a bit as byte address x 8 + bit
    }
    return 0;
}
