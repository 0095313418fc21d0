/*
 * Reads integer chip parameters and converts milliseconds to host states: at a clock rate of
 * 12,000,000, 40 ms become 480,000 states.
 */
#include "chips/ChipParams.h"

#include "base/NumberText.h"
#include "bus/ChipWindow.h"
#include "host/HostLink.h"

std::optional<int> IntChipParam(CChipWindow& wnd, const std::string& key)
{
    std::string kv[2] = {key, {}};
    if (wnd.GetChipParam(kv) == 0)
        return std::nullopt;
    return LeadingNumber(kv[1]);
}

float StatesPerMs()
{
    return static_cast<float>(HostClockRate() * 0.001);
}

uint32_t StatesForMs(int ms)
{
    const float states = StatesPerMs() * static_cast<float>(ms);
    // The negated test also sends a NaN product to 0, which states <= 0 would let through.
    if (!(states > 0))
        return 0;
    // A time longer than the host's timers count is their longest.
    if (states >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(states);
}
