// Weak stand-ins for the bus engine's device list window and bus timer
// callback, so that the module links before they exist. The bus engine's
// definitions replace them; this file goes once they are all there.
#include "bus/DeviceListDlg.h"
#include "host/HostLink.h"

__attribute__((weak)) void OnBusTimer() {}

__attribute__((weak)) CDeviceListDlg::CDeviceListDlg(HostMenuItem*, kit::Window*)
{
    g_pDeviceListDlg = this;
}
__attribute__((weak)) CDeviceListDlg::~CDeviceListDlg() {}
__attribute__((weak)) kit::Window* CDeviceListDlg::GetSafeHwnd() const
{
    return nullptr;
}
__attribute__((weak)) void CDeviceListDlg::ShowNormal() {}
__attribute__((weak)) void CDeviceListDlg::SendCloseMessage() {}
__attribute__((weak)) void CDeviceListDlg::UpdateDeviceWindows() {}
