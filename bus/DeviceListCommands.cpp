// The device list window's user commands: the context menu, the about entry
// of the system menu, Show, Delete, header sorting, the file commands and the
// remembered set-up file read at the first show.
#include <cstdlib>

#include "bus/DeviceDlg.h"
#include "base/Format.h"
#include "bus/DeviceListDlg.h"
#include "kit/Services.h"
#include "res/DeviceListMenu.h"
#include "setup/AboutDlg.h"
#include "setup/AddDeviceDlg.h"
#include "setup/SetupFile.h"
#include "setup/WinPosStore.h"

namespace {

constexpr int kListId = 2000;
constexpr int kIdColumn = 6;
constexpr unsigned kAboutCommand = 0x100;
constexpr const char* kSetupExtension = "i2c";
constexpr const char* kSetupFilter = "I\u00b2C Files (*.I2C)|*.I2C| All Files (*.*)|*.*||";
constexpr unsigned kFileDialogFlags = kit::ofn::HideReadOnly | kit::ofn::OverwritePrompt | kit::ofn::Explorer;

std::string FileTitle(const std::string& path)
{
    return "I\u00b2C-File Menu (" + path + ")";
}

}  // namespace

bool CDeviceListDlg::OnCommand(int id, int code)
{
    switch (id) {
    case ID_ADD_DEVICE:
        OnAddDevice();
        return true;
    case ID_SHOW_DEVICE:
        OnShowDevice();
        return true;
    case ID_DELETE_DEVICE:
        OnDeleteDevice();
        return true;
    case ID_FILE_LOAD:
        OnFileLoad();
        return true;
    case ID_FILE_SAVE:
        OnFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        OnFileSaveAs();
        return true;
    default:
        return kit::ResizeDialog::OnCommand(id, code);
    }
}

bool CDeviceListDlg::OnNotify(int id, int code, const kit::NotifyData& data)
{
    if (code == kit::HdnItemClick)
        SortByHeaderClick(data.item, data.button);
    else if (id == kListId && code == kit::NmRClick)
        OnRClickList(data);
    return kit::ResizeDialog::OnNotify(id, code, data);
}

void CDeviceListDlg::OnSysCommand(unsigned id, long param)
{
    if ((id & 0xFFF0u) == kAboutCommand)
        ShowAboutBox();
    else
        kit::ResizeDialog::OnSysCommand(id, param);
}

void CDeviceListDlg::ShowAboutBox()
{
    CAboutDlg about(nullptr);
    about.doModal();
}

void CDeviceListDlg::OnRClickList(const kit::NotifyData& data)
{
    kit::Menu menu;
    menu.loadMenu(DeviceListMenu());
    kit::Menu* popup = menu.getSubMenu(0);
    const int row = m_list.RowUnderMouse();
    const kit::Rect frame = getWindowRect();
    if (row == -1) {
        popup->enableMenuItem(ID_SHOW_DEVICE, kit::mf::ByCommand | kit::mf::Grayed);
        popup->enableMenuItem(ID_DELETE_DEVICE, kit::mf::ByCommand | kit::mf::Grayed);
    } else {
        popup->enableMenuItem(ID_SHOW_DEVICE, kit::mf::ByCommand | kit::mf::Enabled);
        popup->enableMenuItem(ID_DELETE_DEVICE, kit::mf::ByCommand | kit::mf::Enabled);
        const DeviceEntry* entry = DeviceOfRow(row);
        const bool shown = entry && entry->pDlg && entry->pDlg->m_bShown == 1;
        popup->checkMenuItem(ID_SHOW_DEVICE, kit::mf::ByCommand | (shown ? kit::mf::Checked : kit::mf::Unchecked));
    }
    popup->trackPopupMenu(kit::tpm::LeftButton | kit::tpm::RightButton, m_list.m_ptLastMouse.x + frame.left + 5,
                          m_list.m_ptLastMouse.y + frame.top + 25, this);
    menu.destroyMenu();
    data.result = 0;
}

// A new device starts on the bus lines of the device added last.
void CDeviceListDlg::OnAddDevice()
{
    if (m_devices.size() >= kMaxDevices) {
        kit::messageBox(Format("The device list holds %d devices, as many as it can; delete one to add another.",
                               static_cast<int>(m_devices.size())));
        return;
    }
    std::string scl;
    std::string sda;
    if (!m_devices.empty()) {
        scl = m_devices.back().SCL_Info.Symbol;
        sda = m_devices.back().SDA_Info.Symbol;
    }
    CAddDeviceDlg dialog(this, scl, sda);
    dialog.doModal();
}

void CDeviceListDlg::OnShowDevice()
{
    const int row = m_list.RowUnderMouse();
    if (row == -1)
        return;
    DeviceEntry* entry = DeviceOfRow(row);
    if (!entry || !entry->pDlg)
        return;
    CDeviceDlg* window = entry->pDlg;
    if (window->m_bShown == 1) {
        window->showWindow(kit::SwHide);
        window->m_bShown = 0;
    } else {
        window->showWindow(kit::SwShowNormal);
        window->m_bShown = 1;
    }
}

void CDeviceListDlg::ToggleDeviceWindow()
{
    OnShowDevice();
}

void CDeviceListDlg::OnDeleteDevice()
{
    const int row = m_list.RowUnderMouse();
    if (row == -1 || row >= static_cast<int>(m_devices.size()))
        return;
    const int id = RowInstanceNumber(row);
    for (auto entry = m_devices.begin(); entry != m_devices.end(); ++entry) {
        if (!entry->pDlg || entry->pDlg->m_nId != id)
            continue;
        DeleteDeviceWindow(*entry);
        m_devices.erase(entry);
        ForgetQuietPorts();
        for (int r = 0; r < m_list.getItemCount(); ++r) {
            if (RowInstanceNumber(r) == id) {
                m_list.deleteItem(r);
                break;
            }
        }
        return;
    }
}

void CDeviceListDlg::SortByHeaderClick(int column, int button)
{
    if (button == kit::LeftButton)
        m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : 1;
    else if (button == kit::RightButton)
        m_bSortAscending = m_header.getAscending() ? 1 : 0;
    else
        return;
    m_nSortColumn = column;
    m_header.setSortImage(column, m_bSortAscending != 0);
    m_list.sortItemsByColumnText(column, m_bSortAscending != 0);
}

void CDeviceListDlg::OnShowWindow(bool show, int status)
{
    kit::ResizeDialog::OnShowWindow(show, status);
    // Only the first show after construction reads the remembered file.
    if (m_bSetupFileShown)
        return;
    m_bSetupFileShown = true;
    if (m_strFile.empty())
        return;
    const std::string path = m_strFile;
    ReadSetupFile(path);
    setWindowText(FileTitle(m_strFile));
}

int CDeviceListDlg::RowInstanceNumber(int row) const
{
    return std::atoi(m_list.getItemText(row, kIdColumn).c_str());
}

DeviceEntry* CDeviceListDlg::DeviceOfRow(int row)
{
    const int id = RowInstanceNumber(row);
    for (DeviceEntry& entry : m_devices)
        if (entry.pDlg && entry.pDlg->m_nId == id)
            return &entry;
    return nullptr;
}

int CDeviceListDlg::ReadSetupFile(std::string path)
{
    const SetupRead read =
        ReadSetupFileDevices(path, m_devices.size(), [this](const DeviceInfo& device) { AddDevice(device); });
    m_bFileCut = read == SetupRead::Cut;
    return read == SetupRead::Whole ? 1 : 0;
}

int CDeviceListDlg::WriteSetupFile(std::string path)
{
    const std::vector<DeviceInfo> devices(m_devices.begin(), m_devices.end());
    return WriteSetupFileDevices(path, devices);
}

void CDeviceListDlg::OnFileLoad()
{
    kit::FileDialog dialog(true, kSetupExtension, {}, kFileDialogFlags, kSetupFilter, nullptr);
    if (dialog.doModal() != kit::IdOk)
        return;
    m_strFile = dialog.getPathName();
    setWindowText(FileTitle(m_strFile));
    ReadSetupFile(m_strFile);
}

void CDeviceListDlg::OnFileSave()
{
    if (m_bFileCut) {
        // The list lacks the devices of the file that found no room.
        kit::messageBox(Format("%s was read only in part; saving the list there would drop its other devices. "
                               "Choose another file.",
                               m_strFile.c_str()));
        SaveAs();
    } else if (m_strFile.empty()) {
        SaveAs();
    } else {
        WriteSetupFile(m_strFile);
    }
}

void CDeviceListDlg::OnFileSaveAs()
{
    SaveAs();
}

int CDeviceListDlg::SaveAs()
{
    kit::FileDialog dialog(false, kSetupExtension, {}, kFileDialogFlags, kSetupFilter, nullptr);
    dialog.setInitialDir(ProjectDirectory());
    if (dialog.doModal() != kit::IdOk)
        return 0;
    m_strFile = dialog.getPathName();
    m_bFileCut = false;
    setWindowText(FileTitle(m_strFile));
    WriteSetupFile(m_strFile);
    return 1;
}
