/*
 * Resolves symbol names to host-encoded values and back, for SFRs, their bits and the firmware's
 * public symbols. Two lists are searched in turn: sfrs_, filled from fixed tables by the
 * constructor and extended by defineSfr, and publics_, replaced as a whole by setPublics. The
 * searches are linear and return copies, so a result stays valid when a list changes later. lookup
 * wraps findByName for a caller's query record, and publicListing turns publics_ into text.
 */
#include "sim/Symbol.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace sim {

namespace {

struct SfrDef { const char* name; uint8_t addr; };
struct BitDef { const char* name; uint8_t addr; uint8_t bit; };

constexpr SfrDef kSfrs[] = {
    {"P0", 0x80}, {"SP", 0x81}, {"DPL", 0x82}, {"DPH", 0x83}, {"PCON", 0x87},
    {"TCON", 0x88}, {"TMOD", 0x89}, {"TL0", 0x8A}, {"TL1", 0x8B}, {"TH0", 0x8C},
    {"TH1", 0x8D}, {"P1", 0x90}, {"SCON", 0x98}, {"SBUF", 0x99}, {"P2", 0xA0},
    {"IE", 0xA8}, {"P3", 0xB0}, {"IP", 0xB8}, {"PSW", 0xD0}, {"ACC", 0xE0}, {"B", 0xF0},
};

// Byte address and bit number are packed into one value by the constructor: TR0 becomes 0x88 × 8 +
// 4 = 0x444, below the space bits.
constexpr BitDef kBits[] = {
    {"IT0", 0x88, 0}, {"IE0", 0x88, 1}, {"IT1", 0x88, 2}, {"IE1", 0x88, 3},
    {"TR0", 0x88, 4}, {"TF0", 0x88, 5}, {"TR1", 0x88, 6}, {"TF1", 0x88, 7},
    {"RI", 0x98, 0}, {"TI", 0x98, 1}, {"RB8", 0x98, 2}, {"TB8", 0x98, 3},
    {"REN", 0x98, 4}, {"SM2", 0x98, 5}, {"SM1", 0x98, 6}, {"SM0", 0x98, 7},
    {"EX0", 0xA8, 0}, {"ET0", 0xA8, 1}, {"EX1", 0xA8, 2}, {"ET1", 0xA8, 3},
    {"ES", 0xA8, 4}, {"EA", 0xA8, 7},
    {"RXD", 0xB0, 0}, {"TXD", 0xB0, 1}, {"INT0", 0xB0, 2}, {"INT1", 0xB0, 3},
    {"T0", 0xB0, 4}, {"T1", 0xB0, 5}, {"WR", 0xB0, 6}, {"RD", 0xB0, 7},
    {"PX0", 0xB8, 0}, {"PT0", 0xB8, 1}, {"PX1", 0xB8, 2}, {"PT1", 0xB8, 3}, {"PS", 0xB8, 4},
    {"P", 0xD0, 0}, {"OV", 0xD0, 2}, {"RS0", 0xD0, 3}, {"RS1", 0xD0, 4},
    {"F0", 0xD0, 5}, {"AC", 0xD0, 6}, {"CY", 0xD0, 7},
};

// Indexed by the SYM_* codes 0 to 18, so the order must follow that enum; SYM_UNDEF (255) lies
// beyond the end and typeName handles it apart.
constexpr const char* kTypeNames[] = {
    "void", "bit", "char", "uchar", "int", "uint", "short", "ushort", "long", "ulong",
    "float", "double", "ptr", "union", "struct", "func", "string", "enum", "field",
};

bool equalNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because strncasecmp takes a single length, and a string_view
    // need not end in a null.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

uint32_t spaceOf(uint64_t value) { return uint32_t(value >> 24) & 0xFFu; }

std::string addressText(const PublicSymbol& sym) {
    const unsigned addr = unsigned(sym.value & 0xFFFFu);
    char text[40];
    // A value with bits above 31 does not fit the space and address encoding, so it is printed
    // whole before spaceOf would drop those bits.
    if (sym.value >> 32) {
        std::snprintf(text, sizeof text, "V:0x%016llX", (unsigned long long)sym.value);
        return text;
    }
    switch (spaceOf(sym.value)) {
    case AGSI_SPACE_CODE: std::snprintf(text, sizeof text, "C:0x%04X", addr); break;
    case AGSI_SPACE_XDATA: std::snprintf(text, sizeof text, "X:0x%04X", addr); break;
    case AGSI_SPACE_IDATA: std::snprintf(text, sizeof text, "I:0x%02X", addr); break;
    case AGSI_SPACE_UNNAMED: std::snprintf(text, sizeof text, "U:0x%04X", addr); break;
    case AGSI_SPACE_DATA:
        // The bit address is split again into byte and bit: 0x483 gives 0x90 and 3, printed as
        // B:0x90.3.
        if (sym.type == SYM_BIT)
            std::snprintf(text, sizeof text, "B:0x%02X.%u", (addr >> 3) & 0x1FFFu, addr & 7u);
        else
            std::snprintf(text, sizeof text, "D:0x%02X", addr);
        break;
    default:
        std::snprintf(text, sizeof text, "0x%08llX", (unsigned long long)sym.value);
        break;
    }
    return text;
}

}  // namespace

SymbolTable::SymbolTable() {
    for (const SfrDef& s : kSfrs) sfrs_.push_back({s.name, sfrValue(s.addr), SYM_UCHAR});
    for (const BitDef& b : kBits) sfrs_.push_back({b.name, sfrBitValue(b.addr, b.bit), SYM_BIT});
}

std::string_view SymbolTable::typeName(uint32_t type) {
    if (type < std::size(kTypeNames)) return kTypeNames[type];
    return type == SYM_UNDEF ? "undef" : "";
}

void SymbolTable::setPublics(std::vector<PublicSymbol> publics) { publics_ = std::move(publics); }

bool SymbolTable::defineSfr(std::string_view name, uint8_t addr, uint32_t type, uint32_t bit) {
    // The name must leave room for a terminator, because lookup copies both into the query.
    if (name.empty() || addr < 0x80 || name.size() >= SYMBOL_NAME_SIZE) return false;
    PublicSymbol sym{std::string(name), 0, type};
    // Any bit number above 7 means the whole byte; a bit becomes SYM_BIT whatever type was passed.
    if (bit <= 7) {
        sym.value = sfrBitValue(addr, bit);
        sym.type = SYM_BIT;
    } else {
        sym.value = sfrValue(addr);
    }
    // A name that differs only in case replaces the entry, built-in ones included, so a caseless
    // search of sfrs_ has at most one match.
    for (PublicSymbol& existing : sfrs_)
        if (equalNoCase(existing.name, name)) { existing = sym; return true; }
    sfrs_.push_back(std::move(sym));
    return true;
}

std::optional<PublicSymbol> SymbolTable::findByName(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    // Exact spellings first: a firmware variable "b" is not the SFR B.
    for (const PublicSymbol& s : sfrs_)
        if (s.name == name) return s;
    for (const PublicSymbol& s : publics_)
        if (s.name == name) return s;
    for (const PublicSymbol& s : sfrs_)
        if (equalNoCase(s.name, name)) return s;
    return std::nullopt;
}

std::optional<PublicSymbol> SymbolTable::findByValue(uint64_t value) const {
    // Public symbols come first, so an address that the firmware declares is answered with the
    // firmware's name. Within sfrs_, byte values end at 0xFF and bit values start at 0x400, so the
    // two cannot be confused.
    for (const PublicSymbol& s : publics_)
        if (s.value == value) return s;
    for (const PublicSymbol& s : sfrs_)
        if (s.value == value) return s;
    return std::nullopt;
}

std::optional<uint8_t> SymbolTable::findSfr(std::string_view name) const {
    for (const PublicSymbol& s : sfrs_)
        if (s.type != SYM_BIT && equalNoCase(s.name, name)) return uint8_t(s.value & 0xFFu);
    return std::nullopt;
}

void SymbolTable::lookup(SymbolQuery& query) const {
    // strnlen bounds the read when the name has no terminator; a name that fills all
    // SYMBOL_NAME_SIZE chars then counts as not found.
    const std::string_view name(query.name, strnlen(query.name, SYMBOL_NAME_SIZE));
    auto sym = name.size() < SYMBOL_NAME_SIZE ? findByName(name) : std::nullopt;
    if (!sym) {
        query.found = 0;
        query.value = 0;
        query.type = SYM_UNDEF;
        return;
    }
    // A match has the same length as the queried name, so the copy with its terminator fits; only
    // the case can change, as when "p1" becomes "P1".
    std::memcpy(query.name, sym->name.c_str(), sym->name.size() + 1);
    query.value = sym->value;
    query.type = sym->type;
    query.found = 1;
}

std::vector<std::string> SymbolTable::publicListing() const {
    std::vector<std::string> lines;
    lines.reserve(publics_.size());
    for (const PublicSymbol& s : publics_) {
        std::string_view type = typeName(s.type);
        lines.push_back("  " + addressText(s) + " " + s.name + " " +
                        std::string(type.empty() ? "?" : type));
    }
    return lines;
}

}  // namespace sim
