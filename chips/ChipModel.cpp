#include "chips/ChipModel.h"

#include "bus/DeviceDlg.h"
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
