// The firmware's public symbols from SDCC's debug output (.cdb, written by
// sdcc --debug): global variables of every space, __sfr/__sbit declarations
// and functions, with host values and type codes. sdld leaves the addresses of
// bit variables out of the .cdb; they come from the modules' relocated
// listings (<module>.rst beside the .cdb).
#pragma once

#include "sim/Symbol.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct SymbolLoad {
    bool ok = false;
    std::string error;                  // "line N: ..." or kNoRecords when not ok
    std::vector<PublicSymbol> symbols;  // in the order of the file
    std::vector<std::string> warnings;  // symbols left out, e.g. a bit without address
};

// Gives the text of a module's .rst listing, or empty when there is none.
using ListingReader = std::function<std::string(std::string_view module)>;

// The error of a text that holds no record SDCC writes (garbage, or empty).
extern const char* const kNoRecords;

SymbolLoad parseSdccCdb(std::string_view text, const ListingReader& listing = {});
// firmware: the .ihx (or .cdb) path; reads the .cdb with the same stem.
SymbolLoad loadSdccSymbols(const std::string& firmware);

}  // namespace sim
