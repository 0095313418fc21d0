/*
 * Both mouse handlers store the position they receive, and RowUnderMouse hit-tests that stored
 * point, not the current cursor; one profile number is loaded on construction and written back on
 * destruction.
 */
#include "bus/DeviceListCtrl.h"

#include "bus/DeviceListDlg.h"
#include "kit/Ini.h"

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kEntry = "SaveWidths";

}  // namespace

CDeviceListCtrl::CDeviceListCtrl(CDeviceListDlg* owner)
    : m_nSaveWidths(kit::Profile::getInt(kSection, kEntry, 0)), m_pOwner(owner)
{
}

CDeviceListCtrl::~CDeviceListCtrl()
{
    kit::Profile::writeInt(kSection, kEntry, m_nSaveWidths);
}

void CDeviceListCtrl::OnMouseMove(unsigned flags, kit::Point pt)
{
    m_ptLastMouse = pt;
    kit::ListCtrl::OnMouseMove(flags, pt);
}

void CDeviceListCtrl::OnLButtonDblClk(unsigned flags, kit::Point pt)
{
    // Stored before the owner is called, so a RowUnderMouse during the toggle sees this click.
    m_ptLastMouse = pt;
    if (m_pOwner)
        m_pOwner->ToggleDeviceWindow();
    kit::ListCtrl::OnLButtonDblClk(flags, pt);
}

int CDeviceListCtrl::RowUnderMouse() const
{
    kit::LvHitTestInfo info;
    info.pt = m_ptLastMouse;
    return subItemHitTest(info);
}
