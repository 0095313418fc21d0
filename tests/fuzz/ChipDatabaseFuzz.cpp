// Feeds arbitrary bytes to the chip database reader as the lines of a file and
// checks that every stored pair keeps its key twice.
//   fuzz_ChipDatabaseFuzz -dict=tests/fuzz/ChipDatabaseFuzz.dict CORPUS tests/fuzz/seeds/ChipDatabaseFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bus/ChipDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ChipDatabase chips;
    ChipProperties scratch;
    ChipDatabaseReader reader(chips, scratch);
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        reader.ReadLine(text.substr(start, end - start));
        start = end + 1;
    }
    reader.Finish();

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
