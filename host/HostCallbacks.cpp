// The three callbacks behind the host's menu item: the item toggles the device
// list window.
#include "bus/DeviceListDlg.h"
#include "host/HostLink.h"

void OnHostMenu(HostMenuItem* item)
{
    HostWindowRecord* record = item->window;
    // A stored handle means the list is open, so choosing the item again closes it.
    if (record->window) {
        OnHostClose(record);
        return;
    }
    // A list object can exist while the record holds no window; it is deleted first so that it
    // does not leak.
    if (g_pDeviceListDlg) {
        delete g_pDeviceListDlg;
        g_pDeviceListDlg = nullptr;
    }
    g_pDeviceListDlg = new CDeviceListDlg(item, nullptr);
    g_pDeviceListDlg->ShowNormal();
    record->window = g_pDeviceListDlg->GetSafeHwnd();
}

HostWindowRecord* OnHostClose(HostWindowRecord* record)
{
    if (g_pDeviceListDlg) {
        if (g_pDeviceListDlg->GetSafeHwnd())
            g_pDeviceListDlg->SendCloseMessage();
        // Tested again because handling the close message may already have deleted the dialog and
        // cleared the pointer.
        if (g_pDeviceListDlg)
            delete g_pDeviceListDlg;
    }
    g_pDeviceListDlg = nullptr;
    record->word0 = 0;
    record->window = nullptr;
    return record;
}

void OnHostUpdate()
{
    if (g_pDeviceListDlg && g_pDeviceListDlg->GetSafeHwnd() && g_bLineActivity == 1)
        g_pDeviceListDlg->UpdateDeviceWindows();
}
