/*
 * Shows a block of bytes as rows of address, hex and ASCII, and lets typing overwrite them in
 * place without changing their number. HexView holds the bytes, the options and the caret;
 * HexViewWidget scrolls and paints, reading them back through its owner pointer. rowText() makes
 * the text for painting and for the dump, and hexColumn() and asciiColumn() repeat its layout for
 * the caret and the mouse, so the three must change together. New data or options go through
 * refresh() to renew the scroll ranges, and the caret moves through setCaret().
 */
#include "kit/HexView.h"

#include "kit/Private.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kit {

namespace {

std::string hex2(unsigned v) {
    char buf[4];
    // The mask keeps the result at two digits, which fit the buffer with the closing zero.
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
    return buf;
}

int hexDigit(unsigned ch) {
    if (ch >= '0' && ch <= '9') return int(ch - '0');
    if (ch >= 'a' && ch <= 'f') return int(ch - 'a' + 10);
    if (ch >= 'A' && ch <= 'F') return int(ch - 'A' + 10);
    return -1;
}

}  // namespace

// Places are counted in character cells of the width of '0', so the columns line up only with a
// fixed-width font.
class HexViewWidget : public QAbstractScrollArea {
public:
    HexViewWidget(HexView* owner, QWidget* parent) : QAbstractScrollArea(parent), owner_(owner) {
        setFont(mapFont("Courier New", 12));
        viewport()->setFont(font());
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(true);
        viewport()->setBackgroundRole(QPalette::Base);
    }

    // Once detached, updateScroll() and paintEvent() return at once. The column methods below do
    // not test owner_ and may be called only while it is set.
    void detach() { owner_ = nullptr; }
    int lineHeight() const { return QFontMetrics(font()).height(); }
    int charWidth() const { return QFontMetrics(font()).horizontalAdvance('0'); }
    // Counts whole rows, and at least one, so that paging and scrolling still move when the view
    // is lower than a line.
    int visibleRows() const { return std::max(1, viewport()->height() / std::max(lineHeight(), 1)); }

    void updateScroll() {
        if (!owner_) return;
        const int rows = owner_->rowCount();
        // The last position shows the last full page: 100 rows with 20 visible scroll to 80 at
        // most.
        verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows()));
        verticalScrollBar()->setPageStep(visibleRows());
        const int width = int(owner_->rowText(0).size() + 2) * charWidth();
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        viewport()->update();
    }

    // Refuses Qt's focus change so that Tab arrives as a key, which OnKeyDown() uses to switch
    // between hex and ASCII.
    bool focusNextPrevChild(bool) override { return false; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        // A new height changes the number of visible rows, and with it the scroll ranges.
        updateScroll();
    }
    // No pixels are moved: paintEvent() works from the scroll bars' values, so a repaint is
    // enough.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent*) override {
        if (!owner_) return;
        QPainter p(viewport());
        p.setFont(font());
        const int lh = lineHeight();
        const int cw = charWidth();
        const int top = verticalScrollBar()->value();
        // OnLButtonDown() undoes this same shift, the margin of 2 pixels included; change both
        // together.
        const int dx = -horizontalScrollBar()->value() + 2;
        const QFontMetrics fm(font());
        // Runs one row past the whole ones to fill the partly visible line at the bottom.
        for (int r = 0; r <= visibleRows(); ++r) {
            const int row = top + r;
            if (row >= owner_->rowCount()) break;
            const int y = r * lh;
            p.setPen(palette().color(QPalette::Text));
            p.drawText(dx, y + fm.ascent(), detail::qs(owner_->rowText(row)));
        }
        // Caret cell.
        const int caret = owner_->caret_;
        if (hasFocus() && caret < int(owner_->data_.size())) {
            const int row = caret / owner_->perRow_;
            const int col = owner_->caretAscii_ ? asciiColumn(caret % owner_->perRow_)
                                                : hexColumn(caret % owner_->perRow_);
            if (col >= 0 && row >= top && row <= top + visibleRows()) {
                const QRect cell(dx + col * cw, (row - top) * lh, cw * (owner_->caretAscii_ ? 1 : 2), lh);
                // XOR with white inverts the cell, so the character under the caret stays
                // readable.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.fillRect(cell, Qt::white);
            }
        }
    }

public:
    int addressWidth() const { return owner_->showAddress_ ? (owner_->wideAddress_ ? 8 : 4) + 2 : 0; }
    // A byte takes two digits and a space. After a four-digit address, which is 6 cells wide with
    // its gap, byte 5 begins at 6 + 15 = 21. A hidden column gives -1.
    int hexColumn(int i) const { return owner_->showHex_ ? addressWidth() + 3 * i : -1; }
    int asciiColumn(int i) const {
        if (!owner_->showAscii_) return -1;
        // The extra 1 is the second space rowText() puts after the hex part: with 16 bytes per row
        // and a four-digit address, the ASCII part begins at 6 + 48 + 1 = 55.
        return addressWidth() + (owner_->showHex_ ? 3 * owner_->perRow_ + 1 : 0) + i;
    }

private:
    HexView* owner_;
};

// Gives null while there is no widget. The callers test for it, so data and options can be set
// before the window exists.
static HexViewWidget* view(const HexView& h) { return dynamic_cast<HexViewWidget*>(h.widget()); }

QWidget* HexView::createWidget(QWidget* parentWidget) {
    auto* w = new HexViewWidget(this, parentWidget);
    w->setFrameShape((getExStyle() & wsEx::ClientEdge) || (getStyle() & ws::Border) ? QFrame::StyledPanel
                                                                                       : QFrame::NoFrame);
    return w;
}

// Done here because virtual calls made from a base class's destructor would no longer reach this
// class.
HexView::~HexView() { destroyWindow(); }

// The view may outlive this object briefly (deferred deletion).
void HexView::releaseWidget() {
    if (auto* v = view(*this)) {
        v->detach();
        v->hide();
    }
}

void HexView::afterCreate() {
    // Qt delivers mouse input over a scroll area to its viewport, so that is the widget to
    // register.
    if (auto* v = view(*this)) addInputSurface(v->viewport());
}

void HexView::setData(const std::uint8_t* data, std::size_t length) {
    if (data && length) data_.assign(data, data + length);
    else data_.clear();
    // Shorter data pulls the caret back to the last byte, or to 0 when there is none.
    caret_ = std::min(caret_, std::max(0, int(data_.size()) - 1));
    refresh();
}

void HexView::setBytesPerRow(int n) {
    // At least 1, since the row counts and the caret's place are found by dividing by it.
    perRow_ = std::clamp(n, 1, 64);
    refresh();
}

void HexView::setOptions(bool showAddress, bool showHex, bool showAscii, bool wideAddress) {
    showAddress_ = showAddress;
    showHex_ = showHex;
    showAscii_ = showAscii;
    wideAddress_ = wideAddress;
    refresh();
}

void HexView::setAddressBase(std::uint32_t base) {
    base_ = base;
    refresh();
}

// Rounds up so that a part row counts: 40 bytes at 16 per row give 55 / 16 = 3. No bytes give 0
// rows.
int HexView::rowCount() const { return int((data_.size() + std::size_t(perRow_) - 1) / std::size_t(perRow_)); }

std::string HexView::rowText(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    std::string s;
    const std::size_t first = std::size_t(row) * std::size_t(perRow_);
    if (showAddress_) {
        char buf[16];
        // The sum wraps at 32 bits, and a narrow address shows its low 16 bits only: base 0x1FFF0
        // with offset 0x20 prints as 0010.
        std::snprintf(buf, sizeof buf, wideAddress_ ? "%08X" : "%04X",
                      unsigned(base_ + std::uint32_t(first)) & (wideAddress_ ? 0xFFFFFFFFu : 0xFFFFu));
        s += buf;
        s += "  ";
    }
    if (showHex_) {
        for (int i = 0; i < perRow_; ++i) {
            const std::size_t k = first + std::size_t(i);
            // Places past the end are padded with blanks so that the ASCII part of a short last
            // row stays in its column.
            s += k < data_.size() ? hex2(data_[k]) : "  ";
            s += ' ';
        }
        s += ' ';
    }
    if (showAscii_) {
        for (int i = 0; i < perRow_; ++i) {
            const std::size_t k = first + std::size_t(i);
            if (k >= data_.size()) break;
            const std::uint8_t b = data_[k];
            s += (b >= 0x20 && b <= 0x7E) ? char(b) : '.';
        }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int HexView::getTopRow() const {
    auto* v = view(*this);
    return v ? v->verticalScrollBar()->value() : 0;
}

void HexView::setTopRow(int row) {
    if (auto* v = view(*this)) v->verticalScrollBar()->setValue(row);
}

int HexView::visibleRows() const {
    auto* v = view(*this);
    return v ? v->visibleRows() : 0;
}

void HexView::setCaret(int index, bool inAscii) {
    caret_ = std::clamp(index, 0, std::max(0, int(data_.size()) - 1));
    caretAscii_ = inAscii && showAscii_;
    // A half-typed byte is given up on each move: the next hex digit is again a high one.
    lowNibble_ = false;
    ensureCaretVisible();
    if (auto* v = view(*this)) v->viewport()->update();
}

void HexView::refresh() {
    if (auto* v = view(*this)) v->updateScroll();
}

void HexView::ensureCaretVisible() {
    auto* v = view(*this);
    if (!v) return;
    const int row = caret_ / perRow_;
    const int top = getTopRow();
    if (row < top) setTopRow(row);
    else if (row >= top + v->visibleRows()) setTopRow(row - v->visibleRows() + 1);
}

void HexView::OnKeyDown(unsigned key, unsigned, unsigned) {
    const int n = int(data_.size());
    if (n == 0) return;
    int c = caret_;
    switch (key) {
    case vk::Left: c -= 1; break;
    case vk::Right: c += 1; break;
    case vk::Up: c -= perRow_; break;
    case vk::Down: c += perRow_; break;
    case vk::Prior: c -= perRow_ * std::max(1, visibleRows()); break;
    case vk::Next: c += perRow_ * std::max(1, visibleRows()); break;
    case vk::Home: c -= c % perRow_; break;
    // Goes to the end of the row: at 16 per row, caret 18 moves to 18 + 15 - 2 = 31.
    case vk::End: c += perRow_ - 1 - c % perRow_; break;
    case vk::Tab:
        if (showHex_ && showAscii_) caretAscii_ = !caretAscii_;
        break;
    default: return;
    }
    // Moving up past the first row lands in that row and keeps the column: at 16 per row, Page Up
    // from 20 goes to 4. Steps past the end stop at the last byte.
    if (c < 0) c = key == vk::Up || key == vk::Prior ? caret_ % perRow_ : 0;
    setCaret(std::min(c, n - 1), caretAscii_);
}

void HexView::OnChar(unsigned ch, unsigned, unsigned) {
    const int n = int(data_.size());
    if (n == 0 || ch < 0x20 || caret_ >= n) return;
    std::uint8_t& b = data_[std::size_t(caret_)];
    if (caretAscii_) {
        if (ch > 0x7E) return;
        b = std::uint8_t(ch);
        setCaret(std::min(caret_ + 1, n - 1), true);
        return;
    }
    const int d = hexDigit(ch);
    if (d < 0 || !showHex_) return;
    if (!lowNibble_) {
        // The first digit replaces the high half and the second the low half: "A" then "5" typed
        // over 3C give AC, then A5.
        b = std::uint8_t((b & 0x0F) | (d << 4));
        lowNibble_ = true;
        // Repaints directly, because setCaret() would clear lowNibble_ and the second digit would
        // be taken for a first one.
        if (auto* v = view(*this)) v->viewport()->update();
    } else {
        b = std::uint8_t((b & 0xF0) | d);
        // On the last byte the caret stays, so further digits overwrite that byte and the data
        // never grow.
        setCaret(std::min(caret_ + 1, n - 1), false);
    }
}

void HexView::OnLButtonDown(unsigned flags, Point pt) {
    Window::OnLButtonDown(flags, pt);
    auto* v = view(*this);
    if (!v || data_.empty()) return;
    setFocus();
    const QPoint vp = v->viewport()->mapFrom(v, toQPoint(pt));
    const int row = getTopRow() + vp.y() / std::max(v->lineHeight(), 1);
    // With cells 7 pixels wide and no sideways scroll, x = 150 gives 148 / 7 = 21, which is byte 5
    // after a four-digit address.
    const int col = (vp.x() - 2 + v->horizontalScrollBar()->value()) / std::max(v->charWidth(), 1);
    for (int i = 0; i < perRow_; ++i) {
        const int index = row * perRow_ + i;
        if (index >= int(data_.size())) break;
        const int hc = v->hexColumn(i);
        const int ac = v->asciiColumn(i);
        // Only the two digits count as a hit; a click on the space between bytes leaves the caret
        // where it is.
        if (hc >= 0 && col >= hc && col < hc + 2) return setCaret(index, false);
        if (ac >= 0 && col == ac) return setCaret(index, true);
    }
}

bool HexView::OnMouseWheel(unsigned flags, short delta, Point pt) { return Window::OnMouseWheel(flags, delta, pt); }

void HexView::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    out += " bytes=" + std::to_string(data_.size()) + '\n';
    // Writes the rows of the whole data, not just those in view, two spaces deeper than the
    // header.
    for (int r = 0; r < rowCount(); ++r) {
        out.append(std::size_t(indent + 2), ' ');
        out += rowText(r);
        out += '\n';
    }
}

}  // namespace kit
