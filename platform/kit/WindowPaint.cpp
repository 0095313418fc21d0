// Painting straight onto a window, above its child controls, until that
// area is repainted.
#include "kit/Window.h"

#include "kit/Private.h"

#include <QPainter>

namespace kit {

namespace detail {

// Takes no mouse input and no focus, so clicks and keys still reach the controls underneath, and
// fills no background, so they stay visible. The parent must not be null, as its rectangle is read
// here.
Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
}

// Refits the overlay and its image to the parent. A change of size starts an empty image, so
// earlier ink is dropped. A parent of zero size still gets a 1 x 1 image, because a null image
// cannot be painted on.
void Overlay::ensureLayer() {
    QSize s = parentWidget()->size();
    if (geometry() != QRect(QPoint(0, 0), s)) setGeometry(QRect(QPoint(0, 0), s));
    if (layer.size() != s) {
        QImage fresh(s.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::transparent);
        layer = fresh;
    }
}

void Overlay::clearRect(const QRect& r) {
    if (layer.isNull()) return;
    QPainter p(&layer);
    // Clear mode zeroes the alpha. Filling with a transparent colour in the default mode would
    // leave the ink as it was.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(r, Qt::transparent);
    update(r);
}

void Overlay::clearAll() {
    if (!layer.isNull()) layer.fill(Qt::transparent);
    update();
}

// Clipping to the layer keeps the pixel reads in range. With a null layer, or a rectangle outside
// it, the loops do not run and the result is false.
bool Overlay::hasInk(const QRect& r) const {
    QRect c = r.intersected(layer.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            if (qAlpha(layer.pixel(x, y)) != 0) return true;
    return false;
}

void Overlay::paintEvent(QPaintEvent*) {
    if (layer.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, layer);
}

}  // namespace detail

// --- painting ---

detail::Overlay* Window::overlay(bool create) {
    if (!overlay_ && create && widget_) {
        overlay_ = new detail::Overlay(widget_);
        overlay_->show();
    }
    if (overlay_) {
        overlay_->ensureLayer();
        // Raised on each call, since a child control added later would lie above it. The menu
        // button then goes back on top.
        overlay_->raise();
        if (sysMenuButton_) sysMenuButton_->raise();
    }
    return overlay_.data();
}

void Window::invalidateRect(const Rect& r, bool) {
    if (!widget_) return;
    if (overlay_) overlay_->clearRect(toQRect(r));
    widget_->update(toQRect(r));
}

void Window::invalidate(bool) {
    if (!widget_) return;
    if (overlay_) overlay_->clearAll();
    widget_->update();
}

void Window::updateWindow() {
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

namespace {
class OverlayDc : public Dc {
public:
    OverlayDc(detail::Overlay* overlay)
        : Dc(new QPainter(&overlay->layer)), overlay_(overlay) {}
    ~OverlayDc() override {
        // Ends painting on the layer before the overlay is asked to show it.
        delete painter();
        if (overlay_) overlay_->update();
    }

private:
    QPointer<detail::Overlay> overlay_;
};
}  // namespace

std::unique_ptr<Dc> Window::getDC() {
    detail::Overlay* o = overlay(true);
    if (!o) return nullptr;
    auto dc = std::make_unique<OverlayDc>(o);
    // A painter on an image does not start with the widget's font, so it is selected here.
    dc->selectFont(widget_->font());
    return dc;
}

bool Window::hasDirectPaint(const Rect& r) const {
    return overlay_ && overlay_->hasInk(toQRect(r));
}

}  // namespace kit
