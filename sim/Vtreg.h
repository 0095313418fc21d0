// Virtual registers: named host values with a type, read and written by the
// module, the user and the host itself.
#pragma once

#include "agsi/agsi.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Vtreg {
    std::string name;
    uint32_t type = AGSI_VTR_BYTE;   // AGSI_VTR_BYTE, _WORD, _LONG or _FLOAT
    uint32_t value = 0;              // float registers hold the float's bits
    // Host-owned registers (the port pins) read and write through these.
    std::function<uint32_t()> read;
    std::function<void(uint32_t)> write;
};

bool isVtregType(uint32_t type);
// The value as the register of this type holds it (bytes and words are cut).
constexpr uint32_t fitToType(uint32_t type, uint32_t value) {
    switch (type) {
    case AGSI_VTR_BYTE: return value & 0xFFu;
    case AGSI_VTR_WORD: return value & 0xFFFFu;
    default: return value;
    }
}
// "uchar", "uint", "ulong" or "float".
std::string_view vtregTypeWord(uint32_t type);
// The value as "0x12", "0x1234", "0x12345678" or "%g" of the float.
std::string formatVtregValue(uint32_t type, uint32_t value);
// Parses a user's value for a register of this type: decimal or 0x-hex for
// integers (must fit the width), a finite number for floats. Empty when bad.
std::optional<uint32_t> parseVtregValue(uint32_t type, std::string_view text);

uint32_t floatBits(float value);
float bitsToFloat(uint32_t bits);

// Registers by name; a handle is the register's index + 1 and stays valid.
class VtregTable {
public:
    VtregTable() = default;
    VtregTable(const VtregTable&) = delete;   // byHandle_ points into regs_
    VtregTable& operator=(const VtregTable&) = delete;

    // The handle of the register of that name; a new register when the name is
    // new. A second definition gives the same register, unchanged. 0 when the
    // name is empty or the type unknown.
    AgsiVtrHandle define(std::string_view name, uint32_t type, uint32_t value);
    // Null for 0 and unknown handles (0 - 1 wraps past the end).
    Vtreg* get(AgsiVtrHandle handle) { return handle - 1 < byHandle_.size() ? byHandle_[handle - 1] : nullptr; }
    const Vtreg* get(AgsiVtrHandle handle) const {
        return handle - 1 < byHandle_.size() ? byHandle_[handle - 1] : nullptr;
    }
    // Exact name first, then the only case-insensitive match.
    AgsiVtrHandle find(std::string_view name) const;
    uint32_t value(const Vtreg& reg) const { return reg.read ? fitToType(reg.type, reg.read()) : reg.value; }
    // Stores the value as the register's type holds it; true when stored.
    void store(Vtreg& reg, uint32_t value);
    size_t size() const { return regs_.size(); }
    const std::deque<Vtreg>& all() const { return regs_; }

private:
    // A name's entry in a lookup: the first register of that name and how
    // many registers carry it.
    struct Named {
        AgsiVtrHandle handle = 0;
        int count = 0;
    };

    std::deque<Vtreg> regs_;           // never moves a register, so pointers stay valid
    std::vector<Vtreg*> byHandle_;     // regs_ by index: get() without the deque's arithmetic
    // Lookups that cost the same however many registers the chips defined.
    std::map<std::string, AgsiVtrHandle, std::less<>> byName_;
    std::map<std::string, Named, std::less<>> byFoldedName_;   // names in lower case
};

}  // namespace sim
