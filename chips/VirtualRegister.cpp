/*
 * Wraps the host's virtual register calls; float access goes through the same 32-bit read and
 * write as integers.
 */
#include "chips/VirtualRegister.h"

#include <bit>

#include "bus/InfoTip.h"
#include "host/HostLink.h"

AgsiVtrHandle DefineWatchedVtreg(const std::string& name, uint32_t type, uint32_t value,
                                 AgsiCallback onWrite)
{
    const AgsiVtrHandle handle = g_hostFuncs.AgsiDefineVTR(name.c_str(), type, value);
    // Written before the watch is set, so this first write does not call onWrite.
    g_hostFuncs.AgsiWriteVTR(handle, value);
    g_hostFuncs.AgsiSetWatchOnVTR(handle, onWrite, 1);
    return handle;
}

uint32_t ReadVtreg(AgsiVtrHandle handle)
{
    // Stays 0 if the host stores nothing.
    uint32_t value = 0;
    g_hostFuncs.AgsiReadVTR(handle, &value);
    return value;
}

void WriteVtreg(AgsiVtrHandle handle, uint32_t value)
{
    g_hostFuncs.AgsiWriteVTR(handle, value);
}

float ReadFloatVtreg(AgsiVtrHandle handle)
{
    return std::bit_cast<float>(ReadVtreg(handle));
}

void WriteFloatVtreg(AgsiVtrHandle handle, float value)
{
    // Copies the bits without converting: 1.0 is written as 0x3F800000, not 1.
    WriteVtreg(handle, std::bit_cast<uint32_t>(value));
}

void AddVtregTip(CInfoTip& tip, unsigned int id, const std::string& name)
{
    tip.AddTip(id, {"VTREG:", name}, kTipBackColor, kTipTextColor);
}
