// The host's symbol table: the 8051 SFRs and their bits, SFRs and bits that a
// module defines, and the firmware's public symbols.
#pragma once

#include "agsi/agsi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Host type codes of symbols.
enum : uint32_t {
    SYM_VOID = 0, SYM_BIT = 1, SYM_CHAR = 2, SYM_UCHAR = 3, SYM_INT = 4, SYM_UINT = 5,
    SYM_SHORT = 6, SYM_USHORT = 7, SYM_LONG = 8, SYM_ULONG = 9, SYM_FLOAT = 10,
    SYM_DOUBLE = 11, SYM_PTR = 12, SYM_UNION = 13, SYM_STRUCT = 14, SYM_FUNC = 15,
    SYM_STRING = 16, SYM_ENUM = 17, SYM_FIELD = 18, SYM_UNDEF = 255,
};

// One symbol. The value is in host encoding: memory space in bits 24-31
// (AGSI_SPACE_*), address in bits 0-15; a bit symbol (SYM_BIT) holds its byte
// address × 8 + bit number. Code symbols have space AGSI_SPACE_CODE.
struct PublicSymbol {
    std::string name;
    uint64_t value = 0;
    uint32_t type = SYM_UNDEF;
};

constexpr uint64_t sfrValue(uint8_t addr) { return uint64_t(AGSI_SPACE_DATA) << 24 | addr; }
constexpr uint64_t sfrBitValue(uint8_t addr, unsigned bit) {
    return uint64_t(AGSI_SPACE_DATA) << 24 | (unsigned(addr) << 3 | (bit & 7u));
}

class SymbolTable {
public:
    SymbolTable();  // the 8051 SFRs and SFR bits

    // Replaces the firmware's public symbols (the firmware loader's job).
    void setPublics(std::vector<PublicSymbol> publics);
    const std::vector<PublicSymbol>& publics() const { return publics_; }
    // Adds an SFR (bit 0xFF... or a bit 0-7 of it) under a module's name.
    bool defineSfr(std::string_view name, uint8_t addr, uint32_t type, uint32_t bit);

    // Public symbols match exactly; SFRs and their bits match exactly first
    // and, when no symbol has the very name, case-insensitively, answering
    // with their own spelling.
    std::optional<PublicSymbol> findByName(std::string_view name) const;
    std::optional<PublicSymbol> findByValue(uint64_t value) const;
    // The SFR byte of that name (not a bit).
    std::optional<uint8_t> findSfr(std::string_view name) const;
    // Fills the query as the module's lookup expects: found 1 with value and
    // type, or found 0, value 0, type 255. The mask is left as it came.
    void lookup(SymbolQuery& query) const;

    // "dir public": one line per public symbol, "  <space>:0x<addr> <name> <type>";
    // code symbols as " C:0x....".
    std::vector<std::string> publicListing() const;

    static std::string_view typeName(uint32_t type);

private:
    std::vector<PublicSymbol> sfrs_;     // SFRs and SFR bits
    std::vector<PublicSymbol> publics_;
};

}  // namespace sim
