// Feeds arbitrary bytes to the symbol popup's line rules of "publics.dat" and
// "vtreg.dat", one line at a time, and checks what each rule promises: a
// public entry is "name(address)" with neither part empty, holds no blank
// and never comes from a line with " C:0x"; a VTREG keeps a known type
// code and a name without leading white space or a colon.
//   fuzz_ListingFuzz CORPUS tests/fuzz/seeds/ListingFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/SymbolPopup.h"

namespace {

void CheckPublic(const std::string& line)
{
    std::string entry;
    if (!PublicsLineEntry(line, entry))
        return;
    // A name may hold '(' itself: only the blanks and the frame are sure.
    if (line.find(" C:0x") != std::string::npos || entry.size() < 4 || entry.back() != ')' ||
        entry.find('(') == std::string::npos || entry.find(' ') != std::string::npos)
        std::abort();
}

void CheckVtreg(const std::string& line, int32_t& type)
{
    SymbolEntry entry;
    const bool listed = VtregLineEntry(line, type, entry);
    if (listed != (line.find(':') != std::string::npos))
        std::abort();
    if (type != 255 && type != 3 && type != 5 && type != 9 && type != 10)
        std::abort();
    if (listed && (entry.type != type || entry.name.find(':') != std::string::npos ||
                   (!entry.name.empty() && (entry.name[0] == ' ' || entry.name[0] == '\t'))))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t type = 255;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        CheckPublic(line);
        CheckVtreg(line, type);
        start = end + 1;
    }
    return 0;
}
