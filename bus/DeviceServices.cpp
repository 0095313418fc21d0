// The services the device window offers its chip model: controls in the chip
// state area, addressed by id afterwards, chip parameters, the system-menu
// item and the extra output line.
#include "bus/DeviceDlg.h"

#include "bus/DeviceControls.h"
#include "bus/DeviceDlgIds.h"
#include "chips/I2cDevice.h"
#include "host/HostLink.h"
#include "kit/Services.h"
#include "res/DeviceDlgTemplate.h"

namespace {

// Only the label's m_strText gets these trailing spaces; its window text stays unpadded.
constexpr size_t kLabelTextPadding = 74;

// Leaves a one-pixel gap between rows: with rowHeight 16, a row from 10 to 26 becomes 27 to 43.
// Left and right stay as they are.
void AdvanceRow(kit::Rect& row, int rowHeight)
{
    row.top = row.bottom + 1;
    row.bottom = row.top + rowHeight;
}

// The model's own check box when it has one with the id (a port's boxes are
// set and read at every byte), else any button of the window with the id.
kit::Button* ButtonOf(kit::Window& wnd, CDeviceCheckBox* own, unsigned int id)
{
    // The cast gives null both for an unknown id and for a control that is not a button, so
    // callers must test the result.
    return own != nullptr ? own : dynamic_cast<kit::Button*>(wnd.getDlgItem(static_cast<int>(id)));
}

}  // namespace

// A linear search in creation order: of several controls with the same id, the first one added is
// found.
template <class Control>
Control* CDeviceDlg::FindById(const std::vector<Control*>& controls, unsigned int id)
{
    for (Control* c : controls)
        if (c->m_nCtrlId == id)
            return c;
    return nullptr;
}

// kv is the caller's own array: kv[0] carries the key in, and on success both elements are
// overwritten. On 0 the array is left as it was.
int CDeviceDlg::GetChipParam(std::string kv[2])
{
    const ChipProperty* p = m_props.Find(kv[0]);
    if (p == nullptr)
        return 0;
    kv[0] = p->Key;
    kv[1] = p->Value;
    return 1;
}

// row belongs to the caller and carries the layout from one Add call to the next. It moves down
// only when nextRow is exactly 1; any other value leaves it in place, so another control can share
// the line.
void CDeviceDlg::AddLabel(std::string text, kit::Rect& row, unsigned int id, int nextRow)
{
    auto* label = new CHoverLabel;
    label->Create(text, m_nLabelStyle, row, this, id);
    label->setFont(*m_pFont);
    label->m_bRefresh = 1;
    m_labels.push_back(label);
    if (nextRow == 1)
        AdvanceRow(row, m_nRowHeight);
}

// The edit is made two pixels taller than the row and sits slightly higher: a row from 20 to 36
// puts it at 17 to 35. Without an advance, the two adjustments at the end give the caller back the
// row unchanged.
void CDeviceDlg::AddMaskEdit(std::string mask, std::string literal, std::string defaultText,
                             kit::Rect& row, unsigned int id, int nextRow)
{
    row.top -= 3;
    row.bottom -= 1;
    auto* edit = new CDeviceMaskEdit;
    edit->Create("", m_nEditStyle, row, this, id);
    edit->setFont(*m_pFont);
    edit->setEditMask(mask, literal, defaultText);
    m_maskEdits.push_back(edit);
    if (nextRow == 1)
        AdvanceRow(row, m_nRowHeight);
    row.top += 3;
    row.bottom += 1;
}

// r is a copy, so unlike the other Add methods this one neither shifts nor advances the caller's
// rectangle.
void CDeviceDlg::AddHexEdit(kit::Rect r, unsigned int id, const uint8_t* data, int length,
                            int baseAddress, int /*unused*/)
{
    r.top -= 2;
    r.bottom -= 2;
    auto* view = new CDeviceHexEdit;
    view->Create("", m_nEditStyle, r, this, id);
    view->setBytesPerRow(8);
    view->setOptions(m_bHexShowAddress != 0, m_bHexShowHex != 0, m_bHexShowAscii != 0,
                     m_bHexWideAddress != 0);
    view->setAddressBase(static_cast<uint32_t>(baseAddress));
    // A negative length must become 0 here, since converting it to size_t would give a huge count.
    view->setData(data, length > 0 ? static_cast<size_t>(length) : 0);
    m_hexEdits.push_back(view);
}

// kind holds extra style bits that are merged into the common button style, so one method can
// create different button kinds.
void CDeviceDlg::AddCheckBox(std::string text, kit::Rect& row, unsigned int id, int nextRow, int kind)
{
    auto* box = new CDeviceCheckBox;
    box->Create(text, m_nButtonStyle | static_cast<unsigned>(kind), row, this, id);
    box->setFont(*m_pFont);
    m_buttons.push_back(box);
    if (nextRow == 1)
        AdvanceRow(row, m_nRowHeight);
}

void CDeviceDlg::SetLabelText(unsigned int id, const std::string& text, int refresh)
{
    CHoverLabel* label = FindById(m_labels, id);
    if (label == nullptr)
        return;
    // In place: the label keeps its buffer from edge to edge.
    label->m_strText.assign(text).append(kLabelTextPadding, ' ');
    // Set even when the text is unchanged, because the comparison below skips only the window text
    // update.
    label->m_bRefresh = refresh;
    // Most edges repeat a status (every STOP): the label shows it already.
    if (label->windowText() != text)
        label->setWindowText(text);
}

void CDeviceDlg::SetCheck(unsigned int id, int state)
{
    if (kit::Button* button = ButtonOf(*this, FindById(m_buttons, id), id))
        button->setCheck(state);
}

int CDeviceDlg::GetCheck(unsigned int id)
{
    if (kit::Button* button = ButtonOf(*this, FindById(m_buttons, id), id))
        return button->getCheck();
    return 0;
}

void CDeviceDlg::EnableControl(unsigned int id, int enable)
{
    if (kit::Window* control = getDlgItem(static_cast<int>(id)))
        control->enableWindow(enable != 0);
}

std::string CDeviceDlg::GetEditText(unsigned int id)
{
    CDeviceMaskEdit* edit = FindById(m_maskEdits, id);
    return edit != nullptr ? edit->GetText() : std::string();
}

// An id without a mask edit is ignored. The edit's own text is set before the window text, so
// whatever reacts to the window's change already finds the new value in the edit.
void CDeviceDlg::SetEditText(unsigned int id, std::string text)
{
    CDeviceMaskEdit* edit = FindById(m_maskEdits, id);
    if (edit == nullptr)
        return;
    edit->SetText(text);
    edit->setWindowText(text);  // reports the change at once
    // Start and end are equal, so nothing is selected and the caret goes behind the text.
    const int end = static_cast<int>(text.size());
    edit->setSel(end, end);
}

void CDeviceDlg::SetHexData(unsigned int id, const uint8_t* data, int length)
{
    if (CDeviceHexEdit* view = FindById(m_hexEdits, id))
        view->setData(data, length > 0 ? static_cast<size_t>(length) : 0);
}

void CDeviceDlg::AddSysMenuItem(std::string text)
{
    // Checked before the menu is touched, so an empty text does not leave a lone separator behind.
    if (text.empty())
        return;
    kit::Menu* menu = getSystemMenu();
    if (menu == nullptr)
        return;
    menu->appendMenu(kit::mf::Separator);
    menu->appendMenu(kit::mf::String, IDC_DEV_SYS_INFO, text);
}

// Goes through WritePinSfr, so it does nothing unless the line's SFR field is 1.
void CDeviceDlg::SetAdd1Line(uint32_t value)
{
    WritePinSfr(m_info.ADD1_Info, value);
}

// Works on a control the dialog already has: the caption is set first, so the box never appears
// with its former text.
void CDeviceDlg::OfferRealWriteTime(std::string caption)
{
    kit::Window* box = getDlgItem(IDC_DEV_REAL_WRITE_TIME);
    if (box == nullptr)
        return;
    box->setWindowText(caption);
    box->showWindow(kit::SwShow);
}

void CDeviceDlg::SetLogText(int row, int column, const std::string& text)
{
    // The row is checked because a caller may name one the log does not have; the column is passed
    // on unchecked.
    if (row >= 0 && row < m_logList.getItemCount())
        m_logList.setItemText(row, column, text);
}

void CDeviceDlg::OnEditChanged(unsigned int id, std::string text)
{
    // The lookup serves only as a filter: changes from edits that are not in m_maskEdits do not
    // reach the model. Without a model the change is dropped.
    if (FindById(m_maskEdits, id) != nullptr && m_pDevice != nullptr)
        m_pDevice->OnEditValue(id, std::move(text));
}

void CDeviceDlg::OnCheckChanged(unsigned int id, int state)
{
    if (m_pDevice != nullptr)
        m_pDevice->OnCheckButton(id, state);
}

// Writes only when the pin's SFR field is 1 and the host supplied its write function. The mask
// goes along with the value, which is passed on unshifted.
void WritePinSfr(PinInfo pin, uint32_t value)
{
    if (pin.SFR != 1 || g_hostFuncs.AgsiWriteSFR == nullptr)
        return;
    WriteHostSfr(static_cast<uint32_t>(pin.Address.val), value, pin.MASK);
}
