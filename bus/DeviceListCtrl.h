// The device list's list control: remembers where the mouse last was over it,
// so that the context menu and the double click act on the row under it.
#pragma once

#include "kit/ListCtrl.h"

class CDeviceListDlg;

class CDeviceListCtrl : public kit::ListCtrl {
public:
    explicit CDeviceListCtrl(CDeviceListDlg* owner);
    // Writes m_nSaveWidths back to the profile.
    ~CDeviceListCtrl() override;

    void OnMouseMove(unsigned flags, kit::Point pt) override;
    void OnLButtonDblClk(unsigned flags, kit::Point pt) override;

    // The row under m_ptLastMouse, or -1.
    int RowUnderMouse() const;

    int m_nSaveWidths = 0;  // profile "Settings"/"SaveWidths"
    CDeviceListDlg* m_pOwner = nullptr;
    kit::Point m_ptLastMouse;  // client coordinates
};
