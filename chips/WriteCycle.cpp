#include "chips/WriteCycle.h"

#include <optional>

#include "bus/ChipWindow.h"
#include "chips/ChipParams.h"
#include "host/HostLink.h"

namespace {

// The host states of the chip's "WriteTime": at least one, and never the
// count that stops a timer. Nothing without a time of 1 ms or more.
std::optional<uint32_t> WriteTimeStates(CChipWindow& wnd)
{
    const std::optional<int> ms = IntChipParam(wnd, "WriteTime");
    if (!ms || *ms < 1)
        return std::nullopt;
    const uint32_t states = StatesForMs(*ms);
    if (states == 0)
        return 1;
    if (states == AGSI_TIMER_STOP)
        return AGSI_TIMER_STOP - 1;
    return states;
}

}  // namespace

void OfferWriteCycle(CChipWindow& wnd)
{
    if (WriteTimeStates(wnd))
        wnd.OfferRealWriteTime("Real write time");
}

bool BeginWriteCycle(CChipWindow& wnd, AgsiTimerHandle timer)
{
    if (wnd.m_bRealWriteTime == 0 || wnd.m_bBusy != 0 || timer == 0)
        return false;
    const std::optional<uint32_t> states = WriteTimeStates(wnd);
    if (!states)
        return false;
    wnd.m_bBusy = 1;
    g_hostFuncs.AgsiSetTimer(timer, *states);
    return true;
}

bool EndWriteCycle(CChipWindow& wnd, AgsiTimerHandle timer)
{
    const bool running = wnd.m_bBusy == 1;
    if (timer != 0)
        g_hostFuncs.AgsiSetTimer(timer, AGSI_TIMER_STOP);
    wnd.m_bBusy = 0;
    return running;
}
