#include "chips/DeviceTmp.h"

#include "bus/DeviceDlg.h"
#include "chips/InfoDlg.h"

CDeviceTmp::CDeviceTmp(CDeviceDlg* wnd) : m_pWnd(wnd), m_bViewBuilt(0) {}

void CDeviceTmp::ShowInfo()
{
    CInfoDlg dlg(2, 4, "PCF8583", nullptr);
    dlg.doModal();
}

std::string CDeviceTmp::OnEditValue(unsigned int, std::string)
{
    return "a";
}

void CDeviceTmp::OnCheckButton(unsigned int, int) {}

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

void CDeviceTmp::OnStop() {}

void CDeviceTmp::OnMouseOver(unsigned int id)
{
    m_tip.ShowFor(id);
}
