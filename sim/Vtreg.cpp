/*
 * Converts typed register values to and from text and keeps the table of named registers. A value
 * travels as a uint32_t whatever its type, a float as its bit pattern. define enters a register
 * under its handle, its exact name and its lower-case name; find uses the two name indexes, and
 * store changes a value and reports it to the register's write hook.
 */
#include "sim/Vtreg.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdio>

namespace sim {

bool isVtregType(uint32_t type) {
    return type == AGSI_VTR_BYTE || type == AGSI_VTR_WORD || type == AGSI_VTR_LONG ||
           type == AGSI_VTR_FLOAT;
}

std::string_view vtregTypeWord(uint32_t type) {
    switch (type) {
    case AGSI_VTR_BYTE: return "uchar";
    case AGSI_VTR_WORD: return "uint";
    case AGSI_VTR_FLOAT: return "float";
    default: return "ulong";
    }
}

uint32_t floatBits(float value) { return std::bit_cast<uint32_t>(value); }
float bitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

std::string formatVtregValue(uint32_t type, uint32_t value) {
    char text[32];
    switch (type) {
    case AGSI_VTR_BYTE: std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu); break;
    case AGSI_VTR_WORD: std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu); break;
    // %g keeps six significant digits, so parsing the text again may give a slightly different
    // float.
    case AGSI_VTR_FLOAT: std::snprintf(text, sizeof text, "%g", double(bitsToFloat(value))); break;
    default: std::snprintf(text, sizeof text, "0x%08X", value); break;
    }
    return text;
}

namespace {

std::optional<uint64_t> parseUnsigned(std::string_view text) {
    int base = 10;
    // from_chars knows no 0x prefix, so it is stripped here. A bare "0x" stays decimal and fails
    // at the x, and "010" is ten, not octal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Overflow of 64 bits and trailing characters both fail, so "12 " is rejected.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

uint64_t typeMax(uint32_t type) {
    switch (type) {
    case AGSI_VTR_BYTE: return 0xFFu;
    case AGSI_VTR_WORD: return 0xFFFFu;
    default: return 0xFFFFFFFFu;
    }
}

}  // namespace

std::optional<uint32_t> parseVtregValue(uint32_t type, std::string_view text) {
    if (type == AGSI_VTR_FLOAT) {
        // Hex text gives the number, not the bit pattern: "0x10" becomes 16.0, stored as
        // 0x41800000.
        if (text.starts_with("0x") || text.starts_with("0X")) {
            auto integer = parseUnsigned(text);
            if (!integer) return std::nullopt;
            return floatBits(float(*integer));
        }
        float value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
            !std::isfinite(value))
            return std::nullopt;
        return floatBits(value);
    }
    auto value = parseUnsigned(text);
    // Values too large for the type are refused rather than cut: "256" fails for a byte.
    if (!value || *value > typeMax(type)) return std::nullopt;
    return uint32_t(*value);
}

namespace {

std::string folded(std::string_view name) {
    std::string text(name);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

AgsiVtrHandle VtregTable::define(std::string_view name, uint32_t type, uint32_t value) {
    if (name.empty() || !isVtregType(type)) return 0;
    // Defining a known name again returns its handle and leaves the register's type and value as
    // they were.
    if (const auto known = byName_.find(name); known != byName_.end()) return known->second;
    Vtreg reg;
    reg.name = std::string(name);
    reg.type = type;
    reg.value = fitToType(type, value);
    regs_.push_back(std::move(reg));
    // byHandle_ points into regs_, so regs_ must not move its elements when it grows.
    byHandle_.push_back(&regs_.back());
    const AgsiVtrHandle handle = regs_.size();
    byName_.emplace(name, handle);
    Named& entry = byFoldedName_[folded(name)];
    // Only the first handle is kept, and count tells find whether the folded name is unique: after
    // "Temp" and "TEMP", "temp" finds nothing while both exact spellings still work.
    if (entry.count++ == 0) entry.handle = handle;
    return handle;
}

AgsiVtrHandle VtregTable::find(std::string_view name) const {
    if (const auto exact = byName_.find(name); exact != byName_.end()) return exact->second;
    const auto other = byFoldedName_.find(folded(name));
    return other != byFoldedName_.end() && other->second.count == 1 ? other->second.handle : 0;
}

void VtregTable::store(Vtreg& reg, uint32_t value) {
    reg.value = fitToType(reg.type, value);
    // The hook runs after the value is set and gets the fitted value, not the caller's.
    if (reg.write) reg.write(reg.value);
}

}  // namespace sim
