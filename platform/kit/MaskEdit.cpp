/*
 * Keeps typed text in the shape of a mask: characters, the blank, Backspace and Delete overwrite
 * positions and never insert or remove any, so fixed text keeps its place. The key handlers take a
 * padded copy of the window text from clearedSelection, change it at an input position found
 * forwards or backwards from the selection start, and pass it to rewrite, which updates the
 * member, the window and the parent in that order. Without a mask or a line edit widget they leave
 * the key to Edit.
 */
#include "kit/MaskEdit.h"

#include "kit/Graphics.h"
#include "kit/Private.h"
#include "kit/Services.h"

#include <QLineEdit>
#include <cctype>

namespace kit {

namespace {
constexpr char kPrompt = '_';

QLineEdit* lineEdit(const Window& w) { return qobject_cast<QLineEdit*>(w.widget()); }
}  // namespace

bool MaskEdit::isMaskChar(char m) { return m == '#' || m == '0' || m == '9' || m == 'H'; }

bool MaskEdit::maskAccepts(char m, char c) {
    // The ctype functions are undefined for negative values, which a plain char above 0x7F may be.
    const auto u = static_cast<unsigned char>(c);
    switch (m) {
    case '#': return std::isdigit(u) || c == ' ' || c == '+' || c == '-';
    case '0': return std::isdigit(u) != 0;
    case '9': return std::isdigit(u) || c == ' ';
    case 'H': return std::isxdigit(u) != 0;
    default: return false;
    }
}

bool MaskEdit::isInputPosition(int pos) const {
    return pos >= 0 && pos < int(mask_.size()) && isMaskChar(mask_[std::size_t(pos)]);
}

// Falls back to the prompt because setEditMask accepts an empty literal with any mask.
char MaskEdit::literalAt(int pos) const {
    if (pos >= 0 && pos < int(literal_.size())) return literal_[std::size_t(pos)];
    return kPrompt;
}

int MaskEdit::nextInputPosition(int from) const {
    for (int i = std::max(from, 0); i < int(mask_.size()); ++i)
        if (isInputPosition(i)) return i;
    return -1;
}

// Looks strictly before the given position. With mask "00-00" and before = 3, position 2 is fixed
// text, so the result is 1: Backspace behind the dash clears the digit in front of it.
int MaskEdit::previousInputPosition(int before) const {
    for (int i = std::min(before, int(mask_.size())) - 1; i >= 0; --i)
        if (isInputPosition(i)) return i;
    return -1;
}

void MaskEdit::afterCreate() { Edit::afterCreate(); }

bool MaskEdit::setEditMask(const std::string& mask, const std::string& literal,
                           const std::string& defaultText) {
    // Checked before anything is assigned, so a refused call leaves the old mask and text in
    // force.
    if (!literal.empty() && literal.size() != mask.size()) return false;
    mask_ = mask;
    literal_ = literal;
    default_ = defaultText;
    const std::string shown = defaultText.empty() ? literal : defaultText;
    text_ = shown;
    setWindowText(shown);
    // The kit's own font, whatever font the field was given before.
    setFont(dialogFont());
    return true;
}

// The window text as the kit works on it: padded to the mask's length.
static std::string paddedText(const std::string& text, const std::string& mask, const std::string& literal) {
    // With mask "00-00" and literal "__-__", the text "12" becomes "12-__". Longer text is not
    // cut. The handlers index the result with mask positions and rely on this minimum length.
    std::string t = text;
    while (t.size() < mask.size()) {
        const std::size_t i = t.size();
        t += i < literal.size() ? literal[i] : kPrompt;
    }
    return t;
}

// The end is exclusive. With start equal to end nothing is cleared and the result is just the
// padded text.
std::string MaskEdit::clearedSelection(int start, int end) const {
    std::string t = paddedText(getWindowText(), mask_, literal_);
    for (int i = std::max(start, 0); i < end && i < int(t.size()); ++i)
        if (isInputPosition(i)) t[std::size_t(i)] = literalAt(i);
    return t;
}

void MaskEdit::rewrite(const std::string& text) {
    // The member comes first so that a parent reading getText while it handles EnChange gets the
    // new text.
    text_ = text;
    setTextSilently(text);
    notifyParent(EnChange);
}

void MaskEdit::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
    if (mask_.empty() || !lineEdit(*this)) {
        Edit::OnKeyDown(key, repeat, flags);
        return;
    }
    text_ = getWindowText();
    int start = 0, end = 0;
    getSel(start, end);
    switch (key) {
    case vk::Back: {
        std::string t = clearedSelection(start, end);
        int caret = start;
        if (start == end) {
            const int p = previousInputPosition(start);
            if (p < 0) return;
            t[std::size_t(p)] = literalAt(p);
            caret = p;
        }
        rewrite(t);
        setSel(caret, caret);
        return;
    }
    case vk::Delete: {
        std::string t = clearedSelection(start, end);
        if (start == end) {
            const int p = nextInputPosition(start);
            if (p < 0) return;
            t[std::size_t(p)] = literalAt(p);
        }
        rewrite(t);
        setSel(start, start);
        return;
    }
    case vk::Space: {
        std::string t = clearedSelection(start, end);
        const int p = nextInputPosition(start);
        if (p < 0) return;
        t[std::size_t(p)] = maskAccepts(mask_[std::size_t(p)], ' ') ? ' ' : literalAt(p);
        rewrite(t);
        setSel(p + 1, p + 1);
        return;
    }
    default:
        Edit::OnKeyDown(key, repeat, flags);
        return;
    }
}

void MaskEdit::OnChar(unsigned ch, unsigned repeat, unsigned flags) {
    if (mask_.empty() || !lineEdit(*this)) {
        Edit::OnChar(ch, repeat, flags);
        return;
    }
    // Tab has to leave before the control character test below, which would swallow it.
    if (ch == '\t') {
        Edit::OnChar(ch, repeat, flags);
        return;
    }
    text_ = getWindowText();
    // Control characters and the blank (handled at key down) change nothing.
    if (ch < 0x20 || ch == ' ') return;
    int start = 0, end = 0;
    getSel(start, end);
    const int p = nextInputPosition(start);
    // Anything beyond ASCII becomes '\0' and is refused. A bare narrowing could turn it into an
    // acceptable character: 0x130 would arrive as 0x30, the digit '0'.
    const char c = ch < 0x80 ? char(ch) : '\0';
    if (p < 0 || !c || !maskAccepts(mask_[std::size_t(p)], c)) {
        beep();
        return;
    }
    std::string t = clearedSelection(start, end);
    rewrite(t);
    t[std::size_t(p)] = c;
    rewrite(t);
    // With mask "00-00" and the caret at 2, the digit lands at 3 and the caret goes to 4.
    setSel(p + 1, p + 1);
}

void MaskEdit::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    if (!mask_.empty()) out += " mask \"" + mask_ + "\"";
    out += '\n';
}

}  // namespace kit
