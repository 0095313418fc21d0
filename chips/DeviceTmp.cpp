#include "chips/DeviceTmp.h"

#include "bus/DeviceDlg.h"

std::string CDeviceTmp::OnEditValue(unsigned int, std::string)
{
    return "a";
}

void CDeviceTmp::Reset()
{
    m_pWnd->m_bCmdAck = 0;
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
    m_bViewBuilt = 1;
    return "Temperature Sensor";
}
