/*
 * Fills, draws and serves the popup list from which a connection entry's symbol is picked. The
 * host logs its symbol directories to listing files, whose lines become public names and virtual
 * registers and are merged into one sorted list. Refill shows the names from it that pass the
 * three filters, judged by the address the host gives for each, so the listings must be read
 * first. Moving the mouse up or down over the list brings a tip with the symbol's place and type.
 * A double-click passes the text to the owner dialog and hides the popup.
 */
#include "setup/SymbolPopup.h"

#include <algorithm>
#include <cctype>

#include "base/FileError.h"
#include "base/Format.h"
#include "base/TextFile.h"
#include "host/HostLink.h"
#include "res/Artwork.h"
#include "res/SymbolPopupTemplate.h"
#include "setup/AddDeviceDlg.h"

namespace {

constexpr kit::Color kSymbolImageMask = kit::rgb(0x00, 0x80, 0x80);
// Width kept free at the left of a row: 16 pixels for the image and 2 as a gap.
constexpr int kImageCell = 18;
constexpr uint32_t kTypeBit = 1;
constexpr uint32_t kTypeUndef = 255;
constexpr const char* kWhiteSpace = " \t\r\n\f\v";

// Indexed by the host's type code, so the order is fixed: 1 is bit, 9 ulong, 10 float. The codes
// in VtregTypeCode are positions in this table.
const char* const kTypeNames[] = {
    "void", "bit",  "char",  "uchar", "int",    "uint",   "short",  "ushort", "long", "ulong",
    "float", "double", "ptr", "union", "struct", "func", "string", "enum",   "field",
};

std::string TrimLeading(const std::string& text)
{
    const size_t first = text.find_first_not_of(kWhiteSpace);
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The type code of a "vtreg.dat" type word; -1 for a word not recognised.
int VtregTypeCode(const std::string& word)
{
    static const std::pair<const char*, int> kWords[] = {{"ulong", 9}, {"uchar", 3}, {"uint", 5}, {"float", 10}};
    for (const auto& [text, code] : kWords)
        if (word == text)
            return code;
    return -1;
}

kit::ImageList LoadSymbolImages()
{
    kit::ImageList images(16, 14);
    images.addStrip(artwork::SymbolImages(), kSymbolImageMask);
    return images;
}

}  // namespace

// Takes off the "(address)" that PublicsLineEntry appends: "led(D:0x20)" gives "led". Without a
// parenthesis find gives npos, and substr then returns the whole text.
std::string CutAtParenthesis(const std::string& text)
{
    return text.substr(0, text.find('('));
}

// Takes the first two words of a line, the address and the name, and swaps them: "  D:0x20  led
// uchar" gives "led(D:0x20)". A blank must follow the name; a line that ends with it is refused.
// On false, entry is left as it was.
bool PublicsLineEntry(const std::string& line, std::string& entry)
{
    // Symbols in code space are left out of the list.
    if (line.find(" C:0x") != std::string::npos)
        return false;
    const std::string text = TrimLeading(line);
    const size_t space = text.find(' ');
    if (space == std::string::npos)
        return false;
    const std::string address = text.substr(0, space);
    const std::string rest = TrimLeading(text.substr(space + 1));
    const size_t end = rest.find(' ');
    if (end == std::string::npos)
        return false;
    entry = rest.substr(0, end) + "(" + address + ")";
    return true;
}

// type goes in and out: it carries the last recognised type from line to line. "t0: uint, 5" sets
// it to 5; a following "t1: 7" has no comma, so its type word is empty and t1 is listed with type
// 5 as well.
bool VtregLineEntry(const std::string& line, int32_t& type, SymbolEntry& entry)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string afterColon = line.substr(colon + 1);
    const size_t comma = afterColon.find(',');
    const std::string word = comma == std::string::npos ? std::string() : TrimLeading(afterColon.substr(0, comma));
    if (const int code = VtregTypeCode(word); code >= 0)
        type = code;
    entry = {TrimLeading(line.substr(0, colon)), type};
    return true;
}

// Compares without regard to case, and a name that begins another comes first: "led" stands before
// "LED1". "led" and "LED" give 0, so their order after sorting is not fixed.
int CompareSymbolNames(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values other than EOF, hence the casts.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void SortNoCase(std::vector<std::string>& names)
{
    // std::sort needs a strict order, so equal names must compare as false; "< 0" sees to that.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareSymbolNames(a, b) < 0; });
}

std::string SymbolTypeLine(uint32_t type)
{
    if (type < std::size(kTypeNames))
        return std::string("Typ: ") + kTypeNames[type];
    if (type == kTypeUndef)
        return "Typ: undef";
    // Codes from 19 to 254 have no name and give an empty line.
    return {};
}

// ---------------------------------------------------------------------------
// CSymbolListBox

void CSymbolListBox::Populate()
{
    // A list that already has entries is not read again, because the Read methods append and would
    // double it. A listing that gave nothing is tried again at the next call.
    if (m_pOwner->m_publics.empty())
        m_pOwner->ReadPublics();
    if (m_pOwner->m_vtregs.empty())
        m_pOwner->ReadVtregs();
    Refill();
}

// False for the registers and bits that stay out of the list even when the SFR filter is on. Bits
// are compared by bit address, the byte times 8 plus the bit number: 0xD0 * 8 + 0 is 0x680.
bool CSymbolListBox::IsListedSfr(uint32_t value)
{
    switch (value) {
    case 0xF0000081:  // SP
    case 0xF0000082:  // DPL
    case 0xF0000083:  // DPH
    case 0xF00000D0:  // PSW
    case 0xF00000E0:  // ACC
    case 0xF00000F0:  // B
    case 0xF0000680:  // PSW bits 0, 1, 2, 5, 6, 7
    case 0xF0000681:
    case 0xF0000682:
    case 0xF0000685:
    case 0xF0000686:
    case 0xF0000687:
    case 0xF00006C4:  // bit 4 of SFR 0xD8
        return false;
    default:
        return true;
    }
}

// Gives the image for a name, or -1 when its filter hides it. The top byte of the address picks
// the space, and within 0xF0 the limit 0x80 parts data from SFRs: 0xF0000020 follows the public
// filter, 0xF0000090 the SFR filter. Space 0xF1 is shown whatever the filters say, and spaces not
// tested here follow the virtual filter.
int CSymbolListBox::ImageOf(const std::string& name) const
{
    const uint64_t value = LookupSymbol(name).val;
    const uint64_t space = value >> 24;
    const bool sfrAddress = (value & 0xFFFF) >= 0x80;
    if (space == 0x01)
        return m_bShowPublic == 1 ? kImageXdata : -1;
    if (space == 0xF0 && !sfrAddress)
        return m_bShowPublic == 1 ? kImageData : -1;
    if (space == 0xF0)
        return m_bShowSfr == 1 && IsListedSfr(static_cast<uint32_t>(value)) ? kImageSfr : -1;
    if (space == 0xF1)
        return kImageXdata;
    return m_bShowVirtual == 1 ? kImageVirtual : -1;
}

void CSymbolListBox::Refill()
{
    setItemHeight(0, m_nItemHeight);
    // Emptied first, so that a refill after a filter change does not list names twice.
    resetContent();
    for (const std::string& symbol : m_pOwner->m_symbols) {
        // The address suffix has to go before the lookup, which takes the bare name.
        const std::string name = CutAtParenthesis(symbol);
        if (const int image = ImageOf(name); image >= 0)
            AddSymbol(name, image);
    }
}

int CSymbolListBox::AddSymbol(const std::string& text, int image)
{
    const int index = addString(text);
    // The image index travels as item data, where DrawItem finds it. A negative index means that
    // the item was not added.
    if (index >= 0)
        setItemData(index, static_cast<std::uintptr_t>(image));
    invalidate(true);
    return index;
}

// Gives the tip's first line and, through type, the code for its second. A name the host does not
// know takes its type from the virtual registers, or undefined if it is not there either.
std::string CSymbolListBox::SymbolPlaceLine(const std::string& name, uint32_t& type) const
{
    const AddressInfo address = LookupSymbol(name);
    type = address.type;
    if (address.Ok != 1) {
        const SymbolEntry* vtreg = m_pOwner->FindVtreg(name);
        type = vtreg ? static_cast<uint32_t>(vtreg->type) : kTypeUndef;
        return "VTREG: ----";
    }
    const uint64_t value = address.val;
    const unsigned low = static_cast<unsigned>(value & 0xFFFF);
    switch (value >> 24) {
    case 0x01:
        return Format("XDATA: 0x%x", low);
    case 0xF0:
        if (low < 0x80)
            return Format("DATA: 0x%x", low);
        // A bit's address holds byte and bit number together: 0xF0000687 shifted by 3 and masked
        // with 0x1FFF gives 0xD0, the low three bits give 7, and the line reads "SFR: 0xd0^7". The
        // mask drops the bits of the space.
        if (type == kTypeBit)
            return Format("SFR: 0x%02x^%d", static_cast<unsigned>((value >> 3) & 0x1FFF), static_cast<int>(value & 7));
        return Format("SFR: 0x%02x", low);
    case 0xF1:
        return {};
    case 0xF3:
        return Format("IDATA: 0x%x", low);
    default:
        return "VTREG: ----";
    }
}

void CSymbolListBox::ShowSymbolTip(kit::Point pt)
{
    // The row under the mouse: with row 5 on top, a height of 16 and y at 35, 35 / 16 is 2 and the
    // index 7. Below the last item the index reaches the count, and the tip stays as it was.
    const int index = getTopIndex() + pt.y / m_nItemHeight;
    if (index >= getCount() || index < 0)
        return;
    uint32_t type = kTypeUndef;
    const std::string place = SymbolPlaceLine(getText(index), type);
    CInfoTip& tip = m_pOwner->m_tip;
    // The old tip goes first, since its text belongs to another row.
    tip.RemoveTip(IDC_SYMBOL_LIST);
    tip.AddTip(IDC_SYMBOL_LIST, {place, SymbolTypeLine(type)}, kTipBackColor, kTipTextColor);
    tip.TrackMouse(pt);
    m_ptLastMouse = pt;
}

void CSymbolListBox::OnMouseMove(unsigned flags, kit::Point pt)
{
    kit::ListBox::OnMouseMove(flags, pt);
    // A sideways move stays on the same row, so the tip need not be built and the host not asked
    // again.
    if (pt.y != m_ptLastMouse.y)
        ShowSymbolTip(pt);
}

void CSymbolListBox::MeasureItem(int& height)
{
    // The same height that Refill sets and ShowSymbolTip divides by; the three must agree or the
    // tip names the wrong row.
    height = m_nItemHeight;
}

void CSymbolListBox::DrawItem(kit::DrawItemStruct& dis)
{
    kit::Dc& dc = *dis.dc;
    const kit::Rect& item = dis.rcItem;
    // A negative id stands for no item, as in an empty list, where only the focus can be drawn.
    if (dis.itemID < 0) {
        if (dis.itemAction & kit::oda::Focus)
            dc.drawFocusRect(item);
        return;
    }
    const bool images = m_pImageList != nullptr && !m_pImageList->isEmpty();
    kit::Rect filled = item;
    kit::Rect text = item;
    if (images) {
        filled.left = item.left + kImageCell;
        text.left = item.left + kImageCell;
    }
    text.top = item.top + 1;
    const bool selected = (dis.itemState & kit::ods::Selected) != 0;
    // The highlight leaves out the image cell, which is painted white so that the image keeps a
    // plain ground.
    if (selected && (dis.itemAction & (kit::oda::DrawEntire | kit::oda::Select))) {
        dc.fillSolidRect(filled, kit::sysColor(kit::ColorHighlight));
        if (images)
            dc.fillSolidRect({item.left, item.top, kImageCell, item.bottom}, kit::rgb(255, 255, 255));
    } else if (!selected && (dis.itemAction & kit::oda::Select)) {
        // A row that has just lost the selection is cleared here, or its highlight would remain.
        dc.fillSolidRect(filled, kit::sysColor(kit::ColorWindow));
    }
    if (dis.itemAction & kit::oda::Focus)
        dc.drawFocusRect(item);

    const bool wasTransparent = dc.isTransparent();
    const kit::Color oldColor = dc.textColor();
    // Transparent text lets the highlight painted above show through. The mode and the colour are
    // put back at the end because the device context belongs to the caller.
    dc.setTransparent(true);
    if (selected)
        dc.setTextColor(kit::sysColor(kit::ColorHighlightText));
    else if (dis.itemState & kit::ods::Disabled)
        dc.setTextColor(kit::sysColor(kit::ColorGrayText));
    else
        dc.setTextColor(kit::sysColor(kit::ColorWindowText));

    if (images && dis.itemData != static_cast<std::uintptr_t>(-1))
        m_pImageList->draw(dc, static_cast<int>(dis.itemData), {item.left, item.top});

    unsigned flags = kit::dt::SingleLine | kit::dt::VCenter;
    if (getStyle() & kit::lbs::UseTabStops)
        flags |= kit::dt::ExpandTabs;
    const std::string label = getText(dis.itemID);
    kit::Rect measured = text;
    // The first call only measures and fits the rectangle to the text; the second draws into it.
    dc.drawText(label, measured, flags | kit::dt::CalcRect);
    dc.drawText(label, measured, flags);

    dc.setTransparent(wasTransparent);
    dc.setTextColor(oldColor);
}

// ---------------------------------------------------------------------------
// CSymbolPopup

CSymbolPopup::CSymbolPopup(CAddDeviceDlg* owner)
    : kit::Dialog(SymbolPopupTemplate(), owner), m_pOwner(owner)
{
}

// Matches the exact case, unlike the sorting. The pointer leads into m_vtregs and must not be kept
// across ReadVtregs, whose appends can move the entries.
const SymbolEntry* CSymbolPopup::FindVtreg(const std::string& name) const
{
    for (const SymbolEntry& entry : m_vtregs)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void CSymbolPopup::RequestPublics()
{
    g_hostFuncs.AgsiExecuteCommand("Log >publics.dat");
    g_hostFuncs.AgsiExecuteCommand("dir public");
    g_hostFuncs.AgsiExecuteCommand("log off");
}

// The order matters: the log is opened, the directory is written into it, and "log off" ends it
// before ReadVtregs opens the file.
void CSymbolPopup::RequestVtregs()
{
    g_hostFuncs.AgsiExecuteCommand("Log >vtreg.dat");
    g_hostFuncs.AgsiExecuteCommand("dir vtreg");
    g_hostFuncs.AgsiExecuteCommand("log off");
}

void CSymbolPopup::RebuildSymbols()
{
    // Starts afresh from the public names, so that running after each of the two listings doubles
    // nothing. Public names keep their "(address)" here, while virtual registers are bare names.
    m_symbols = m_publics;
    for (const SymbolEntry& entry : m_vtregs)
        m_symbols.push_back(entry.name);
    SortNoCase(m_symbols);
}

int CSymbolPopup::ReadPublics()
{
    const int error = ReadTextLines(kPublicsListing, [this](const std::string& line) {
        std::string entry;
        if (PublicsLineEntry(line, entry))
            m_publics.push_back(entry);
    });
    // After an error the merged list stays as it was, though lines read before the error remain in
    // m_publics. The result is 0 either way.
    if (error != 0)
        ReportFileError(error, kPublicsListing);
    else
        RebuildSymbols();
    return 0;
}

int CSymbolPopup::ReadVtregs()
{
    // A file whose first lines name no known type lists them as undefined.
    int32_t type = static_cast<int32_t>(kTypeUndef);
    // type is captured by reference so that it lasts from one line to the next.
    const int error = ReadTextLines(kVtregListing, [this, &type](const std::string& line) {
        SymbolEntry entry;
        if (VtregLineEntry(line, type, entry))
            m_vtregs.push_back(entry);
    });
    if (error != 0)
        ReportFileError(error, kVtregListing);
    else
        RebuildSymbols();
    return 0;
}

void CSymbolPopup::DoDataExchange(kit::DataExchange& dx)
{
    kit::ddxControl(dx, IDC_FILTER_PUBLIC, m_btnPublic);
    kit::ddxControl(dx, IDC_FILTER_VIRTUAL, m_btnVirtual);
    kit::ddxControl(dx, IDC_FILTER_SFR, m_btnSfr);
    kit::ddxControl(dx, IDC_SYMBOL_LIST, m_listBox);
}

bool CSymbolPopup::OnInitDialog()
{
    kit::Dialog::OnInitDialog();
    m_imageList = LoadSymbolImages();
    // Must come before Populate, which reads the listing that this request makes the host write.
    RequestVtregs();
    // The box keeps a pointer, so the images are held in a member of the popup and not in a local.
    m_listBox.m_pImageList = &m_imageList;
    m_listBox.Populate();
    m_tip.SetParentWnd(this);
    SetFilterImage(m_btnSfr, m_listBox.m_bShowSfr, kImageSfr, kImageSfrOff);
    SetFilterImage(m_btnVirtual, m_listBox.m_bShowVirtual, kImageVirtual, kImageVirtualOff);
    SetFilterImage(m_btnPublic, m_listBox.m_bShowPublic, kImageData, kImageDataOff);
    return true;
}

bool CSymbolPopup::PreTranslateMessage(kit::Message& msg)
{
    // Scrolling moves other rows under the mouse, and the tip would then describe the wrong
    // symbol.
    if (msg.type == kit::Message::VScroll)
        m_tip.RemoveTip(IDC_SYMBOL_LIST);
    return kit::Dialog::PreTranslateMessage(msg);
}

bool CSymbolPopup::OnCommand(int id, int code)
{
    if (id == IDC_SYMBOL_LIST && code == kit::LbnDblClk) {
        OnDblclkList();
        return true;
    }
    if (code == kit::BnClicked) {
        switch (id) {
        case IDC_FILTER_SFR:
            OnToggleSfr();
            return true;
        case IDC_FILTER_VIRTUAL:
            OnToggleVirtual();
            return true;
        case IDC_FILTER_PUBLIC:
            OnTogglePublic();
            return true;
        default:
            break;
        }
    }
    return kit::Dialog::OnCommand(id, code);
}

void CSymbolPopup::OnDblclkList()
{
    const int selection = m_listBox.getCurSel();
    if (selection < 0)
        return;
    m_pOwner->OnSymbolPicked(m_listBox.getText(selection));
    // Hidden again after the pick, because OnSymbolPicked resolves the text and ResolveEntry calls
    // ShowPopup when the text names nothing.
    m_bShown = 0;
    showWindow(kit::SwHide);
}

void CSymbolPopup::SetFilterImage(kit::IconButton& button, int filter, int onImage, int offImage)
{
    button.setIcon(LoadSymbolImages(), filter == 1 ? onImage : offImage, 16, 16);
}

// filter must be one of the list box's own flags, because Refill reads them there. It is kept at 0
// or 1, as ImageOf tests for exactly 1. The button is repainted before the refill, which asks the
// host about every symbol, and the owner stores the filters last, when they have their new values.
void CSymbolPopup::Toggle(int& filter, kit::IconButton& button, int onImage, int offImage)
{
    filter = filter != 0 ? 0 : 1;
    SetFilterImage(button, filter, onImage, offImage);
    updateWindow();
    m_listBox.Refill();
    m_pOwner->StoreSymbolClasses();
}

void CSymbolPopup::OnToggleSfr()
{
    Toggle(m_listBox.m_bShowSfr, m_btnSfr, kImageSfr, kImageSfrOff);
}

void CSymbolPopup::OnToggleVirtual()
{
    Toggle(m_listBox.m_bShowVirtual, m_btnVirtual, kImageVirtual, kImageVirtualOff);
}

// This filter governs XDATA symbols as well as those in data space below 0x80, although its button
// carries the data image.
void CSymbolPopup::OnTogglePublic()
{
    Toggle(m_listBox.m_bShowPublic, m_btnPublic, kImageData, kImageDataOff);
}
