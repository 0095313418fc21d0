// The device list window: the one top-level window of the module, toggled by
// the host's menu item.
#pragma once

struct HostMenuItem;
namespace kit { class Window; }

class CDeviceListDlg {
public:
    // Sets g_pDeviceListDlg and creates the modeless window (hidden).
    CDeviceListDlg(HostMenuItem* item, kit::Window* parent);
    virtual ~CDeviceListDlg();

    // The window's handle; null once its own close handler has closed it.
    kit::Window* GetSafeHwnd() const;
    // Shows the window in its normal state.
    void ShowNormal();
    // Sends the window its close message, so its close handler runs.
    void SendCloseMessage();
    // Brings every shown device window's log up to date.
    void UpdateDeviceWindows();
};
