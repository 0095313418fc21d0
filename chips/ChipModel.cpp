/*
 * Supplies the behaviour chip models share unless they override it. The info dialog and its menu
 * item both depend on the table row found by the window's chip name, so a chip without a row gets
 * neither.
 */
#include "chips/ChipModel.h"

#include "bus/ChipWindow.h"
#include "chips/ChipModelTable.h"
#include "chips/InfoDlg.h"

void CChipModel::ShowInfo()
{
    const ChipModelRow* row = Row();
    if (row == nullptr)
        return;
    CInfoDlg dlg(row->manufacturerId, row->categoryId, row->infoName, nullptr);
    dlg.doModal();
}

std::string CChipModel::OnEditValue(unsigned int, std::string)
{
    return "wrong Editelement";
}

void CChipModel::OnCheckButton(unsigned int, int) {}

void CChipModel::OnStop() {}

void CChipModel::OnMouseOver(unsigned int id)
{
    m_tip.ShowFor(id);
}

void CChipModel::BeginReset()
{
    m_pWnd->m_bCmdAck = 0;
    m_tip.SetParentWnd(m_pWnd->TipParent());
}

bool CChipModel::FirstViewBuild()
{
    // A model's Reset may call CreateView again; this flag keeps the controls and the menu item
    // from being added twice.
    if (m_bViewBuilt != 0)
        return false;
    m_bViewBuilt = 1;
    AddInfoMenuItem();
    return true;
}

const ChipModelRow* CChipModel::Row() const
{
    return FindChipModelRow(m_pWnd->m_info.DevName);
}

void CChipModel::AddInfoMenuItem()
{
    const ChipModelRow* row = Row();
    if (row != nullptr && row->menuText != nullptr)
        m_pWnd->AddSysMenuItem(row->menuText);
}
