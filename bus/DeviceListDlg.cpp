#include "bus/DeviceListDlg.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/Format.h"
#include "bus/DeviceDlg.h"
#include "bus/LineSampling.h"
#include "host/HostLink.h"
#include "res/DeviceListTemplate.h"
#include "res/StringTable.h"

namespace {

constexpr unsigned kAboutCommand = 0x100;
constexpr unsigned kAboutStringId = 1;

enum Column { kName, kType, kAddress, kScl, kSda, kState, kId };

struct ColumnSpec {
    const char* header;
    int width;
};
constexpr ColumnSpec kColumns[] = {
    {"Name", 80}, {"Type", 90}, {"Address", 70}, {"SCL Con.", 100},
    {"SDA Con.", 100}, {"State", 75}, {"ID", 30},
};

// The value of the chip's "ChipType" pair, empty when it has none.
std::string ChipType(const ChipProperties& props)
{
    const ChipProperty* type = props.Find("ChipType");
    return type ? type->Value : std::string();
}

// The line's level as the host reads it now, under its mask.
uint8_t ReadLevel(const PinInfo& pin)
{
    uint32_t value = 0;
    uint32_t previous = 0;
    g_hostFuncs.AgsiReadSFR(static_cast<uint32_t>(pin.Address.val), &value, &previous, pin.MASK);
    return static_cast<uint8_t>(value & pin.MASK);
}

// The number an ID cell reads as (as atoi reads it); an empty cell reads as
// no number.
std::optional<int> IdOfCell(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return std::atoi(text.c_str());
}

// A cell's text without a copy: the state is looked up at every bus edge.
const std::string& CellText(const kit::ListCtrl& list, int row, int column)
{
    return list.itemTextRef(row, column);
}

}  // namespace

CDeviceListDlg::CDeviceListDlg(HostMenuItem* item, kit::Window* parent)
    : kit::ResizeDialog(DeviceListTemplate(), parent), m_pMenuItem(item)
{
    createDialog();
    PlaceWithoutStore();
    g_pDeviceListDlg = this;
    m_bShowVirtual = 0;
    m_bShowSfr = 1;
    m_bShowPublic = 0;
    m_strFile = LoadWindowStore();
}

// Where a project without a stored place opens the list: in the middle of
// the screen, wholly on it, wide enough for every column and a few rows high.
void CDeviceListDlg::PlaceWithoutStore()
{
    constexpr int kRows = 8;
    constexpr int kFrameAndBar = 40;  // borders, frame and a vertical scroll bar
    int width = kFrameAndBar;
    for (const ColumnSpec& column : kColumns)
        width += column.width;
    const int rowHeight = kit::menuBarHeight();
    const kit::Rect area = kit::workArea();
    const kit::Rect now = getWindowRect();
    width = std::min(std::max(width, now.width()), area.width());
    const int height = std::min(std::max((kRows + 2) * rowHeight + kFrameAndBar, now.height()), area.height());
    moveWindow(area.left + (area.width() - width) / 2, area.top + (area.height() - height) / 2, width, height, false);
}

CDeviceListDlg::~CDeviceListDlg()
{
    DeleteDeviceWindows();
    // The window goes while the controls bound to it still exist.
    destroyWindow();
}

void CDeviceListDlg::DeleteDeviceWindows()
{
    for (DeviceEntry& device : m_devices)
        DeleteDeviceWindow(device);
}

void CDeviceListDlg::DeleteDeviceWindow(DeviceEntry& device)
{
    if (device.pDlg)
        device.pDlg->destroyWindow();  // the window goes while its controls exist
    delete device.pDlg;
    device.pDlg = nullptr;
}

kit::Window* CDeviceListDlg::GetSafeHwnd() const
{
    return isCreated() ? const_cast<CDeviceListDlg*>(this) : nullptr;
}

void CDeviceListDlg::ShowNormal()
{
    showWindow(kit::SwShowNormal);
}

void CDeviceListDlg::SendCloseMessage()
{
    OnClose();
}

void CDeviceListDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::ddxControl(dx, IDC_DEVICE_LIST, m_list);
}

bool CDeviceListDlg::OnInitDialog()
{
    kit::ResizeDialog::OnInitDialog();
    if (kit::Menu* sysMenu = getSystemMenu()) {
        const std::string about = LoadResString(kAboutStringId);
        if (!about.empty()) {
            sysMenu->appendMenu(kit::mf::Separator);
            sysMenu->appendMenu(kit::mf::String, kAboutCommand, about);
        }
    }
    LoadChipDatabase();
    setResize(IDC_DEVICE_LIST, kit::AnchorTopLeft, kit::AnchorBottomRight);
    m_nSortColumn = -1;
    m_bSortAscending = 1;
    m_header.attach(m_list);
    for (int col = 0; col < static_cast<int>(std::size(kColumns)); ++col)
        m_list.insertColumn(col, kColumns[col].header, kit::lvcfmt::Left, kColumns[col].width);
    return true;
}

int CDeviceListDlg::LoadChipDatabase()
{
    return ReadChipDatabase(ChipDatabasePath(), m_chips, m_scratchProps);
}

// The project window store's entries of this window: place, filters and the
// remembered set-up file's path.
std::string CDeviceListDlg::LoadWindowStore()
{
    return m_winPos.Load("IDC_LISTI2C");
}

void CDeviceListDlg::SaveWindowStore()
{
    m_winPos.Save("IDC_LISTI2C", m_strFile);
}

bool CDeviceListDlg::IsWatched(uint64_t address) const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [address](const DeviceEntry& device) {
        return device.SCL_Info.Address.val == address || device.SDA_Info.Address.val == address;
    });
}

// The number of listed devices, unless a listed device carries it (after a
// Delete): then the lowest number no listed device carries.
int CDeviceListDlg::NewInstanceNumber() const
{
    auto taken = [this](int id) {
        return std::any_of(m_devices.begin(), m_devices.end(),
                           [id](const DeviceEntry& device) { return device.pDlg && device.pDlg->m_nId == id; });
    };
    int id = static_cast<int>(m_devices.size());
    if (!taken(id))
        return id;
    for (id = 0; taken(id); ++id) {
    }
    return id;
}

void CDeviceListDlg::AddDevice(DeviceInfo d)
{
    const int row = m_list.insertItem(m_list.getItemCount(), d.DevName);

    const ChipProperties* chip = m_chips.Find(d.DevName);
    ChipProperties props;
    if (chip)
        props.CopyProperties(*chip);
    d.DevType = ChipType(props);
    m_list.setItemText(row, kType, d.DevType);
    m_list.setItemText(row, kAddress, Format("0x%X", d.DevAddr));
    m_list.setItemText(row, kScl, d.SCL_Info.Symbol);
    m_list.setItemText(row, kSda, d.SDA_Info.Symbol);

    const uint64_t sclAddress = d.SCL_Info.Address.val;
    const uint64_t sdaAddress = d.SDA_Info.Address.val;
    const bool sclWatched = IsWatched(sclAddress);
    const bool sdaWatched = IsWatched(sdaAddress);
    if (!sclWatched)
        WatchPin(d.SCL_Info, 1);
    if (!sdaWatched && sdaAddress != sclAddress)
        WatchPin(d.SDA_Info, 1);

    CDeviceDlg* dlg = new CDeviceDlg(d, this);
    const int id = NewInstanceNumber();
    dlg->m_nDevAddr = static_cast<int>(d.DevAddr);
    dlg->m_nId = id;
    if (chip)
        dlg->m_props.CopyProperties(*chip);
    dlg->LoadChipParams();

    DeviceEntry entry;
    static_cast<DeviceInfo&>(entry) = d;
    entry.SCL_Info.value = ReadLevel(d.SCL_Info);
    entry.SDA_Info.value = ReadLevel(d.SDA_Info);
    entry.pDlg = dlg;
    m_devices.push_back(entry);
    ForgetQuietPorts();

    m_list.setItemText(row, kState, "Idle");
    m_list.setItemText(row, kId, Format("%d", id));
    dlg->DefineSdaVtreg();
}

void CDeviceListDlg::SetDeviceState(int id, std::string_view text)
{
    const int row = RowOfId(id);
    if (row < 0)
        return;
    // Most edges repeat the state ("idle" at every STOP): nothing to write.
    if (CellText(m_list, row, kState) == text)
        return;
    const uint64_t before = m_list.changeCount();
    m_list.setItemText(row, kState, std::string(text));
    // Only the State cell changed: the parsed IDs stay current.
    if (m_nRowIdsCount == before && m_list.changeCount() == before + 1)
        m_nRowIdsCount = m_list.changeCount();
}

// Every device looks its row up at every STOP: the IDs are parsed again only
// after the list's rows or texts changed.
int CDeviceListDlg::RowOfId(int id)
{
    if (m_nRowIdsCount != m_list.changeCount()) {
        m_firstRowOfId.clear();
        for (int row = 0; row < m_list.getItemCount(); ++row)
            if (const std::optional<int> rowId = IdOfCell(CellText(m_list, row, kId)))
                m_firstRowOfId.try_emplace(*rowId, row);
        m_nRowIdsCount = m_list.changeCount();
    }
    const auto found = m_firstRowOfId.find(id);
    return found == m_firstRowOfId.end() ? -1 : found->second;
}

void CDeviceListDlg::UpdateDeviceWindows()
{
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (CDeviceDlg* dlg = m_devices[i].pDlg)
            dlg->RefreshLog();
}

void CDeviceListDlg::OnClose()
{
    SaveWindowStore();
    DeleteDeviceWindows();
    m_devices.clear();
    ForgetQuietPorts();
    if (m_pMenuItem && m_pMenuItem->window) {
        HostWindowRecord* record = m_pMenuItem->window;
        const kit::Rect r = getWindowRect();
        record->rect[0] = r.left;
        record->rect[1] = r.top;
        record->rect[2] = r.right;
        record->rect[3] = r.bottom;
        record->window = nullptr;
    }
    destroyWindow();
}
