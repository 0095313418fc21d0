// Chip parameters from the chip database, and times in milliseconds as host
// states.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CChipWindow;

// The device's chip-database value of key read as "%d" reads it ("MemSize",
// "ConvTime"); empty when the key is missing or has no leading number.
std::optional<int> IntChipParam(CChipWindow& wnd, const std::string& key);

// Host states per millisecond: HostClockRate × 0.001 in single precision.
float StatesPerMs();

// trunc(ms × StatesPerMs()), the product in single precision; 0 for a time
// not above 0, and the largest count for one beyond it. A model whose chip
// rounds otherwise uses StatesPerMs itself.
uint32_t StatesForMs(int ms);
