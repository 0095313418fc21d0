/*
 * Turns a wired line's SFR address and mask into a level, a write or a tip, all from the PinInfo
 * passed in; no state is kept here.
 */
#include "chips/ExtraLine.h"

#include "base/Format.h"
#include "bus/DeviceDlg.h"
#include "bus/InfoTip.h"
#include "host/HostLink.h"

std::string LineLevelText(const std::string& name, bool high)
{
    return name + (high ? ": 1" : ": 0");
}

bool IsWired(const PinInfo& line)
{
    return !line.SymbolName.empty();
}

bool ReadExtraLine(const PinInfo& line)
{
    uint32_t value = 0;
    uint32_t previous = 0;
    g_hostFuncs.AgsiReadSFR(static_cast<uint32_t>(line.Address.val), &value, &previous, line.MASK);
    return value != 0;
}

void DriveExtraLine(const PinInfo& line, bool high)
{
    // High passes the mask itself, not 1: for mask 0x04 the value is 0x04.
    WritePinSfr(line, high ? line.MASK : 0);
}

std::vector<std::string> ExtraLineTip(const PinInfo& line)
{
    std::string second = Format("SFR:0x%02x ", unsigned(line.Address.val & 0xFF));
    // At most one bit can match: 0x04 adds "Bit:2", 0x06 adds nothing.
    for (int bit = 0; bit < 8; ++bit)
        if (line.MASK == (1u << bit))
            second += Format("Bit:%d", bit);
    return {"Symbol:" + line.Symbol, second};
}

void AddExtraLineTip(CInfoTip& tip, unsigned int id, const PinInfo& line)
{
    if (line.SFR == 1)
        tip.AddTip(id, ExtraLineTip(line), kTipBackColor, kTipTextColor);
}
