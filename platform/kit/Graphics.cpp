/*
 * Maps logical fonts and system colours to Qt's, offers classic drawing calls over a QPainter, and
 * keeps lists of images of one size. A Font becomes a QFont through mapFont(), which picks an
 * installed family; the dialog font's size is found by measuring that same mapping. Dc keeps the
 * text colours and background mode itself and applies them when text is drawn, while the font
 * lives in the painter. ImageList stores its own ARGB copies and draws them through a Dc. Qt's
 * font and palette calls need the application object, so it must exist before the first use.
 */
#include "kit/Graphics.h"

#include "kit/Dialog.h"
#include "kit/Private.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cctype>

namespace kit {

namespace {

std::string lower(std::string s) {
    // The cast matters: tolower() is undefined for the negative values a plain char may hold for
    // bytes above 0x7F.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Looks for parts of the name in any letter case, so "Courier New" is fixed through "courier".
// "terminal" must be the whole name. A name that matches nothing here counts as a sans face.
bool isFixedFace(const std::string& face) {
    const std::string f = lower(face);
    return f.find("courier") != std::string::npos || f.find("mono") != std::string::npos ||
           f.find("fixed") != std::string::npos || f == "terminal" || f.find("consol") != std::string::npos;
}

}  // namespace

namespace {

// The first installed family of a list, or an empty text.
QString firstInstalled(std::initializer_list<const char*> families) {
    const QStringList installed = QFontDatabase::families();
    // The order of the list is the order of preference. Letter case is ignored in the match, and
    // the result has the list's spelling.
    for (const char* family : families)
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) return QString::fromLatin1(family);
    return {};
}

QFont familyFont(const QString& family, QFontDatabase::SystemFont fallback) {
    return family.isEmpty() ? QFontDatabase::systemFont(fallback) : QFont(family);
}

// Sans faces map to a family near the templates' font in width: Liberation
// Sans (metrics of Arial), else DejaVu Sans Condensed; "Courier New" to
// Liberation Mono (its metrics), else the platform's monospace font. The
// families are looked up once: every control asks, and the font database's
// list is long.
QFont baseFont(const std::string& face) {
    if (isFixedFace(face)) {
        // Each of the two lookups runs when a face of its kind is first asked for, so a font
        // installed later is not noticed until the program restarts.
        static const QString fixed = firstInstalled({"Liberation Mono", "DejaVu Sans Mono"});
        QFont f = familyFont(fixed, QFontDatabase::FixedFont);
        f.setStyleHint(QFont::Monospace);
        return f;
    }
    static const QString sans = firstInstalled({"Liberation Sans", "DejaVu Sans Condensed"});
    return familyFont(sans, QFontDatabase::GeneralFont);
}

// Average width of the letters, as dialog base units are measured.
double averageCharWidth(const QFont& f) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Fractional metrics are used because a rounded width could tip the comparison with the base
    // unit in dialogFontPixels().
    return QFontMetricsF(f).horizontalAdvance(letters) / double(letters.size());
}

}  // namespace

QFont mapFont(const std::string& face, int pixelHeight) {
    QFont f = baseFont(face);
    // Qt accepts only pixel sizes above zero, so a zero or negative height becomes 1.
    f.setPixelSize(std::max(pixelHeight, 1));
    return f;
}

namespace detail {
// The largest pixel size whose average character width stays within the
// templates' base unit and whose line fits a text row of 8 dialog units, so
// that texts laid out in dialog units fit their controls.
int dialogFontPixels() {
    static const int pixels = [] {
        // Counts down from 16 and stops at the first size that passes both tests: if 13 is too
        // tall and 12 fits, the result is 12. At 8 the loop ends without testing, so 8 is the
        // floor even when it does not fit. The static keeps the result, as each step measures
        // fonts.
        int px = 16;
        while (px > 8 && (averageCharWidth(mapFont("MS Sans Serif", px)) > BaseUnitX ||
                          QFontMetrics(mapFont("MS Sans Serif", px)).height() > duToPixelsY(8)))
            --px;
        return px;
    }();
    return pixels;
}
}  // namespace detail

QFont dialogFont() { return mapFont("MS Sans Serif", detail::dialogFontPixels()); }

Font::Font(const std::string& face, int height, int weight, bool italic, bool underline)
    : face_(face), height_(height), weight_(weight), italic_(italic), underline_(underline) {}

// Other sizes are converted at 96 pixels and 72 points to the inch, and the 36 rounds to the
// nearest pixel: 11 points give (1056 + 36) / 72 = 15. By the same formula 8 points would give 11,
// whatever width the installed family has.
Font Font::fromPointSize(const std::string& face, int points) {
    // 8 points of the templates' font map to the dialog font's pixel size.
    const int px = points == 8 ? detail::dialogFontPixels() : (points * 96 + 36) / 72;
    return Font(face, px);
}

QFont Font::toQFont() const {
    // The classic height convention: a negative height is the character
    // height, a positive one the cell height; both are taken as pixels here.
    int px = height_ < 0 ? -height_ : height_;
    if (px == 0) px = detail::dialogFontPixels();
    QFont f = mapFont(face_, px);
    // Only two weights come out: 700 and above is bold, and anything lower, such as 600, is
    // normal.
    f.setWeight(weight_ >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    return f;
}

Color sysColor(SysColor which) {
    // The palette is read on each call and not kept, so a change of theme shows the next time a
    // colour is asked for.
    const QPalette pal = QApplication::palette();
    QColor c;
    switch (which) {
    case ColorWindow: c = pal.color(QPalette::Base); break;
    case ColorWindowText: c = pal.color(QPalette::Text); break;
    case ColorHighlight: c = pal.color(QPalette::Highlight); break;
    case ColorHighlightText: c = pal.color(QPalette::HighlightedText); break;
    case ColorBtnFace: c = pal.color(QPalette::Button); break;
    case ColorGrayText: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    }
    return rgb(c.red(), c.green(), c.blue());
}

// The classic menu bar of a large-font screen.
int menuBarHeight() { return 24; }

// --- Dc ---

Dc::Dc(QPainter* painter) : painter_(painter) {}
Dc::~Dc() = default;

// The colour is only stored here and reaches the painter in textOut() and drawText(). The old one
// is returned so that the caller can put it back.
Color Dc::setTextColor(Color c) {
    Color old = textColor_;
    textColor_ = c;
    return old;
}

Color Dc::setBkColor(Color c) {
    Color old = bkColor_;
    bkColor_ = c;
    return old;
}

void Dc::selectFont(const Font& font) { selectFont(font.toQFont()); }

void Dc::selectFont(const QFont& font) {
    // The painter holds the font, and the text methods measure with it, so a font must be selected
    // before the text that needs it is measured or drawn.
    if (painter_) painter_->setFont(font);
}

void Dc::fillSolidRect(const Rect& r, Color c) {
    if (painter_) painter_->fillRect(toQRect(r), toQColor(c));
}

void Dc::drawEdge(const Rect& r, EdgeKind edge) {
    if (!painter_ || r.isEmpty()) return;
    const QColor shadow(128, 128, 128);
    const QColor light(255, 255, 255);
    const QColor dark(64, 64, 64);
    QPainter& p = *painter_;
    p.save();
    p.setBrush(Qt::NoBrush);
    // An outline reaches one pixel beyond its width and height, so the rectangle is shrunk by one
    // to stay inside r.
    const QRect q = toQRect(r).adjusted(0, 0, -1, -1);
    if (edge == EdgeEtched) {
        // Two outlines, one pixel apart, make the groove. For a 10 by 10 rectangle at 0 the shadow
        // runs along rows and columns 0 and 8, the light along 1 and 9.
        p.setPen(shadow);
        p.drawRect(q.adjusted(0, 0, -1, -1));
        p.setPen(light);
        p.drawRect(q.adjusted(1, 1, 0, 0));
    } else {
        const bool sunken = edge == EdgeSunken;
        p.setPen(sunken ? shadow : light);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        // The bottom and right lines are drawn last, so the corners they share with the top and
        // left lines take this colour.
        p.setPen(sunken ? light : dark);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    }
    p.restore();
}

void Dc::frameRect(const Rect& r, Color c) {
    if (!painter_ || r.isEmpty()) return;
    painter_->save();
    painter_->setPen(toQColor(c));
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(toQRect(r).adjusted(0, 0, -1, -1));
    painter_->restore();
}

// Draws plain dots and does not invert what is below, so a second call does not erase the first as
// the classic function would; the owner has to repaint.
void Dc::drawFocusRect(const Rect& r) {
    if (!painter_ || r.isEmpty()) return;
    painter_->save();
    QPen pen(QColor(0, 0, 0));
    pen.setStyle(Qt::DotLine);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(toQRect(r).adjusted(0, 0, -1, -1));
    painter_->restore();
}

void Dc::textOut(int x, int y, const std::string& text) {
    if (!painter_) return;
    const QString t = detail::qs(text);
    const QFontMetrics fm(painter_->font());
    const QRect box(x, y, fm.horizontalAdvance(t), fm.height());
    if (!transparent_) painter_->fillRect(box, toQColor(bkColor_));
    painter_->setPen(toQColor(textColor_));
    // Qt places text by its baseline, so the ascent is added to make y the top of the line.
    painter_->drawText(x, y + fm.ascent(), t);
}

void Dc::drawText(const std::string& text, Rect& r, unsigned flags) {
    if (!painter_) return;
    QString t = detail::qs(text);
    if (!(flags & dt::NoPrefix)) {
        QString out;
        for (qsizetype i = 0; i < t.size(); ++i) {
            // Skips a prefix mark and keeps the character after it, so "R&&D &x" becomes "R&D x".
            // A single mark at the very end has nothing after it and is kept.
            if (t[i] == '&' && i + 1 < t.size()) ++i;
            out += t[i];
        }
        t = out;
    }
    const QFontMetrics fm(painter_->font());
    // Measures after the marks are gone, so the extent is that of the drawn text. The top-left
    // corner of r stays, and the method returns before the fill.
    if (flags & dt::CalcRect) {
        r.right = r.left + fm.horizontalAdvance(t);
        r.bottom = r.top + fm.height();
        return;
    }
    int align = Qt::TextSingleLine;
    if (flags & dt::ExpandTabs) align |= Qt::TextExpandTabs;
    // Center wins when Right is set too. The text is laid out on one line whether or not
    // dt::SingleLine is given.
    align |= (flags & dt::Center) ? Qt::AlignHCenter : (flags & dt::Right) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (flags & dt::VCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    // Fills the whole of r, while textOut() fills only the box of its text.
    if (!transparent_) painter_->fillRect(toQRect(r), toQColor(bkColor_));
    painter_->setPen(toQColor(textColor_));
    painter_->drawText(toQRect(r), align, t);
}

// Prefix marks count as characters here; the extent of a label with marks comes from drawText()
// with dt::CalcRect. Without a painter the application's font is measured.
Size Dc::getTextExtent(const std::string& text) const {
    const QFontMetrics fm(painter_ ? painter_->font() : QApplication::font());
    return {fm.horizontalAdvance(detail::qs(text)), fm.height()};
}

void Dc::drawImage(int x, int y, const QImage& image) {
    if (painter_ && !image.isNull()) painter_->drawImage(x, y, image);
}

// --- ImageList ---

bool ImageList::create(int cx, int cy) {
    // A refused size leaves the old size and images as they were.
    if (cx <= 0 || cy <= 0) return false;
    cx_ = cx;
    cy_ = cy;
    images_.clear();
    return true;
}

static QImage maskOut(const QImage& src, Color mask) {
    // The loop below reads each pixel as one 32-bit value, which holds only in this format.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked out of the comparison, so only the colour has to match, and exactly: a pixel
    // blended with the mask colour at a soft edge stays.
    const QRgb key = qRgb(redOf(mask), greenOf(mask), blueOf(mask));
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) line[x] = 0;
    }
    return img;
}

int ImageList::addStrip(const QImage& strip, Color maskColor) {
    return addStrip(maskOut(strip, maskColor));
}

int ImageList::addStrip(const QImage& strip) {
    if (strip.isNull() || strip.width() < cx_) return -1;
    const int first = count();
    const QImage src = strip.convertToFormat(QImage::Format_ARGB32);
    // Takes whole cells only: with a width of 16, a strip of 50 gives cells at 0, 16 and 32, and
    // the last two columns are dropped. A lower strip leaves the bottom of each cell transparent;
    // a higher one is cut.
    for (int x = 0; x + cx_ <= src.width(); x += cx_) {
        QImage cell(cx_, cy_, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, src, x, 0, cx_, std::min(cy_, src.height()));
        // The painter must let go of the cell before it is copied into the list.
        p.end();
        images_.push_back(cell);
    }
    return first;
}

int ImageList::add(const QImage& image) {
    if (image.isNull()) return -1;
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (img.width() != cx_ || img.height() != cy_)
        img = img.scaled(cx_, cy_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    images_.push_back(img);
    return count() - 1;
}

// pixmap() and draw() go through this range check, so a bad index gives them an empty result and
// nothing is drawn.
QImage ImageList::image(int index) const {
    if (index < 0 || index >= count()) return {};
    return images_[std::size_t(index)];
}

QPixmap ImageList::pixmap(int index) const {
    QImage img = image(index);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

void ImageList::draw(Dc& dc, int index, Point at) const {
    const QImage img = image(index);
    if (!img.isNull()) dc.drawImage(at.x, at.y, img);
}

}  // namespace kit
