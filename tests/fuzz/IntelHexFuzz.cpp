// Feeds arbitrary bytes to the Intel HEX loader: a failed load names a line
// and leaves the code memory as it was; a good one gives a whole image.
//   fuzz_IntelHexFuzz -dict=tests/fuzz/IntelHexFuzz.dict CORPUS tests/fuzz/seeds/IntelHexFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "sim/IntelHex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> code(sim::kCodeSize, 0x5A);
    const sim::HexLoad load = sim::loadIntelHex(text, code);
    if (code.size() != sim::kCodeSize)
        std::abort();
    if (!load.ok) {
        if (!load.error.starts_with("line ") || load.bytesLoaded != 0)
            std::abort();
        for (uint8_t byte : code)
            if (byte != 0x5A)
                std::abort();
        return 0;
    }
    if (load.bytesLoaded > size)
        std::abort();
    return 0;
}
