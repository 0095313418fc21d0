/*
 * Data bytes have no effect here, and a command byte is marked done without setting m_bCmdAck,
 * which leaves it unacknowledged.
 */
#include "chips/DeviceTmp.h"

#include "bus/ChipWindow.h"

std::string CDeviceTmp::OnEditValue(unsigned int, std::string)
{
    return "a";
}

void CDeviceTmp::Reset()
{
    BeginReset();
}

void CDeviceTmp::OnReadByte() {}

void CDeviceTmp::OnWriteByte() {}

std::string CDeviceTmp::OnCommandByte()
{
    m_pWnd->m_bCmdDone = 1;
    return "a";
}

std::string CDeviceTmp::CreateView()
{
    FirstViewBuild();  // no controls of its own
    return "Temperature Sensor";
}
