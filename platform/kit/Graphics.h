// Fonts, device contexts (painting) and image lists.
#pragma once

#include "kit/Types.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace kit {

// A logical font. The face names of the templates are mapped to the
// platform: "MS Sans Serif" (and other sans faces) to the system sans font,
// "Courier New" (and other fixed faces) to the system monospace font.
// `height` is the character height in pixels when positive, or a point size
// when negative (the templates' "8" is passed as a point size through
// fromPointSize).
class Font {
public:
    Font() = default;
    Font(const std::string& face, int height, int weight = 400, bool italic = false,
         bool underline = false);
    static Font fromPointSize(const std::string& face, int points);

    const std::string& face() const { return face_; }
    int height() const { return height_; }
    int weight() const { return weight_; }
    QFont toQFont() const;

private:
    std::string face_ = "MS Sans Serif";
    int height_ = 11;
    int weight_ = 400;
    bool italic_ = false;
    bool underline_ = false;
};

// The default dialog font: "MS Sans Serif" 8 points on the platform.
QFont dialogFont();
// Qt font for a face name (sans or monospace family) at a pixel height.
QFont mapFont(const std::string& face, int pixelHeight);

// Edge kinds of Dc::drawEdge.
enum EdgeKind : unsigned { EdgeEtched = 0x6, EdgeSunken = 0xA, EdgeRaised = 0x5 };

// DrawText flags.
namespace dt {
constexpr unsigned Left = 0x0;
constexpr unsigned Center = 0x1;
constexpr unsigned Right = 0x2;
constexpr unsigned VCenter = 0x4;
constexpr unsigned SingleLine = 0x20;
constexpr unsigned ExpandTabs = 0x40;
constexpr unsigned NoPrefix = 0x800;
constexpr unsigned CalcRect = 0x400;
}  // namespace dt

// System colours of sysColor().
enum SysColor : int {
    ColorWindow = 5,
    ColorWindowText = 8,
    ColorHighlight = 13,
    ColorHighlightText = 14,
    ColorBtnFace = 15,
    ColorGrayText = 17,
};
Color sysColor(SysColor which);

// System metrics used by the module's layouts.
int menuBarHeight();

// A painting context over a QPainter: the device context of owner drawing
// and of painting straight onto a window (Window::getDC).
class Dc {
public:
    explicit Dc(QPainter* painter);
    virtual ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    QPainter* painter() const { return painter_; }

    void setTransparent(bool transparent) { transparent_ = transparent; }  // background mode
    bool isTransparent() const { return transparent_; }
    Color setTextColor(Color c);
    Color textColor() const { return textColor_; }
    Color setBkColor(Color c);
    void selectFont(const Font& font);
    void selectFont(const QFont& font);

    void fillSolidRect(const Rect& r, Color c);
    void fillRect(const Rect& r, Color c) { fillSolidRect(r, c); }
    void drawEdge(const Rect& r, EdgeKind edge = EdgeEtched);  // all four sides
    void frameRect(const Rect& r, Color c);
    void drawFocusRect(const Rect& r);
    // Writes text with its top-left corner at (x, y).
    void textOut(int x, int y, const std::string& text);
    // Writes text into r with dt:: flags; with dt::CalcRect only measures
    // (r gets the text's extent) and draws nothing.
    void drawText(const std::string& text, Rect& r, unsigned flags);
    Size getTextExtent(const std::string& text) const;
    void drawImage(int x, int y, const QImage& image);

private:
    QPainter* painter_;
    bool transparent_ = false;
    Color textColor_ = 0;
    Color bkColor_ = rgb(255, 255, 255);
};

// A list of equally sized images, cut from a strip of artwork.
class ImageList {
public:
    ImageList() = default;
    ImageList(int cx, int cy) : cx_(cx), cy_(cy) {}

    // Sets the image size and empties the list.
    bool create(int cx, int cy);
    // Cuts a horizontal strip into images of the list's width; pixels of the
    // mask colour become transparent. Returns the index of the first image
    // added, or -1 when nothing fits.
    int addStrip(const QImage& strip, Color maskColor);
    int addStrip(const QImage& strip);  // alpha kept as drawn
    // Adds one image, scaled to the list's size when it differs.
    int add(const QImage& image);
    void clear() { images_.clear(); }

    int count() const { return int(images_.size()); }
    int width() const { return cx_; }
    int height() const { return cy_; }
    bool isEmpty() const { return images_.empty(); }
    // The image at index, or a null image when out of range.
    QImage image(int index) const;
    QPixmap pixmap(int index) const;
    // Draws image index with its top-left corner at (x, y), transparently.
    void draw(Dc& dc, int index, Point at) const;

private:
    int cx_ = 16;
    int cy_ = 16;
    std::vector<QImage> images_;
};

}  // namespace kit
