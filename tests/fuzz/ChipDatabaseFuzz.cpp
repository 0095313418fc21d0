// Feeds arbitrary bytes as the chip database file to its reader, which reads
// it through the shared line reader, and checks that every stored pair keeps
// its key twice.
//   fuzz_ChipDatabaseFuzz -dict=tests/fuzz/ChipDatabaseFuzz.dict CORPUS tests/fuzz/seeds/ChipDatabaseFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "bus/ChipDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartOffscreenApplication();
    const std::string path = fuzz::WriteScratchFile("I2CChip.cdb", data, size);
    ChipDatabase chips;
    ChipProperties scratch;
    if (ReadChipDatabase(path, chips, scratch) != 1)
        std::abort();

    if (chips.Empty() || !scratch.Empty())
        std::abort();
    for (const auto& [name, properties] : chips) {
        if (chips.Find(name) != &properties)
            std::abort();
        for (const auto& [key, property] : properties)
            if (property.Key != key || key.find(' ') != std::string::npos)
                std::abort();
    }
    return 0;
}
