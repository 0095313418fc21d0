#include "setup/AddDeviceDlg.h"

#include <cstdio>
#include <cctype>

#include "bus/DeviceListDlg.h"
#include "base/Format.h"
#include "kit/Graphics.h"
#include "res/AddDeviceTemplate.h"
#include "res/Artwork.h"
#include "setup/SymbolPopup.h"

namespace {

constexpr kit::Color kWarningIconMask = kit::rgb(0x00, 0xFF, 0x00);

struct AddressBox {
    int id;
    const char* setupName;  // the substring of "AddressSetup" that enables it
    int bit;
};
constexpr AddressBox kAddressBoxes[] = {
    {IDC_ADDRESS_A0, "A0", 0x02},
    {IDC_ADDRESS_A1, "A1", 0x04},
    {IDC_ADDRESS_A2, "A2", 0x08},
};

std::string ToUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string PropertyLine(const ChipProperty& property)
{
    return property.Key + " (" + property.Value + ")";
}

}  // namespace

// ---------------------------------------------------------------------------
// CSymbolEdit

void CSymbolEdit::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    m_bFocusJustGained = false;
    if (key == kit::vk::Up)
        m_pOwner->OnEntryKey(m_nIndex, +1, 0);
    else if (key == kit::vk::Down)
        m_pOwner->OnEntryKey(m_nIndex, -1, 0);
    kit::Edit::OnKeyDown(key, repeat, flags);
}

bool CSymbolEdit::OnMouseWheel(unsigned flags, short delta, kit::Point pt)
{
    m_bFocusJustGained = false;
    m_pOwner->OnEntryKey(m_nIndex, delta / 120, 0);
    return kit::Edit::OnMouseWheel(flags, delta, pt);
}

void CSymbolEdit::OnLButtonDown(unsigned flags, kit::Point pt)
{
    const bool take = m_bFocusJustGained ? m_bTakeOnFocusPress : m_pOwner->m_nActiveEntry == m_nIndex;
    m_bFocusJustGained = false;
    if (take)
        m_pOwner->OnEntryKey(m_nIndex, 0, 1);
    else
        m_pOwner->m_nActiveEntry = m_nIndex;
    kit::Edit::OnLButtonDown(flags, pt);
}

void CSymbolEdit::OnSetFocus()
{
    const bool popupShown = m_pOwner->m_pPopup != nullptr && m_pOwner->m_pPopup->m_bShown != 0;
    m_bFocusJustGained = true;
    m_bTakeOnFocusPress = m_pOwner->m_nActiveEntry == m_nIndex && popupShown;
    kit::Edit::OnSetFocus();
}

void CSymbolEdit::OnMouseMove(unsigned flags, kit::Point pt)
{
    m_bFocusJustGained = false;
    kit::Edit::OnMouseMove(flags, pt);
}

void CSymbolEdit::OnChar(unsigned ch, unsigned repeat, unsigned flags)
{
    m_bFocusJustGained = false;
    kit::Edit::OnChar(ch, repeat, flags);
}

// Enter takes the selected symbol and never reaches the dialog's OK button.
bool CSymbolEdit::PreTranslateMessage(kit::Message& msg)
{
    if (msg.type == kit::Message::KeyDown && msg.key == kit::vk::Return) {
        m_pOwner->OnEntryKey(m_nIndex, 0, 1);
        return true;
    }
    return kit::Edit::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// CChipTreeCtrl

void CChipTreeCtrl::OnLButtonDown(unsigned flags, kit::Point pt)
{
    const kit::TreeItem item = hitTest(pt);
    if (item == nullptr)
        return;
    m_pszClicked = getItemText(item).substr(0, kClickedTextMax);
    if (!itemHasChildren(item))
        m_pszClicked.clear();
    kit::TreeCtrl::OnLButtonDown(flags, pt);
}

// ---------------------------------------------------------------------------
// CAddDeviceDlg

CAddDeviceDlg::CAddDeviceDlg(CDeviceListDlg* parent) : kit::Dialog(AddDeviceTemplate(), parent), m_pParent(parent)
{
    for (PinInfo& pin : m_pins)
        pin.Address.type = 255;
}

CAddDeviceDlg::CAddDeviceDlg(CDeviceListDlg* parent, std::string scl, std::string sda) : CAddDeviceDlg(parent)
{
    m_strScl = std::move(scl);
    m_strSda = std::move(sda);
}

CAddDeviceDlg::~CAddDeviceDlg()
{
    delete m_pPopup;
    // The window goes while the controls bound to it still exist.
    destroyWindow();
}

void CAddDeviceDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::ddxControl(dx, IDC_ADD2_ENTRY, m_entryAdd2);
    kit::ddxControl(dx, IDC_ADD1_ENTRY, m_entryAdd1);
    kit::ddxControl(dx, IDC_SDA_ENTRY, m_entrySda);
    kit::ddxControl(dx, IDC_SCL_ENTRY, m_entryScl);
    kit::ddxControl(dx, IDC_ADD_WARNING, m_btnWarning);
    kit::ddxControl(dx, IDC_CHIP_TREE, m_tree);
    kit::ddxText(dx, IDC_SCL_ENTRY, m_strScl);
    kit::ddxText(dx, IDC_SDA_ENTRY, m_strSda);
    kit::ddxText(dx, IDC_ADD1_ENTRY, m_strAdd1);
    kit::ddxText(dx, IDC_ADD2_ENTRY, m_strAdd2);
    kit::ddxCheck(dx, IDC_ADDRESS_A1, m_bA1);
    kit::ddxCheck(dx, IDC_ADDRESS_A2, m_bA2);
    kit::ddxCheck(dx, IDC_ADDRESS_A0, m_bA0);
}

bool CAddDeviceDlg::OnInitDialog()
{
    kit::Dialog::OnInitDialog();

    m_pPopup = new CSymbolPopup(this);
    m_pPopup->RequestPublics();
    m_pPopup->m_listBox.m_bShowVirtual = m_pParent->m_bShowVirtual;
    m_pPopup->m_listBox.m_bShowSfr = m_pParent->m_bShowSfr;
    m_pPopup->m_listBox.m_bShowPublic = m_pParent->m_bShowPublic;
    m_pPopup->createDialog();

    FillChipTree();

    setDlgItemText(IDC_ADDRESS_TEXT, "");
    setDlgItemText(IDC_ADD_STATUS, "");
    for (const AddressBox& box : kAddressBoxes)
        getDlgItem(box.id)->enableWindow(false);
    m_bA1 = m_bA2 = m_bA0 = 0;
    ShowExtraLines(false, false);
    m_bAdd1Enabled = m_bAdd2Enabled = 0;
    updateData(false);

    kit::ImageList warning(14, 14);
    warning.addStrip(artwork::WarningIcon(), kWarningIconMask);
    m_btnWarning.setIcon(warning, 0, 12, 12);
    m_btnWarning.showWindow(kit::SwHide);

    if (!m_strScl.empty()) {
        m_nActiveEntry = 0;
        ResolveEntry(m_strScl);
    }
    if (!m_strSda.empty()) {
        m_nActiveEntry = 1;
        ResolveEntry(m_strSda);
    }
    return true;
}

// One root item per chip with its pairs below it; the AddressSetup line
// follows the Address line. A chip without AddressSetup has no line there.
void CAddDeviceDlg::FillChipTree()
{
    for (const auto& [name, chip] : m_pParent->m_chips) {
        ChipProperties props;
        props.CopyProperties(chip);
        const kit::TreeItem root = m_tree.insertItem(name);
        const ChipProperty* setup = props.Find("AddressSetup");
        for (const auto& [key, property] : props) {
            if (key == "AddressSetup")
                continue;
            m_tree.insertItem(PropertyLine(property), root);
            if (key == "Address" && setup != nullptr)
                m_tree.insertItem(PropertyLine(*setup), root);
        }
    }
}

void CAddDeviceDlg::ShowExtraLines(bool show1, bool show2)
{
    const int cmd1 = show1 ? kit::SwShow : kit::SwHide;
    const int cmd2 = show2 ? kit::SwShow : kit::SwHide;
    getDlgItem(IDC_ADD1_LABEL)->showWindow(cmd1);
    getDlgItem(IDC_ADD1_ENTRY)->showWindow(cmd1);
    getDlgItem(IDC_ADD2_LABEL)->showWindow(cmd2);
    getDlgItem(IDC_ADD2_ENTRY)->showWindow(cmd2);
}

void CAddDeviceDlg::ShowPopup()
{
    if (m_pPopup == nullptr)
        return;
    m_pPopup->showWindow(kit::SwShowNoActivate);
    m_pPopup->m_bShown = 1;
}

void CAddDeviceDlg::HidePopup()
{
    if (m_pPopup == nullptr)
        return;
    m_pPopup->showWindow(kit::SwHide);
    m_pPopup->m_bShown = 0;
}

void CAddDeviceDlg::ShowWarning(const std::string& text)
{
    m_btnWarning.showWindow(kit::SwShow);
    setDlgItemText(IDC_ADD_STATUS, text);
}

std::string& CAddDeviceDlg::EntryText(int index)
{
    switch (index) {
    case 0:
        return m_strScl;
    case 1:
        return m_strSda;
    case 2:
        return m_strAdd1;
    default:
        return m_strAdd2;
    }
}

int CAddDeviceDlg::EntryId(int index)
{
    static constexpr int kIds[] = {IDC_SCL_ENTRY, IDC_SDA_ENTRY, IDC_ADD1_ENTRY, IDC_ADD2_ENTRY};
    return kIds[index & 3];
}

void CAddDeviceDlg::StoreSymbolClasses()
{
    m_pParent->m_bShowSfr = m_pPopup->m_listBox.m_bShowSfr;
    m_pParent->m_bShowVirtual = m_pPopup->m_listBox.m_bShowVirtual;
    m_pParent->m_bShowPublic = m_pPopup->m_listBox.m_bShowPublic;
}

bool CAddDeviceDlg::OnCommand(int id, int code)
{
    for (int index = 0; index < 4; ++index) {
        if (id != EntryId(index))
            continue;
        if (code == kit::EnChange)
            OnChangeEntry(index);
        else if (code == kit::EnSetFocus)
            OnSetFocusEntry(index);
        else if (code == kit::EnKillFocus)
            updateData(true);
        return true;
    }
    if (code == kit::BnClicked && (id == IDC_ADDRESS_A0 || id == IDC_ADDRESS_A1 || id == IDC_ADDRESS_A2)) {
        OnAddressBit(id);
        return true;
    }
    return kit::Dialog::OnCommand(id, code);
}

bool CAddDeviceDlg::OnNotify(int id, int code, const kit::NotifyData& data)
{
    if (id == IDC_CHIP_TREE && code == kit::NmClick) {
        OnChipClicked();
        data.result = 0;
        return true;
    }
    if (id == IDC_CHIP_TREE && code == kit::NmSetFocus) {
        OnTreeFocus();
        data.result = 0;
        return true;
    }
    return kit::Dialog::OnNotify(id, code, data);
}

void CAddDeviceDlg::OnMove(int x, int y)
{
    PlaceSymbolPopup();
    kit::Dialog::OnMove(x, y);
}

void CAddDeviceDlg::OnTreeFocus()
{
    HidePopup();
}

void CAddDeviceDlg::OnChipClicked()
{
    m_strChipName = m_tree.GetClickedText();
    if (m_strChipName.empty())
        return;
    setWindowText("I\u00b2C-Databace (" + m_strChipName + ")");
    ChipProperties props;
    if (const ChipProperties* chip = m_pParent->m_chips.Find(m_strChipName))
        props.CopyProperties(*chip);

    if (const ChipProperty* address = props.Find("Address")) {
        unsigned value = 0;
        if (std::sscanf(address->Value.c_str(), "%x", &value) == 1)
            m_nDevAddr = static_cast<int>(value);
        setDlgItemText(IDC_ADDRESS_TEXT, address->Value);
    } else {
        setDlgItemText(IDC_ADDRESS_TEXT, "");
    }

    for (const AddressBox& box : kAddressBoxes)
        getDlgItem(box.id)->enableWindow(false);
    ShowExtraLines(false, false);
    m_bAdd1Enabled = m_bAdd2Enabled = 0;
    if (const ChipProperty* setup = props.Find("AddressSetup")) {
        for (const AddressBox& box : kAddressBoxes)
            if (setup->Value.find(box.setupName) != std::string::npos)
                getDlgItem(box.id)->enableWindow(true);
    }
    m_bA1 = m_bA2 = m_bA0 = 0;

    const ChipProperty* add1 = props.Find("AddConnect");
    const ChipProperty* add2 = props.Find("AddConnect1");
    if (add1 != nullptr) {
        m_bAdd1Enabled = 1;
        setDlgItemText(IDC_ADD1_LABEL, add1->Value);
    }
    if (add2 != nullptr) {
        m_bAdd2Enabled = 1;
        setDlgItemText(IDC_ADD2_LABEL, add2->Value);
    }
    ShowExtraLines(add1 != nullptr, add2 != nullptr);
    updateData(false);
}

void CAddDeviceDlg::OnAddressBit(int id)
{
    updateData(true);
    HidePopup();
    for (const AddressBox& box : kAddressBoxes) {
        if (box.id != id)
            continue;
        const int ticked = id == IDC_ADDRESS_A0 ? m_bA0 : (id == IDC_ADDRESS_A1 ? m_bA1 : m_bA2);
        if (ticked != 0)
            m_nDevAddr |= box.bit;
        else
            m_nDevAddr &= 0xFF & ~box.bit;
    }
    setDlgItemText(IDC_ADDRESS_TEXT, "0x" + ToUpper(Format("%x", static_cast<unsigned>(m_nDevAddr))));
    updateData(false);
}

void CAddDeviceDlg::OnChangeEntry(int index)
{
    updateData(true);
    m_nActiveEntry = index;
    ResolveEntry(EntryText(index));
}

void CAddDeviceDlg::OnSetFocusEntry(int index)
{
    m_nActiveEntry = index;
    if (m_pPopup != nullptr && m_pPopup->m_bShown == 0) {
        ShowPopup();
        getDlgItem(EntryId(index))->setFocus();
    }
    ResolveEntry(EntryText(index));
}

PinInfo CAddDeviceDlg::DevicePin(int index, std::string role, const std::string& text) const
{
    PinInfo pin = m_pins[index];
    pin.length = 0;
    pin.SymbolName = std::move(role);
    pin.Symbol = text;
    return pin;
}

void CAddDeviceDlg::OnOK()
{
    updateData(true);
    auto refuse = [this](const std::string& text, int focusId) {
        if (!text.empty())
            ShowWarning(text);
        getDlgItem(focusId)->setFocus();
    };
    if (m_strChipName.empty())
        return refuse("Select an I\u00b2C-device", IDC_CHIP_TREE);
    if (m_strScl.empty())
        return refuse("Entry address for SCL", IDC_SCL_ENTRY);
    if (!ValidatePin(0))
        return refuse({}, IDC_SCL_ENTRY);
    if (m_strSda.empty())
        return refuse("Entry address for SDA", IDC_SDA_ENTRY);
    if (!ValidatePin(1))
        return refuse({}, IDC_SDA_ENTRY);
    const bool add1 = m_bAdd1Enabled == 1 && !m_strAdd1.empty();
    const bool add2 = m_bAdd2Enabled == 1 && !m_strAdd2.empty();
    if (add1 && !ValidatePin(2))
        return refuse({}, IDC_ADD1_ENTRY);
    if (add2 && !ValidatePin(3))
        return refuse({}, IDC_ADD2_ENTRY);

    DeviceInfo device;
    device.DevAddr = static_cast<uint32_t>(m_nDevAddr);
    device.DevName = m_strChipName;
    device.SCL_Info = DevicePin(0, "SCL", m_strScl);
    device.SDA_Info = DevicePin(1, "SDA", m_strSda);
    device.ADD1_Info = add1 ? DevicePin(2, getDlgItemText(IDC_ADD1_LABEL), m_strAdd1) : m_pins[2];
    device.ADD2_Info = add2 ? DevicePin(3, getDlgItemText(IDC_ADD2_LABEL), m_strAdd2) : m_pins[3];
    m_pParent->AddDevice(device);
    kit::Dialog::OnOK();
}

void CAddDeviceDlg::OnCancel()
{
    kit::Dialog::OnCancel();
}
