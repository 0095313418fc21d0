// The device window: its construction and layout, the chip parameters, the
// log ring and its view, and its message handlers.
#include "bus/DeviceDlg.h"

#include "base/Format.h"
#include "base/NumberText.h"
#include "bus/DeviceControls.h"
#include "bus/DeviceDlgIds.h"
#include "bus/DeviceListDlg.h"
#include "chips/I2cDevice.h"
#include "host/HostLink.h"
#include "kit/Services.h"
#include "res/Artwork.h"
#include "res/DeviceDlgTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

// ---------------------------------------------------------------------------

namespace {

constexpr unsigned kAdvanceButtonStyle = 0x12;
constexpr kit::Color kLogIconMask = 0x808000;
constexpr kit::Color kAdvanceIconMask = 0x00FF00;
constexpr unsigned kLogExtendedStyles = kit::lvs::ExGridLines | kit::lvs::ExFullRowSelect;

// The classic dialog frame and caption. Layouts measured "from the window's
// corner" use them, whatever frame the platform draws (none before the first
// show), so that controls land where they did on the classic system.
constexpr int kClassicBorder = 3;
constexpr int kClassicCaption = 19;

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CDeviceDlg::CDeviceDlg(DeviceInfo d, CDeviceListDlg* l)
    : kit::Dialog(DeviceDlgTemplate(), l != nullptr ? l->GetSafeHwnd() : nullptr)
{
    InitTimingTable();
    m_pDevice = nullptr;
    m_nBufferSize = 5000;
    m_pListDlg = l;
    m_info = std::move(d);

    createDialog();

    if (m_imageList.create(16, 16) && m_imageList.addStrip(artwork::LogIcons(), kLogIconMask) >= 0)
        m_logList.setImageList(&m_imageList);

    m_header.attach(m_logList);
    m_logList.insertColumn(0, "Channel", kit::lvcfmt::Left, 60);
    m_logList.insertColumn(1, "  time / sec  ", kit::lvcfmt::Left, 75);
    m_logList.insertColumn(2, "   time div  ", kit::lvcfmt::Left, 75);
    m_logList.insertColumn(3, "   I\u00b2C states" + std::string(27, ' '), kit::lvcfmt::Left, 130);
    m_logList.setExtendedStyle(m_logList.getExtendedStyle() | kLogExtendedStyles);

    m_bExpanded = 0;
    // Height 8 of this face gives its smallest size, the dialog font.
    m_pFont = new kit::Font(kit::Font::fromPointSize("MS Sans Serif", 8));
    m_nLabelStyle = 0x5001010B;
    m_nEditStyle = 0x50010080;
    m_nButtonStyle = 0x50010000;

    m_pDevice = CreateChipModel(m_info.DevName, this);

    ComputeLayoutMetrics();

    const kit::Rect w = ClassicWindowRect();
    const kit::Rect place = ScreenRectOf(IDC_DEV_STATUS_PLACE);
    kit::Rect row;
    row.left = place.left - w.left;
    row.right = place.right - w.left;
    row.bottom = place.top - w.top;
    row.top = row.bottom - m_nRowHeight;
    if (kit::Window* placeholder = getDlgItem(IDC_DEV_STATUS_PLACE))
        placeholder->showWindow(kit::SwHide);

    AddLabel("aa", row, IDC_DEV_DESCRIPTION, 1);
    AddLabel("addr  : idle", row, IDC_DEV_ADDR_STATUS, 1);
    AddLabel("", row, IDC_DEV_CMD_STATUS, 1);
    m_rcFreeRow = row;

    SetLabelText(IDC_DEV_CMD_STATUS, "Cmd : -", 1);

    m_bCheckTiming = 0;
    m_bRealWriteTime = 0;
    m_nBufferSize = 5000;
}

CDeviceDlg::~CDeviceDlg()
{
    for (CHoverLabel* c : m_labels)
        delete c;
    for (CDeviceMaskEdit* c : m_maskEdits)
        delete c;
    for (CDeviceCheckBox* c : m_buttons)
        delete c;
    for (CDeviceHexEdit* c : m_hexEdits)
        delete c;
    delete m_pFont;
    delete m_pDevice;
}

kit::Rect CDeviceDlg::ScreenRectOf(int id) const
{
    kit::Window* control = getDlgItem(id);
    return control != nullptr ? control->getWindowRect() : kit::Rect{};
}

kit::Rect CDeviceDlg::ClassicWindowRect() const
{
    const kit::Rect client = clientToScreen(getClientRect());
    return {client.left - kClassicBorder, client.top - kClassicBorder - kClassicCaption,
            client.right + kClassicBorder, client.bottom + kClassicBorder};
}

void CDeviceDlg::ComputeLayoutMetrics()
{
    const kit::Rect w = ClassicWindowRect();
    m_nRowWidth = ScreenRectOf(IDC_DEV_CHIP_STATE).left - w.left - 16;
    m_nRowHeight = kit::menuBarHeight() - 2;
    m_nRowsHeight = ScreenRectOf(IDC_DEV_SEPARATOR).top - w.top - m_nRowHeight;
    m_rcWindow = getWindowRect();
}

bool CDeviceDlg::OnInitDialog()
{
    kit::Dialog::OnInitDialog();
    if (kit::Window* box = getDlgItem(IDC_DEV_REAL_WRITE_TIME))
        box->showWindow(kit::SwHide);
    if (kit::Window* placeholder = getDlgItem(IDC_DEV_STATUS_PLACE))
        placeholder->showWindow(kit::SwHide);
    ComputeLayoutMetrics();
    return true;
}

void CDeviceDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::Dialog::DoDataExchange(dx);
    kit::ddxControl(dx, IDC_DEV_ADVANCE, m_btnAdvance);
    kit::ddxControl(dx, IDC_DEV_LOG, m_logList);
    kit::ddxCheck(dx, IDC_DEV_CHECK_TIMING, m_bCheckTiming);
    kit::ddxCheck(dx, IDC_DEV_REAL_WRITE_TIME, m_bRealWriteTime);
    const unsigned int previousSize = m_nBufferSize;
    kit::ddxUInt(dx, IDC_DEV_BUFFER_SIZE, m_nBufferSize);
    // The ring needs at least one slot: 0 is refused like a non-number.
    if (dx.saveAndValidate && !dx.failed && m_nBufferSize == 0) {
        m_nBufferSize = previousSize;
        kit::messageBox("Please enter a positive integer.", kit::mb::Ok | kit::mb::IconWarning);
        dx.failed = true;
        dx.failedId = IDC_DEV_BUFFER_SIZE;
    }
}

// ---------------------------------------------------------------------------
// Chip parameters

void CDeviceDlg::LoadChipParams()
{
    const ChipProperty* maxSpeed = m_props.Find("MaxSpeed");
    m_nMaxSpeed = LeadingNumber(maxSpeed != nullptr ? maxSpeed->Value : "100kHz").value_or(100);

    if (const ChipProperty* memSize = m_props.Find("MemSize")) {
        m_bHasMemory = 1;
        m_nMemSize = LeadingNumber(memSize->Value).value_or(0);
        SetLabelText(IDC_DEV_CMD_STATUS, "offset: -", 1);
    } else {
        m_bHasMemory = 0;
        m_nMemSize = 0;
    }

    if (m_pDevice != nullptr)
        m_pDevice->Reset();
    const std::string description = m_pDevice != nullptr ? m_pDevice->CreateView() : std::string();
    SetLabelText(IDC_DEV_DESCRIPTION, description, 1);

    setWindowText(m_info.DevName + Format(" (ID: %d)", m_nId));
    RefreshLog();
}

// ---------------------------------------------------------------------------
// The log ring and its view

namespace {

// A log entry as a row's key: its texts are formed when the view first
// reads them. A chip model's run-time text does not fit and is formed at once.
struct LogRowKey {
    const char* format;
    decltype(LogEntry::time) time;
    decltype(LogEntry::difference) difference;
    int32_t arg;
    LogEntry::Line channel;
    bool timed;
};
static_assert(sizeof(LogRowKey) <= sizeof(kit::ListCtrl::RowKey));
static_assert(std::is_trivially_copyable_v<LogRowKey>);

void FormLogRow(const LogEntry& e, std::vector<std::string>& texts)
{
    texts = {e.ChannelText(), e.TimeText(), e.DifferenceText(), e.Text()};
}

void FormLogRowFromKey(const kit::ListCtrl::RowKey& key, std::vector<std::string>& texts)
{
    LogRowKey k;
    std::memcpy(&k, key.words, sizeof k);
    LogEntry e;
    e.format = k.format;
    e.arg = k.arg;
    e.channel = k.channel;
    e.timed = k.timed;
    e.time = k.time;
    e.difference = k.difference;
    FormLogRow(e, texts);
}

// The length of a time printed "%.7f", printed only where rounding may carry
// into one more digit.
size_t SevenDecimalsLength(double v)
{
    const double a = std::fabs(v);
    size_t digits = 1;
    double limit = 10;
    while (a >= limit && digits < 15) {
        ++digits;
        limit *= 10;
    }
    if (digits >= 15 || limit - a < 1e-6)
        return Format("%.7f", v).size();
    return (std::signbit(v) ? 1 : 0) + digits + 8;
}

// The longer of an entry's time and difference texts.
size_t TimeTextLength(const LogEntry& e)
{
    if (!e.timed)
        return 0;
    return std::max(SevenDecimalsLength(e.time), SevenDecimalsLength(e.difference));
}

}  // namespace

kit::ListCtrl::LateRow CDeviceDlg::LogRow(const LogEntry& e)
{
    kit::ListCtrl::LateRow row;
    row.image = e.icon;
    if (e.format == nullptr && !e.text.empty()) {
        FormLogRow(e, row.texts);
        return row;
    }
    const LogRowKey k{e.format, e.time, e.difference, e.arg, e.channel, e.timed};
    std::memcpy(row.key.words, &k, sizeof k);
    row.form = FormLogRowFromKey;
    return row;
}

std::optional<unsigned int> CDeviceDlg::StepLogCursor(unsigned int& cursor, unsigned int head) const
{
    // After a raised Buffersize the cursor may pass the ring's last slot,
    // where nothing was stored: the ring went on at slot 0.
    if (cursor >= m_log.size()) {
        cursor = 0;
        return std::nullopt;
    }
    const unsigned int slot = cursor++;
    // After a lowered Buffersize the head may lie at or past the new size,
    // where the wrapped cursor never meets it: the cursor waits at the head,
    // which returns to 0 with its next entry.
    if (cursor >= m_nBufferSize)
        cursor = head >= m_nBufferSize ? head : 0;
    return slot;
}

void CDeviceDlg::RefreshLog()
{
    if (m_bShown == 0)
        return;
    for (CHoverLabel* label : m_labels)
        if (label->m_bRefresh == 1)
            label->setWindowText(label->m_strText);
    if (m_bExpanded != 1)
        return;

    // New entries go on top, the last row making room once the list holds
    // more than Buffersize rows; the view takes them all in one step. Of
    // more new entries than stay, the older ones are passed over: the newer
    // would push them out at once.
    const unsigned int head = static_cast<unsigned int>(m_nLogHead);
    int count = m_logList.getItemCount();
    size_t added = 0;
    for (unsigned int cursor = m_nLogCursor; cursor != head;) {
        if (!StepLogCursor(cursor, head))
            continue;
        ++added;
        if (count > static_cast<int>(m_nBufferSize))
            --count;
        ++count;
    }
    if (added == 0)
        return;
    const size_t passedOver = added - std::min(added, static_cast<size_t>(count));
    const size_t longestBefore = m_nTimeTextLength;
    std::vector<kit::ListCtrl::LateRow> rows;
    rows.reserve(added - passedOver);
    for (size_t n = 0; m_nLogCursor != head;) {
        const std::optional<unsigned int> slot = StepLogCursor(m_nLogCursor, head);
        if (!slot)
            continue;
        const LogEntry e = m_log[*slot];
        m_nTimeTextLength = std::max(m_nTimeTextLength, TimeTextLength(e));
        if (n++ >= passedOver)
            rows.push_back(LogRow(e));
    }
    m_logList.insertLateOnTop(std::move(rows), count);
    // A long run's times grow by a digit now and then: the time columns
    // follow, so no time is cut.
    if (m_nTimeTextLength > longestBefore)
        WidenTimeColumns();
}

void CDeviceDlg::WidenTimeColumns()
{
    for (int column : {1, 2}) {
        const int width = m_logList.getColumnWidth(column);
        m_logList.autoSizeColumns(column);
        if (m_logList.getColumnWidth(column) < width)
            m_logList.setColumnWidth(column, width);
    }
}

void CDeviceDlg::OnClearAll()
{
    m_logList.deleteAllItems();
    m_nNextSample = 0;
    m_samples.clear();
    m_nLogCursor = 0;
    m_nLogHead = 0;
    m_log.clear();
}

// ---------------------------------------------------------------------------
// Window handlers

kit::ImageList CDeviceDlg::LoadAdvanceIcons() const
{
    kit::ImageList icons(16, 16);
    icons.addStrip(artwork::AdvanceIcons(), kAdvanceIconMask);
    return icons;
}

void CDeviceDlg::OnShowWindow(bool show, int status)
{
    if (m_bEndingDialog)
        return;
    kit::Dialog::OnShowWindow(show, status);
    m_bShown = 1;
    m_logList.autoSizeColumns(-1);
    ProcessSamples();

    const kit::ImageList icons = LoadAdvanceIcons();
    // The edge is measured from the window's top where it stands now (the
    // user may have moved it) and applied to its place at creation.
    const int edge = m_bExpanded == 0 ? ScreenRectOf(IDC_DEV_SEPARATOR).top : ScreenRectOf(IDC_DEV_LOG).bottom + 5;
    m_rcWindow.bottom = m_rcWindow.top + (edge - getWindowRect().top);
    m_btnAdvance.setIcon(icons, m_bExpanded != 0 ? 1 : 0, 16, 16);
    moveWindow(m_rcWindow, true);
    m_btnAdvance.setXButtonStyle(kAdvanceButtonStyle, true);

    if (m_bAddrMatched == 0 && m_pListDlg != nullptr)
        m_pListDlg->SetDeviceState(m_nId, "idle");
    RefreshLog();
    updateData(false);
}

void CDeviceDlg::OnClose()
{
    m_bShown = 0;
    kit::Dialog::OnClose();
}

void CDeviceDlg::OnOK()
{
    m_bEndingDialog = true;
    kit::Dialog::OnOK();
    m_bEndingDialog = false;
}

void CDeviceDlg::OnCancel()
{
    m_bEndingDialog = true;
    kit::Dialog::OnCancel();
    m_bEndingDialog = false;
}

void CDeviceDlg::OnCancelMode()
{
    m_bShown = 0;
    kit::Dialog::OnCancelMode();
}

void CDeviceDlg::OnAdvance()
{
    const kit::ImageList icons = LoadAdvanceIcons();
    kit::Rect r = getWindowRect();
    if (m_bExpanded == 0) {
        m_bExpanded = 1;
        r.bottom = ScreenRectOf(IDC_DEV_LOG).bottom + 300;
        m_btnAdvance.setIcon(icons, 1, 16, 16);
        RefreshLog();
    } else {
        m_bExpanded = 0;
        r.bottom = ScreenRectOf(IDC_DEV_SEPARATOR).top;
        m_btnAdvance.setIcon(icons, 0, 16, 16);
    }
    moveWindow(r, true);
    m_btnAdvance.setXButtonStyle(kAdvanceButtonStyle, true);
}

void CDeviceDlg::OnSize(int type, int cx, int cy)
{
    if (m_bShown == 0)
        return;
    kit::Dialog::OnSize(type, cx, cy);
    const kit::Rect frame = getWindowRect();
    const kit::Rect s = ScreenRectOf(IDC_DEV_SEPARATOR);
    if (frame.right < s.right + 10) {
        moveWindow(frame.left, frame.top, s.right + 10 - frame.left, frame.height(), true);
        return;
    }
    const kit::Rect w = ClassicWindowRect();
    const int left = s.left - w.left;
    const int top = s.bottom - w.top + 15;
    const int right = w.right - w.left - 10;
    const int bottom = w.bottom - w.top - 50;
    m_logList.moveWindow(left, top, std::max(0, right - left), std::max(0, bottom - top), true);
}

void CDeviceDlg::OnMove(int, int) {}

bool CDeviceDlg::OnNotify(int id, int code, const kit::NotifyData& data)
{
    if (id == IDC_DEV_LOG && code == kit::HdnItemClick) {
        bool sort = true;
        if (data.button == kit::LeftButton)
            m_bSortAscending = data.item == m_nSortColumn ? !m_bSortAscending : 1;
        else if (data.button == kit::RightButton)
            m_bSortAscending = m_header.getAscending() ? 1 : 0;
        else
            sort = false;
        if (sort) {
            m_nSortColumn = data.item;
            m_header.setSortImage(m_nSortColumn, m_bSortAscending != 0);
            m_logList.sortItemsByColumnText(m_nSortColumn, m_bSortAscending != 0);
        }
    }
    return kit::Dialog::OnNotify(id, code, data);
}

void CDeviceDlg::OnUpdateData()
{
    updateData(true);
}

bool CDeviceDlg::OnCommand(int id, int code)
{
    if (code == kit::BnClicked) {
        switch (id) {
        case IDC_DEV_CHECK_TIMING:
        case IDC_DEV_REAL_WRITE_TIME:
            OnUpdateData();
            return true;
        case IDC_DEV_CLEAR_ALL:
            OnClearAll();
            return true;
        case IDC_DEV_ADVANCE:
            OnAdvance();
            return true;
        default:
            break;
        }
    }
    if (code == kit::EnChange && id == IDC_DEV_BUFFER_SIZE) {
        OnUpdateData();
        return true;
    }
    return kit::Dialog::OnCommand(id, code);
}

void CDeviceDlg::OnSysCommand(unsigned id, long param)
{
    if ((id & 0xFFF0u) == IDC_DEV_SYS_INFO) {
        if (m_pDevice != nullptr)
            m_pDevice->ShowInfo();
        return;
    }
    kit::Dialog::OnSysCommand(id, param);
}

void CDeviceDlg::OnMouseMove(unsigned flags, kit::Point pt)
{
    if (m_pDevice != nullptr)
        m_pDevice->OnMouseOver(0);
    kit::Dialog::OnMouseMove(flags, pt);
}

void CDeviceDlg::OnMouseLeave()
{
    if (m_pDevice != nullptr)
        m_pDevice->OnMouseOver(0);
}

