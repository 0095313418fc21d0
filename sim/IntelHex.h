// Intel HEX (SDCC .ihx) into 64 KiB of code memory. A file with any fault
// loads nothing: the records go into a scratch image that replaces the code
// memory only when the whole file was read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct HexLoad {
    bool ok = false;
    std::string error;        // "line N: ..." when not ok
    size_t bytesLoaded = 0;   // data bytes of the records
    // Records that overwrite bytes of earlier ones (the later bytes are
    // kept), by line: "line 9: overlaps line 4 at 0x0010-0x0013; ...".
    std::vector<std::string> warnings;
};

constexpr size_t kCodeSize = 0x10000;
constexpr uint8_t kErasedCode = 0xFF;  // code bytes that no record sets

// Parses the text; on success code becomes the image (kCodeSize bytes).
HexLoad loadIntelHex(std::string_view text, std::vector<uint8_t>& code);
// Reads the file and parses it; errors start with the path.
HexLoad loadIntelHexFile(const std::string& path, std::vector<uint8_t>& code);

}  // namespace sim
