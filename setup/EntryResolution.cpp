// Connection-entry resolution of the add-device dialog: an entry's text
// becomes its line's PinInfo through the host's symbols and the popup's
// virtual registers; a text that names nothing moves the popup's selection
// to the nearest symbol.
#include "base/NumberText.h"
#include "host/HostLink.h"
#include "kit/ListBox.h"
#include "setup/AddDeviceDlg.h"
#include "setup/SymbolPopup.h"

namespace {

constexpr uint32_t kTypeBit = 1;
constexpr uint32_t kTypeFloat = 10;
constexpr uint32_t kTypeDouble = 11;
constexpr uint64_t kDataSpace = 0xF0;

// Position of the first c in text, -1 when absent.
int PositionOf(const std::string& text, char c)
{
    const size_t at = text.find(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

uint32_t UpperHalf(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}

uint64_t SpaceOf(uint64_t value)
{
    return (value >> 24) & 0xFF;
}

bool IsSfrAddress(uint64_t value)
{
    return (value & 0xFFFF) >= 0x80;
}

// A bit symbol's value becomes its byte's address in the same space; the
// mask selects its bit.
void ConvertBitSymbol(PinInfo& pin)
{
    const uint32_t v = static_cast<uint32_t>(pin.Address.val);
    const uint32_t byte = (v >> 3) & 0x1FFF;
    const uint32_t bit = v & 7;
    pin.Address.val = (v & 0xFF000000u) + byte;
    pin.SFR = byte >= 0x80 ? 1 : 0;
    pin.MASK = static_cast<uint8_t>(1u << bit);
}

// The width class of a host type code; other codes leave length as it is.
void SetLength(PinInfo& pin)
{
    const uint32_t type = pin.Address.type;
    if (type == 1)
        pin.length = 0;
    else if (type == 2 || type == 3)
        pin.length = 1;
    else if (type >= 4 && type <= 7)
        pin.length = 2;
    else if (type >= 8 && type <= 11)
        pin.length = 4;
    else if ((type >= 12 && type <= 18) || type == 255)
        pin.length = 255;
}

// The first item that begins with the text's leading n characters, for n
// from the whole text down to 2; then the items of the characters below the
// first one, wrapping from 0 to 255. LbErr for an empty list.
int NearestItem(const kit::ListBox& list, const std::string& text)
{
    for (size_t n = text.size(); n >= 1; --n) {
        if (const int found = list.findString(-1, text.substr(0, n)); found != kit::LbErr)
            return found;
        if (n <= 2)
            break;
    }
    const unsigned first = static_cast<unsigned char>(text[0]);
    for (unsigned step = 1; step <= 255; ++step) {
        const unsigned code = (first - step) & 0xFF;
        const std::string prefix = code == 0 ? std::string() : std::string(1, static_cast<char>(code));
        if (const int found = list.findString(-1, prefix); found != kit::LbErr)
            return found;
    }
    return kit::LbErr;
}

}  // namespace

void CAddDeviceDlg::ResolveEntry(std::string text)
{
    if (m_pPopup != nullptr && m_pPopup->m_bShown == 1)
        PlaceSymbolPopup();
    PinInfo& pin = m_pins[m_nActiveEntry];
    pin.SFR = 0;
    pin.VTREG = 0;
    if (text.empty())
        return;
    std::erase(text, ' ');

    pin.Address = LookupSymbol(text);
    if (pin.Address.Ok == 1) {
        if (pin.Address.type == kTypeBit) {
            ConvertBitSymbol(pin);
        } else {
            const uint64_t val = pin.Address.val;
            pin.SFR = UpperHalf(val) == 0 && SpaceOf(val) == kDataSpace && IsSfrAddress(val) ? 1 : 0;
            pin.MASK = 0xFF;
        }
    } else {
        ResolveBitEntry(text);
    }

    kit::ListBox* list = m_pPopup != nullptr ? &m_pPopup->m_listBox : nullptr;
    if (pin.Address.Ok != 0) {
        SetLength(pin);
        if (list != nullptr)
            if (const int item = list->findString(-1, text); item != kit::LbErr)
                list->setCurSel(item);
        return;
    }

    // The text names nothing: search from its part that may still name one.
    const int d = PositionOf(text, '.');
    const int c = PositionOf(text, '^');
    const int length = static_cast<int>(text.size());
    if (d >= 1 && c >= 1) {
        if (length == d + 1 || length == c + 1)
            return;
        text.erase(0, static_cast<size_t>(d) + 1);
    } else if (d >= 1 || c >= 1) {
        const int s = d >= 1 ? d : c;
        pin.Address = LookupSymbol(text.substr(0, static_cast<size_t>(s)));
        if (length == s + 1)
            return;
    }

    if (m_pPopup != nullptr && m_pPopup->m_bShown != 1)
        ShowPopup();
    getDlgItem(EntryId(m_nActiveEntry))->setFocus();
    // A text of blanks only is searched as "a".
    const std::string search = text.empty() ? std::string("a") : text;
    if (list != nullptr)
        if (const int item = NearestItem(*list, search); item != kit::LbErr)
            list->setCurSel(item);
}

void CAddDeviceDlg::ResolveBitEntry(std::string text)
{
    PinInfo& pin = m_pins[m_nActiveEntry];
    std::string name = text;
    bool bitGiven = false;
    uint8_t bitMask = 0;
    if (PositionOf(text, '.') >= 1 || PositionOf(text, '^') >= 1) {
        const size_t separator = text.find('.') != std::string::npos ? text.find('.') : text.find('^');
        name = text.substr(0, separator);
        const std::string bit = text.substr(separator + 1);
        // A bit number that is no decimal number counts as none given.
        if (const std::optional<int> number = LeadingNumber(bit)) {
            bitGiven = true;
            bitMask = static_cast<uint8_t>((1u << (static_cast<unsigned>(*number) & 31u)) & 0xFF);
        }
    }

    pin.Address = LookupSymbol(name);
    if (pin.Address.Ok == 1) {
        const uint32_t type = pin.Address.type;
        if (type == kTypeBit || type == kTypeFloat || type == kTypeDouble) {
            EntryText(m_nActiveEntry) = name;
            updateData(false);
        }
        pin.MASK = bitGiven ? bitMask : 0;
        const uint64_t val = pin.Address.val;
        if (UpperHalf(val) == 0 && SpaceOf(val) == kDataSpace) {
            if (type == kTypeBit)
                ConvertBitSymbol(pin);
            pin.SFR = IsSfrAddress(pin.Address.val) ? 1 : 0;
        }
        return;
    }

    const SymbolEntry* vtreg = m_pPopup != nullptr ? m_pPopup->FindVtreg(name) : nullptr;
    if (vtreg == nullptr)
        return;
    pin.Address.Ok = 1;
    pin.VTREG = 1;
    pin.Address.type = static_cast<uint32_t>(vtreg->type);
    pin.MASK = bitGiven ? bitMask : 0xFF;
    if (pin.Address.type == kTypeFloat) {
        EntryText(m_nActiveEntry) = name;
        updateData(false);
    }
}

int CAddDeviceDlg::ValidatePin(int index)
{
    const PinInfo& pin = m_pins[index];
    if (pin.Address.Name.empty()) {
        ShowWarning("No connection found");
        return 0;
    }
    if (index <= 1 && pin.MASK == 0) {
        ShowWarning(pin.Address.Name + " is not a bitaddress for " + (index == 0 ? "SCL" : "SDA"));
        return 0;
    }
    return 1;
}

void CAddDeviceDlg::OnEntryKey(int index, int delta, int take)
{
    if (m_pPopup == nullptr || m_pPopup->m_bShown != 1)
        return;
    kit::ListBox& list = m_pPopup->m_listBox;
    const int selection = list.getCurSel();
    if (selection < 0)
        return;
    if (take) {
        const std::string text = CutAtParenthesis(list.getText(selection));
        EntryText(index) = text;
        HidePopup();
        m_nActiveEntry = index;
        ResolveEntry(text);
        updateData(false);
        return;
    }
    const int target = selection - delta;
    if (target >= 0 && target < list.getCount())
        list.setCurSel(target);
}

void CAddDeviceDlg::OnSymbolPicked(std::string text)
{
    text = CutAtParenthesis(text);
    getDlgItem(EntryId(m_nActiveEntry))->setFocus();
    EntryText(m_nActiveEntry) = text;
    HidePopup();
    ResolveEntry(text);
    updateData(false);
}

void CAddDeviceDlg::PlaceSymbolPopup()
{
    if (m_pPopup == nullptr || !m_pPopup->isCreated())
        return;
    const kit::Window* entry = getDlgItem(EntryId(m_nActiveEntry));
    if (entry == nullptr)
        return;
    const kit::Rect below = entry->getWindowRect();
    const kit::Rect popup = m_pPopup->getWindowRect();
    m_pPopup->moveWindow(below.left, below.bottom, popup.width(), popup.height(), true);
    m_pPopup->redrawWindow();
}
