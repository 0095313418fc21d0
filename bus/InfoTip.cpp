/*
 * Paints multi-line tip boxes straight onto the parent window, so removing one means repainting
 * the parent beneath it. No rectangle is stored: it is worked out again from the control id, the
 * last mouse point and the box size. That size therefore has to survive until the old box is
 * repainted, and only then may the next tip be measured. ShowFor reacts to a change of control,
 * TrackMouse to vertical mouse movement, and both go through FindTip and Draw.
 */
#include "bus/InfoTip.h"

#include <algorithm>

#include <QFontMetrics>

namespace {

// A font whose character cell (ascent, descent and leading) is at most
// cellHeight pixels high, as a positive font height asks for.
QFont CellHeightFont(const std::string& face, int cellHeight)
{
    int pixels = cellHeight;
    QFont font = kit::mapFont(face, pixels);
    // Shrinks one pixel at a time until the measured height fits. It stops at 6 pixels, so for
    // very small cells the result can still be too high.
    while (pixels > 6 && QFontMetrics(font).height() > cellHeight)
        font = kit::mapFont(face, --pixels);
    return font;
}

// The number of characters of a UTF-8 text.
int CharacterCount(const std::string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: C3 A9 is two bytes
        // but one character.
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

}  // namespace

CInfoTip::~CInfoTip()
{
    for (CTipEntry* e : m_tips)
        delete e;
}

// Covers the whole window with its frame, so in client coordinates left and top can be negative.
kit::Rect CInfoTip::ParentRect() const
{
    return m_pParent->screenToClient(m_pParent->getWindowRect());
}

// A control that does not exist counts as an empty rectangle at the origin.
kit::Rect CInfoTip::ControlRect(unsigned int id) const
{
    kit::Window* control = m_pParent->getDlgItem(static_cast<int>(id));
    if (control == nullptr)
        return {};
    return m_pParent->screenToClient(control->getWindowRect());
}

void CInfoTip::RepaintParent(const kit::Rect& r)
{
    m_pParent->invalidateRect(r, true);
    // Paints at once. A repaint left for later could wipe out the tip drawn directly after this
    // call.
    m_pParent->updateWindow();
}

// With a line height of 14, three lines of at most 20 characters give a box 3 * 13 + 12 = 51 high
// and 10 + 150 = 160 wide.
void CInfoTip::CalcSize(const std::vector<std::string>& lines)
{
    m_nLines = static_cast<int>(lines.size());
    m_nLongest = 0;
    for (const std::string& line : lines)
        m_nLongest = std::max(m_nLongest, CharacterCount(line));
    m_nBoxHeight = m_nLines * (m_nLineHeight - 1) + 12;
    m_nBoxWidth = static_cast<int>(10 + 7.5 * m_nLongest);
}

// Reduces line height and width together for a box taller than the parent: three lines of 20
// characters shrink from 51 by 160 to 45 by 150.
void CInfoTip::Squeeze()
{
    m_nLineHeight = 12;
    m_nBoxHeight = m_nLines * 11 + 12;
    m_nBoxWidth = m_nLongest * 7 + 10;
}

int CInfoTip::PlaceAtControl(unsigned int id, kit::Rect& r)
{
    const kit::Rect p = ParentRect();
    const kit::Rect c = ControlRect(id);
    m_nLineHeight = 14;

    const int half = (c.bottom - c.top) / 2;
    if (c.bottom - half + m_nBoxHeight <= p.bottom) {
        r.top = c.bottom - half;
        r.bottom = r.top + m_nBoxHeight;
    } else {
        if (m_nBoxHeight > p.bottom - p.top)
            Squeeze();
        r.bottom = p.bottom - 1;
        r.top = r.bottom - m_nBoxHeight;
    }

    // Comes after the vertical step, because Squeeze may have narrowed the box. The box goes right
    // of the control's centre if it fits, else left of it, else along the parent's left edge. With
    // the centre at 140 and a width of 160, it spans 140 to 300 if the parent reaches that far.
    const int cx = (c.left + c.right) / 2;
    if (cx + m_nBoxWidth <= p.right) {
        r.left = cx;
        r.right = cx + m_nBoxWidth;
    } else if (cx - m_nBoxWidth > p.left) {
        r.right = cx;
        r.left = cx - m_nBoxWidth;
    } else {
        r.left = p.left + 1;
        r.right = r.left + m_nBoxWidth;
    }
    r.top += 8;
    r.bottom += 8;
    return 8;
}

// The horizontal position is fixed; only y matters. For y 50, a height of 51 and a control bottom
// of 200, 116 is below 200 and the box runs from 68 to 119. For y 150 the sum is 216, so it goes
// above the pointer, from 92 to 143.
void CInfoTip::PlaceAtPoint(unsigned int id, kit::Rect& r, int /*x*/, int y)
{
    const kit::Rect p = ParentRect();
    const kit::Rect c = ControlRect(id);
    m_nLineHeight = 14;

    if (m_nBoxHeight + y + 15 < c.bottom) {
        r.top = y + 10;
        r.bottom = r.top + m_nBoxHeight;
    } else {
        if (m_nBoxHeight > p.bottom - p.top)
            Squeeze();
        r.bottom = y - 15;
        r.top = r.bottom - m_nBoxHeight;
    }
    r.left = 2;
    r.right = m_nBoxWidth + 2;
    r.top += 8;
    r.bottom += 8;
}

// Ids are not checked for duplicates; FindTip returns the entry added first. The list owns the new
// entry.
int CInfoTip::AddTip(unsigned int id, const std::vector<std::string>& lines, kit::Color back,
                     kit::Color text)
{
    auto* e = new CTipEntry;
    e->m_nTipId = id;
    e->m_nLines = static_cast<int>(lines.size());
    e->m_lines = lines;
    e->m_crBack = back;
    e->m_crText = text;
    m_tips.push_back(e);
    return 1;
}

// More than a lookup: it also records the id as the shown one, or resets it to 0 when there is no
// such tip.
CTipEntry* CInfoTip::FindTip(unsigned int id)
{
    for (CTipEntry* e : m_tips) {
        if (e->m_nTipId == id) {
            m_nShownId = id;
            return e;
        }
    }
    m_nShownId = 0;
    m_ptLast.x = 0;
    return nullptr;
}

void CInfoTip::Draw(CTipEntry* e, const kit::Point* pt)
{
    if (e == nullptr || e->m_lines.empty() || m_pParent == nullptr)
        return;
    std::unique_ptr<kit::Dc> dc = m_pParent->getDC();
    dc->setTransparent(true);
    dc->setTextColor(e->m_crText);

    // Placement needs the box size, so measuring comes first.
    CalcSize(e->m_lines);
    kit::Rect r;
    // A null point or (0, 0) places the box at the control instead of the pointer.
    if (pt == nullptr || (pt->x == 0 && pt->y == 0))
        PlaceAtControl(e->m_nTipId, r);
    else
        PlaceAtPoint(e->m_nTipId, r, pt->x, pt->y);

    // Chosen after placement, which may have squeezed the line height from 14 to 12.
    dc->selectFont(CellHeightFont("Courier New", m_nLineHeight));
    dc->fillSolidRect(r, e->m_crBack);
    dc->drawEdge(r, kit::EdgeEtched);
    for (size_t i = 0; i < e->m_lines.size(); ++i)
        dc->textOut(r.left + 8, r.top + 5 + static_cast<int>(i) * (m_nLineHeight - 1), e->m_lines[i]);
}

void CInfoTip::Erase(unsigned int id)
{
    if (m_pParent == nullptr || !BoxOnParent())
        return;
    kit::Rect r;
    if (id != 0)
        PlaceAtControl(id, r);
    RepaintParent(r);
}

void CInfoTip::ShowFor(unsigned int id)
{
    if (id == m_nShownId)
        return;
    // Must come before FindTip, which replaces m_nShownId, and before Draw, which replaces the box
    // size.
    Erase(m_nShownId);
    if (CTipEntry* e = FindTip(id)) {
        const kit::Point origin;
        Draw(e, &origin);
    }
}

void CInfoTip::TrackMouse(kit::Point pt)
{
    if (m_pParent == nullptr)
        return;
    kit::Window* child = m_pParent->childWindowFromPoint(pt);
    if (child == nullptr || child == m_pParent || child->getDlgCtrlID() == 0)
        return;
    // The box does not follow x, so a purely horizontal move needs no redraw.
    if (pt.y == m_ptLast.y)
        return;
    const unsigned int id = static_cast<unsigned int>(child->getDlgCtrlID());
    if (BoxOnParent()) {
        kit::Window* last = m_pParent->childWindowFromPoint(m_ptLast);
        if (last != nullptr && last != m_pParent) {
            kit::Rect r;
            PlaceAtPoint(id, r, m_ptLast.x, m_ptLast.y);
            RepaintParent(r);
            m_nBoxHeight = m_nBoxWidth = 0;
        }
    }
    if (CTipEntry* e = FindTip(id)) {
        Draw(e, &pt);
        // Remembered only when a tip was drawn; the next move uses it to work out the area to
        // repaint.
        m_ptLast = pt;
    }
}

// Removes only the first entry with the id and returns 1 whether or not there was one.
int CInfoTip::RemoveTip(unsigned int id)
{
    const auto it = std::find_if(m_tips.begin(), m_tips.end(),
                                 [id](const CTipEntry* e) { return e->m_nTipId == id; });
    if (it == m_tips.end())
        return 1;
    // Only the tip on display needs a repaint. Zeroing the size afterwards records that its box is
    // gone.
    if (id == m_nShownId && BoxOnParent() && m_pParent != nullptr) {
        kit::Rect r;
        PlaceAtPoint(id, r, m_ptLast.x, m_ptLast.y);
        RepaintParent(r);
        m_nBoxHeight = m_nBoxWidth = 0;
    }
    // The vector holds plain pointers, so erase alone would leak the entry; delete goes first
    // because erase invalidates the iterator.
    delete *it;
    m_tips.erase(it);
    return 1;
}
