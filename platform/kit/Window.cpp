#include "kit/Window.h"

#include "kit/Dialog.h"
#include "kit/Private.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

namespace kit {

namespace {

std::vector<Window*>& registry() {
    static std::vector<Window*> windows;
    return windows;
}

// The events that default processings re-send to their targets. While one
// runs, an input event reaching an ancestor of its target is Qt propagating
// an ignored event to the parent; the classic system does not propagate, so
// the kit swallows it.
struct Bypass {
    QEvent* event = nullptr;
    QObject* target = nullptr;
};
std::vector<Bypass>& bypasses() {
    static std::vector<Bypass> b;
    return b;
}

bool isBypass(QObject* watched, QEvent* event) {
    for (const auto& b : bypasses())
        if (b.event == event && b.target == watched) return true;
    return false;
}

bool isPropagation(QObject* watched) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    for (const auto& b : bypasses()) {
        auto* t = qobject_cast<QWidget*>(b.target);
        if (t && t != w && w->isAncestorOf(t)) return true;
    }
    return false;
}

struct BypassScope {
    BypassScope(QEvent* e, QObject* target) { bypasses().push_back({e, target}); }
    ~BypassScope() { bypasses().pop_back(); }
};

const char* const kWindowProperty = "kit.window";

}  // namespace

namespace {
// Events being dispatched, innermost last, with the window handling each.
std::vector<std::pair<const Window*, detail::PendingDefault*>>& pendingStack() {
    static std::vector<std::pair<const Window*, detail::PendingDefault*>> s;
    return s;
}

struct PendingScope {
    PendingScope(const Window* w, detail::PendingDefault* pd) : pd(pd) { pendingStack().push_back({w, pd}); }
    ~PendingScope() {
        auto& s = pendingStack();
        for (auto it = s.rbegin(); it != s.rend(); ++it)
            if (it->second == pd) {
                s.erase(std::next(it).base());
                break;
            }
    }
    detail::PendingDefault* pd;
};

detail::PendingDefault* pendingOf(const Window* w) {
    auto& s = pendingStack();
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (it->first == w) return it->second;
    return nullptr;
}

void forgetPending(const Window* w) {
    for (auto& e : pendingStack())
        if (e.first == w) {
            e.second->done = true;
            e.first = nullptr;
        }
}
}  // namespace

namespace detail {

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (!window) return false;
    return window->handleEvent(watched, event);
}

Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
}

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
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(r, Qt::transparent);
    update(r);
}

void Overlay::clearAll() {
    if (!layer.isNull()) layer.fill(Qt::transparent);
    update();
}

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

void setWindowProperty(QWidget* w, Window* window) {
    w->setProperty(kWindowProperty, QVariant::fromValue(quintptr(window)));
}

bool isOffscreen() {
    const QString name = QGuiApplication::platformName();
    return name == "offscreen" || name == "minimal";
}

unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    unsigned f = 0;
    if (buttons & Qt::LeftButton) f |= mk::LButton;
    if (buttons & Qt::RightButton) f |= mk::RButton;
    if (buttons & Qt::MiddleButton) f |= mk::MButton;
    if (mods & Qt::ShiftModifier) f |= mk::Shift;
    if (mods & Qt::ControlModifier) f |= mk::Control;
    return f;
}

namespace {
struct KeyPair {
    int qt;
    unsigned vk;
};
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, vk::Back}, {Qt::Key_Tab, vk::Tab},       {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Return, vk::Return},  {Qt::Key_Enter, vk::Return},  {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control}, {Qt::Key_Alt, vk::Menu},     {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},    {Qt::Key_PageUp, vk::Prior},  {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},        {Qt::Key_Home, vk::Home},     {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},          {Qt::Key_Right, vk::Right},   {Qt::Key_Down, vk::Down},
    {Qt::Key_Insert, vk::Insert},  {Qt::Key_Delete, vk::Delete},
};
}  // namespace

unsigned virtualKeyOf(const QKeyEvent* e) {
    const int k = e->key();
    for (const auto& p : kKeys)
        if (p.qt == k) return p.vk;
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return unsigned('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return unsigned('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vk::F1 + unsigned(k - Qt::Key_F1);
    return 0;
}

int qtKeyOf(unsigned v) {
    for (const auto& p : kKeys)
        if (p.vk == v) return p.qt;
    if (v >= '0' && v <= '9') return Qt::Key_0 + int(v - '0');
    if (v >= 'A' && v <= 'Z') return Qt::Key_A + int(v - 'A');
    if (v >= vk::F1 && v < vk::F1 + 24) return Qt::Key_F1 + int(v - vk::F1);
    return Qt::Key_unknown;
}

unsigned charOf(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const char32_t c = t.toUcs4().value(0);
    if (c == 0x7F) return 0;
    return unsigned(c);
}

void cancelModeOfActiveWindow() {
    QWidget* active = QApplication::activeWindow();
    if (Window* w = Window::fromWidget(active)) w->OnCancelMode();
}

}  // namespace detail

std::vector<Window*> topLevelWindows() { return registry(); }

// --- conversions ---

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
Rect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QPoint toQPoint(Point p) { return QPoint(p.x, p.y); }
Point fromQPoint(const QPoint& p) { return {p.x(), p.y()}; }
QColor toQColor(Color c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

// --- Window ---

Window::Window() = default;

// Takes a widget out of service: no kit object answers for it any more, the
// focus does not wander to a sibling (whose owner may be half destroyed),
// and Qt deletes it later (it may be inside one of its own events now).
static void retireWidget(QWidget* w) {
    detail::setWindowProperty(w, nullptr);
    QWidget* f = QApplication::focusWidget();
    if (f && (f == w || w->isAncestorOf(f))) f->clearFocus();
    w->hide();
    w->deleteLater();
}

Window::~Window() {
    destroying_ = true;
    if (hook_) hook_->window = nullptr;
    std::vector<Window*> owned;
    owned.swap(ownedChildren_);
    for (Window* c : owned) delete c;
    for (Window* c : children_) c->parent_ = nullptr;
    children_.clear();
    if (parent_) parent_->detachChild(this);
    unregisterTopLevel();
    if (hook_) hook_->window = nullptr;
    forgetPending(this);
    if (QWidget* w = widget_.data()) retireWidget(w);
}

QWidget* Window::widget() const { return widget_.data(); }
bool Window::isCreated() const { return !widget_.isNull(); }

Window* Window::fromWidget(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kWindowProperty);
        if (v.isValid()) {
            auto p = reinterpret_cast<Window*>(v.value<quintptr>());
            if (p) return p;
        }
    }
    return nullptr;
}

QWidget* Window::createWidget(QWidget* parentWidget) {
    auto* w = new QWidget(parentWidget);
    return w;
}

static Qt::WindowFlags topLevelFlags(unsigned style) {
    Qt::WindowFlags f;
    if ((style & ws::Caption) == ws::Caption) {
        f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & ws::SysMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & ws::MinimizeBox) f |= Qt::WindowMinimizeButtonHint;
        if (style & ws::MaximizeBox) f |= Qt::WindowMaximizeButtonHint;
    } else {
        f = Qt::Tool | Qt::FramelessWindowHint;
    }
    return f;
}

bool Window::create(const std::string& text, unsigned style, const Rect& rect, Window* parent,
                    int id, unsigned exStyle) {
    if (isCreated()) return false;
    style_ = style;
    exStyle_ = exStyle;
    id_ = id;
    createText_ = text;
    const bool child = parent && parent->isCreated() && (style & ws::Child);
    topLevel_ = !child;
    QWidget* parentWidget = parent ? parent->widget() : nullptr;
    QWidget* w = createWidget(child ? parentWidget : nullptr);
    if (!w) return false;
    if (!child) {
        w->setParent(parentWidget, topLevelFlags(style));
        if (!((style & ws::Caption) == ws::Caption)) w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setFont(dialogFont());
    }
    widget_ = w;
    detail::setWindowProperty(w, this);
    hook_ = new detail::EventHook(this, w);
    installHooks(w);
    w->setMouseTracking(true);
    parent_ = parent;
    if (parent) parent->attachChild(this);
    if (child) {
        w->setGeometry(toQRect(rect));
    } else {
        // The platform window exists from now on, so the frame is known
        // before the first show and window rectangles include it.
        w->winId();
        w->move(rect.left, rect.top);
        w->resize(std::max(rect.width(), 1), std::max(rect.height(), 1));
        registerTopLevel();
        if (style & ws::SysMenu) getSystemMenu();
    }
    creating_ = true;
    setWindowText(text);
    creating_ = false;
    afterCreate();
    applyStyle();
    if (isMouseTransparent()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    dispatchGeometry();
    if (child) {
        if (style & ws::Visible)
            w->show();
        else
            w->hide();
    } else if (style & ws::Visible) {
        showWindow(SwShow);
    }
    return true;
}

void Window::installHooks(QWidget* w) {
    if (hook_) w->installEventFilter(hook_);
}

void Window::addInputSurface(QWidget* w) {
    if (!w) return;
    inputSurfaces_.push_back(w);
    w->setMouseTracking(true);
    installHooks(w);
    // A scroll area's bars report scroll messages to the pre-translation hooks.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget())) {
        const std::weak_ptr<int> alive = alive_;
        auto report = [this, alive](Message::Type type) {
            if (alive.expired()) return;
            Message m;
            m.type = type;
            m.window = this;
            preTranslate(m);
        };
        QObject::connect(area->verticalScrollBar(), &QAbstractSlider::actionTriggered, area,
                         [report](int) { report(Message::VScroll); });
        QObject::connect(area->horizontalScrollBar(), &QAbstractSlider::actionTriggered, area,
                         [report](int) { report(Message::HScroll); });
    }
}

void Window::applyStyle() {
    if (!widget_) return;
    widget_->setEnabled(!(style_ & ws::Disabled));
}

void Window::takeOverFrom(Window&) {}

void Window::modifyStyle(unsigned remove, unsigned add) {
    style_ = (style_ & ~remove) | add;
    applyStyle();
    if (widget_) {
        if (!topLevel_ && (remove & ws::Visible)) widget_->hide();
        if (!topLevel_ && (add & ws::Visible)) widget_->show();
    }
}

bool Window::subclassDlgItem(int id, Window* parent) {
    if (!parent || isCreated()) return false;
    Window* old = parent->getDlgItem(id);
    if (!old || old == this || !old->isCreated()) return false;
    QWidget* ow = old->widget();
    const Rect r = fromQRect(ow->geometry());
    unsigned style = old->style_ | ws::Child;
    if (ow->isHidden()) style &= ~ws::Visible; else style |= ws::Visible;
    if (!ow->isEnabled()) style |= ws::Disabled; else style &= ~ws::Disabled;
    const std::string text = old->getWindowText();
    const QFont font = ow->font();
    auto& kids = parent->children_;
    const auto index = std::find(kids.begin(), kids.end(), old) - kids.begin();
    if (!create(text, style, r, parent, id, old->exStyle_)) return false;
    widget_->setFont(font);
    widget_->stackUnder(ow);
    takeOverFrom(*old);
    // Take the old control's place in the child order (tab order).
    kids.erase(std::find(kids.begin(), kids.end(), this));
    kids.insert(kids.begin() + std::min<std::ptrdiff_t>(index, kids.size()), this);
    QWidget* prev = nullptr;
    for (Window* k : kids) {
        if (k == old || !k->widget()) continue;
        if (prev) QWidget::setTabOrder(prev, k->widget());
        prev = k->widget();
    }
    auto& owned = parent->ownedChildren_;
    auto oit = std::find(owned.begin(), owned.end(), old);
    if (oit != owned.end()) {
        owned.erase(oit);
        delete old;
    } else {
        old->destroyWindow();
    }
    return true;
}

void Window::destroyWindow() {
    if (!widget_ || destroying_) return;
    destroying_ = true;
    OnDestroy();
    std::vector<Window*> owned;
    owned.swap(ownedChildren_);
    for (Window* c : owned) delete c;
    std::vector<Window*> kids = children_;
    for (Window* c : kids) c->destroyWindow();
    if (auto* dlg = dynamic_cast<Dialog*>(this); dlg && dlg->running_ && !dlg->ended_)
        dlg->endDialog(IdCancel);
    unregisterTopLevel();
    releaseWidget();
    QWidget* w = widget_.data();
    widget_ = nullptr;
    if (hook_) hook_->window = nullptr;
    hook_ = nullptr;
    inputSurfaces_.clear();
    overlay_ = nullptr;
    forgetPending(this);
    retireWidget(w);
    sysMenuButton_ = nullptr;
    lastSize_ = {-1, -1};
    lastPos_ = {-1000000, -1000000};
    destroying_ = false;
}

void Window::attachChild(Window* child) {
    children_.push_back(child);
    if (overlay_) overlay_->raise();
    if (sysMenuButton_) sysMenuButton_->raise();
}

void Window::detachChild(Window* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    ownedChildren_.erase(std::remove(ownedChildren_.begin(), ownedChildren_.end(), child),
                         ownedChildren_.end());
}

void Window::registerTopLevel() {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Window::unregisterTopLevel() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Window* Window::getDlgItem(int id) const {
    for (Window* c : children_)
        if (c->id_ == id && c->isCreated()) return c;
    return nullptr;
}

std::string Window::kindName() const { return topLevel_ ? "window" : "control"; }

Window* Window::childWindowFromPoint(Point pt) const {
    if (!widget_) return nullptr;
    if (!getClientRect().contains(pt)) return nullptr;
    for (Window* c : children_) {
        if (!c->widget_ || c->topLevel_) continue;
        if (fromQRect(c->widget_->geometry()).contains(pt)) return c;
    }
    return const_cast<Window*>(this);
}

// --- text and state ---

void Window::setWindowText(const std::string& text) {
    if (!widget_) return;
    if (topLevel_) widget_->setWindowTitle(detail::qs(text));
    else createText_ = text;
}

std::string Window::getWindowText() const {
    if (!widget_) return {};
    if (topLevel_) return detail::ss(widget_->windowTitle());
    return createText_;
}

void Window::setDlgItemText(int id, const std::string& text) {
    if (Window* c = getDlgItem(id)) c->setWindowText(text);
}

std::string Window::getDlgItemText(int id) const {
    Window* c = getDlgItem(id);
    return c ? c->getWindowText() : std::string();
}

void Window::enableWindow(bool enable) {
    if (enable) style_ &= ~ws::Disabled; else style_ |= ws::Disabled;
    if (widget_) widget_->setEnabled(enable);
}

bool Window::isWindowEnabled() const { return widget_ && widget_->isEnabled(); }

bool Window::showWindow(int cmd) {
    if (!widget_) return false;
    const bool was = !widget_->isHidden();
    const bool show = cmd != SwHide;
    if (show != was) OnShowWindow(show, 0);
    if (!widget_) return was;
    if (show) style_ |= ws::Visible; else style_ &= ~ws::Visible;
    switch (cmd) {
    case SwHide: widget_->hide(); break;
    case SwMinimize:
    case SwShowMinimized: widget_->showMinimized(); break;
    case SwShowMaximized: widget_->showMaximized(); break;
    case SwShowNormal:
    case SwRestore:
        if (widget_->isMinimized() || widget_->isMaximized()) widget_->showNormal();
        else widget_->show();
        break;
    default: widget_->show(); break;
    }
    if (show && topLevel_ && cmd != SwShowNoActivate &&
        !widget_->testAttribute(Qt::WA_ShowWithoutActivating)) {
        if (!detail::isOffscreen()) widget_->raise();
        widget_->activateWindow();
    }
    return was;
}

bool Window::isWindowVisible() const { return widget_ && widget_->isVisible(); }
bool Window::hasVisibleStyle() const { return widget_ && !widget_->isHidden(); }
bool Window::isIconic() const { return widget_ && widget_->isMinimized(); }

void Window::setFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool Window::hasFocus() const { return widget_ && widget_->hasFocus(); }

Window* Window::getFocus() { return fromWidget(QApplication::focusWidget()); }

void Window::setFont(const QFont& font) {
    if (widget_) widget_->setFont(font);
}

QFont Window::getFont() const { return widget_ ? widget_->font() : QFont(); }

// --- geometry ---

Rect Window::getWindowRect() const {
    if (!widget_) return {};
    if (topLevel_) return fromQRect(widget_->frameGeometry());
    return fromQRect(QRect(widget_->mapToGlobal(QPoint(0, 0)), widget_->size()));
}

Rect Window::getClientRect() const {
    if (!widget_) return {};
    return {0, 0, widget_->width(), widget_->height()};
}

Point Window::clientToScreen(Point p) const {
    if (!widget_) return p;
    return fromQPoint(widget_->mapToGlobal(toQPoint(p)));
}

Rect Window::clientToScreen(const Rect& r) const {
    Point a = clientToScreen(Point{r.left, r.top});
    return {a.x, a.y, a.x + r.width(), a.y + r.height()};
}

Point Window::screenToClient(Point p) const {
    if (!widget_) return p;
    return fromQPoint(widget_->mapFromGlobal(toQPoint(p)));
}

Rect Window::screenToClient(const Rect& r) const {
    Point a = screenToClient(Point{r.left, r.top});
    return {a.x, a.y, a.x + r.width(), a.y + r.height()};
}

void Window::moveWindow(int x, int y, int cx, int cy, bool repaint) {
    if (!widget_) return;
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (topLevel_) {
        const QSize extra = widget_->frameGeometry().size() - widget_->geometry().size();
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget_->move(x, y);
        widget_->resize(std::max(cx - extra.width(), 1), std::max(cy - extra.height(), 1));
    } else {
        widget_->setGeometry(x, y, cx, cy);
    }
    dispatchGeometry();
    if (repaint && widget_) widget_->update();
}

void Window::dispatchGeometry() {
    if (!widget_) return;
    const QRect g = widget_->geometry();
    const Size size{g.width(), g.height()};
    if (topLevel_ && !(style_ & ws::ThickFrame) && !detail::isOffscreen()) widget_->setFixedSize(g.size());
    if (size != lastSize_) {
        lastSize_ = size;
        if (overlay_) {
            overlay_->clearAll();
            overlay_->ensureLayer();
        }
        if (auto* dlg = dynamic_cast<Dialog*>(this)) dlg->applyAnchors(size.cx, size.cy);
        const int type = widget_->isMinimized() ? SizeMinimized
                         : widget_->isMaximized() ? SizeMaximized : SizeRestored;
        OnSize(type, size.cx, size.cy);
        if (!widget_) return;
    }
    const Point pos = topLevel_ ? fromQPoint(widget_->mapToGlobal(QPoint(0, 0))) : fromQPoint(g.topLeft());
    if (pos != lastPos_) {
        lastPos_ = pos;
        OnMove(pos.x, pos.y);
    }
}

// --- painting ---

detail::Overlay* Window::overlay(bool create) {
    if (!overlay_ && create && widget_) {
        overlay_ = new detail::Overlay(widget_);
        overlay_->show();
    }
    if (overlay_) {
        overlay_->ensureLayer();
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
    dc->selectFont(widget_->font());
    return dc;
}

bool Window::hasDirectPaint(const Rect& r) const {
    return overlay_ && overlay_->hasInk(toQRect(r));
}

// --- system menu ---

namespace {
// The menu button covers the window's top-left corner only while the mouse
// is over the free area there (or over the button), so it never hides a
// control that lies in the corner.
constexpr int kSysMenuButtonSize = 12;
constexpr int kSysMenuCorner = 16;

// Hides the button when the mouse leaves it.
class SystemMenuButtonHider : public QObject {
public:
    explicit SystemMenuButtonHider(QWidget* button) : QObject(button) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Leave) static_cast<QWidget*>(watched)->hide();
        return false;
    }
};
}  // namespace

void Window::revealSystemMenuButton(bool overFreeCorner) {
    // Moves over the button itself do not come here.
    if (!sysMenuButton_ || sysMenuButton_->isVisible() == overFreeCorner) return;
    sysMenuButton_->setVisible(overFreeCorner);
    if (overFreeCorner) sysMenuButton_->raise();
}

void Window::trackMouseForSystemMenuButton(QObject* watched, Point pt) {
    Window* top = this;
    while (top && !top->topLevel_) top = top->parent_;
    if (!top) return;
    const bool freeArea = top == this && watched == widget_.data();
    top->revealSystemMenuButton(freeArea && pt.x < kSysMenuCorner && pt.y < kSysMenuCorner);
}

Menu* Window::getSystemMenu() {
    if (!widget_ || !topLevel_ || !(style_ & ws::SysMenu)) return nullptr;
    if (!sysMenu_) {
        sysMenu_ = std::make_unique<Menu>();
        sysMenu_->appendMenu(mf::Grayed, sc::Restore, "&Restore");
        sysMenu_->appendMenu(mf::String, sc::Move, "&Move");
        if (style_ & ws::ThickFrame) sysMenu_->appendMenu(mf::String, sc::Size, "&Size");
        if (style_ & ws::MinimizeBox) sysMenu_->appendMenu(mf::String, sc::Minimize, "Mi&nimize");
        if (style_ & ws::MaximizeBox) sysMenu_->appendMenu(mf::String, sc::Maximize, "Ma&ximize");
        sysMenu_->appendMenu(mf::Separator);
        sysMenu_->appendMenu(mf::String, sc::Close, "&Close");
    }
    if (!sysMenuButton_ && (style_ & ws::Caption) == ws::Caption) {
        auto* b = new QToolButton(widget_);
        b->setObjectName("kitSystemMenuButton");
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setArrowType(Qt::DownArrow);
        b->setToolTip("System menu");
        b->setGeometry(0, 0, kSysMenuButtonSize, kSysMenuButtonSize);
        QObject::connect(b, &QToolButton::clicked, b, [this, b] {
            trackSystemMenu(fromQPoint(b->mapToGlobal(QPoint(0, b->height()))));
        });
        b->installEventFilter(new SystemMenuButtonHider(b));
        b->hide();  // shown while the mouse is over the free corner
        sysMenuButton_ = b;
    }
    return sysMenu_.get();
}

void Window::trackSystemMenu(Point screenPt) {
    Menu* m = getSystemMenu();
    if (!m) return;
    m->enableMenuItem(sc::Restore, (isIconic() ? mf::Enabled : mf::Grayed));
    const int id = m->trackPopupMenu(tpm::ReturnCmd | tpm::RightButton, screenPt.x, screenPt.y, this);
    if (id) OnSysCommand(unsigned(id), 0);
}

// --- default handlers ---

bool Window::OnCommand(int, int) { return false; }
bool Window::OnNotify(int, int, const NotifyData&) { return false; }
bool Window::OnReflectedCommand(int) { return false; }
bool Window::OnReflectedNotify(int, const NotifyData&) { return false; }
void Window::OnShowWindow(bool, int) {}
void Window::OnClose() { destroyWindow(); }
void Window::OnCancelMode() {}
void Window::OnSize(int, int, int) {}
void Window::OnMove(int, int) {}
void Window::OnMouseMove(unsigned, Point) { runDefault(); }
void Window::OnLButtonDown(unsigned, Point) { runDefault(); }
void Window::OnLButtonUp(unsigned, Point) { runDefault(); }
void Window::OnLButtonDblClk(unsigned, Point) { runDefault(); }
void Window::OnRButtonDown(unsigned, Point) { runDefault(); }
void Window::OnRButtonUp(unsigned, Point pt) {
    runDefault();
    if (topLevel_ && widget_ && (style_ & ws::SysMenu)) trackSystemMenu(clientToScreen(pt));
}
bool Window::OnMouseWheel(unsigned, short, Point) { return runDefault(); }
void Window::OnKeyDown(unsigned, unsigned, unsigned) {
    if (!currentKeyYieldsChar()) runDefault();
}
void Window::OnKeyUp(unsigned, unsigned, unsigned) { runDefault(); }
void Window::OnChar(unsigned, unsigned, unsigned) {
    if (currentKeyYieldsChar()) runDefault();
}
void Window::OnSetFocus() {}
void Window::OnKillFocus() {}
void Window::OnDestroy() {}
unsigned Window::OnGetDlgCode() { return 0; }
bool Window::PreTranslateMessage(Message&) { return false; }

void Window::OnSysCommand(unsigned id, long) {
    switch (id & 0xFFF0) {
    case sc::Close: OnClose(); break;
    case sc::Minimize: showWindow(SwMinimize); break;
    case sc::Maximize: showWindow(SwShowMaximized); break;
    case sc::Restore: showWindow(SwRestore); break;
    case sc::Move:
        if (widget_ && widget_->windowHandle()) widget_->windowHandle()->startSystemMove();
        break;
    case sc::Size:
        if (widget_ && widget_->windowHandle())
            widget_->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    default: break;
    }
}

// Nothing is notified while either side is being created or destroyed: a
// parent may be half destroyed then.
static bool deliversTo(const Window* parent) {
    return parent && !parent->isBeingDestroyed() && parent->acceptsNotifications();
}

void Window::notifyParent(int code) {
    if (creating_ || destroying_) return;
    if (OnReflectedCommand(code)) return;
    Window* p = parent_;
    if (!deliversTo(p)) return;
    p->OnCommand(id_, code);
}

void Window::notifyParent(int code, NotifyData data) {
    if (creating_ || destroying_) return;
    data.from = this;
    if (OnReflectedNotify(code, data)) return;
    Window* p = parent_;
    if (!deliversTo(p)) return;
    p->OnNotify(id_, code, data);
}

// --- event dispatch ---


bool Window::runDefault() {
    detail::PendingDefault* pd = pendingOf(this);
    if (!pd || pd->done || !pd->target) return false;
    pd->done = true;
    BypassScope scope(pd->event, pd->target.data());
    QCoreApplication::sendEvent(pd->target.data(), pd->event);
    return true;
}

bool Window::currentKeyYieldsChar() const {
    const detail::PendingDefault* pd = pendingOf(this);
    return pd && pd->charKey;
}

bool Window::preTranslate(Message& msg) {
    for (Window* w = this; w; w = w->parent_) {
        if (w->PreTranslateMessage(msg)) return true;
        if (w->topLevel_) break;
    }
    return false;
}


bool Window::handleEvent(QObject* watched, QEvent* event) {
    if (isBypass(watched, event)) return false;
    const bool propagated = isPropagation(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (propagated) return true;
        return dispatchKey(watched, event);
    case QEvent::KeyRelease: {
        if (propagated) return true;
        if (watched != widget_.data()) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        const unsigned key = detail::virtualKeyOf(ke);
        Message m{Message::KeyUp, this, key, 0, {}, 0};
        if (preTranslate(m)) return true;
        detail::PendingDefault pd{watched, event};
        PendingScope scope(this, &pd);
        OnKeyUp(key, 1, 0);
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (propagated) return true;
        return dispatchMouse(watched, event);
    case QEvent::Wheel:
        if (propagated) return true;
        return dispatchWheel(watched, event);
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (watched != widget_.data()) return false;
        const bool in = event->type() == QEvent::FocusIn;
        {
            BypassScope scope(event, watched);
            QCoreApplication::sendEvent(watched, event);
        }
        if (widget_) {
            if (in) OnSetFocus(); else OnKillFocus();
        }
        return true;
    }
    case QEvent::Leave:
        if (watched == widget_.data() && topLevel_) revealSystemMenuButton(false);
        return false;
    case QEvent::Close:
        if (watched != widget_.data() || !topLevel_) return false;
        event->ignore();
        OnClose();
        return true;
    case QEvent::Resize:
    case QEvent::Move:
        if (watched == widget_.data()) dispatchGeometry();
        return false;
    case QEvent::Show:
        // Shown again, the window repaints as a whole: direct painting goes.
        if (watched == widget_.data() && overlay_) overlay_->clearAll();
        return false;
    case QEvent::WindowStateChange:
        if (watched == widget_.data()) {
            lastSize_ = {-1, -1};
            dispatchGeometry();
        }
        return false;
    default:
        return false;
    }
}

bool Window::dispatchKey(QObject* watched, QEvent* event) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const unsigned key = detail::virtualKeyOf(ke);
    const unsigned ch = detail::charOf(ke);
    unsigned flags = ke->isAutoRepeat() ? 0x4000u : 0u;
    Message m{Message::KeyDown, this, key, 0, {}, 0};
    if (preTranslate(m)) return true;
    detail::PendingDefault pd{watched, event, false, ch != 0};
    PendingScope scope(this, &pd);
    const std::weak_ptr<int> alive = alive_;
    OnKeyDown(key, 1, flags);
    if (alive.expired()) return true;
    if (ch && widget_) {
        Message mc{Message::Char, this, ch, 0, {}, 0};
        if (!preTranslate(mc)) OnChar(ch, 1, flags);
    }
    return true;
}

bool Window::dispatchMouse(QObject* watched, QEvent* event) {
    auto* me = static_cast<QMouseEvent*>(event);
    auto* src = qobject_cast<QWidget*>(watched);
    if (!src || !widget_) return false;
    QPoint p = me->position().toPoint();
    if (src != widget_.data()) p = src->mapTo(widget_.data(), p);
    const Point pt = fromQPoint(p);
    const unsigned flags = detail::mouseFlags(me->buttons(), me->modifiers());
    Message m;
    m.window = this;
    m.pt = pt;
    m.flags = flags;
    const auto type = event->type();
    const auto button = me->button();
    if (type == QEvent::MouseMove) m.type = Message::MouseMove;
    else if (button == Qt::LeftButton)
        m.type = type == QEvent::MouseButtonPress ? Message::LButtonDown
                 : type == QEvent::MouseButtonRelease ? Message::LButtonUp : Message::LButtonDblClk;
    else if (button == Qt::RightButton)
        m.type = type == QEvent::MouseButtonRelease ? Message::RButtonUp : Message::RButtonDown;
    else
        return false;
    if (m.type == Message::MouseMove) trackMouseForSystemMenuButton(watched, pt);
    if (preTranslate(m)) return true;
    detail::PendingDefault pd{watched, event};
    PendingScope scope(this, &pd);
    const std::weak_ptr<int> alive = alive_;
    switch (m.type) {
    case Message::MouseMove: OnMouseMove(flags, pt); break;
    case Message::LButtonDown: OnLButtonDown(flags, pt); break;
    case Message::LButtonUp: OnLButtonUp(flags, pt); break;
    case Message::LButtonDblClk: OnLButtonDblClk(flags, pt); break;
    case Message::RButtonDown: OnRButtonDown(flags, pt); break;
    case Message::RButtonUp: OnRButtonUp(flags, pt); break;
    default: break;
    }
    if (alive.expired()) return true;
    if (m.type == Message::MouseMove && widget_ && parent_ && parent_->mouseFromChildren_ &&
        parent_->widget_ && !topLevel_) {
        const QPoint pp = widget_->mapTo(parent_->widget_.data(), p);
        parent_->OnMouseMove(flags, fromQPoint(pp));
    }
    return true;
}

bool Window::dispatchWheel(QObject* watched, QEvent* event) {
    auto* we = static_cast<QWheelEvent*>(event);
    const short delta = short(std::clamp(we->angleDelta().y(), -32768, 32767));
    const Point screen = fromQPoint(we->globalPosition().toPoint());
    const unsigned flags = detail::mouseFlags(we->buttons(), we->modifiers());
    Message m{Message::MouseWheel, this, 0, flags, screenToClient(screen), delta};
    if (preTranslate(m)) return true;
    detail::PendingDefault pd{watched, event};
    PendingScope scope(this, &pd);
    const std::weak_ptr<int> alive = alive_;
    OnMouseWheel(flags, delta, screen);
    return true;
}

// --- dumps ---

std::string Window::dumpHeader() const {
    std::string s;
    if (topLevel_) {
        s = kindName() + " \"" + getWindowText() + "\"";
    } else {
        s = "[" + std::to_string(id_) + "] " + kindName() + " \"" + getWindowText() + "\"";
    }
    if (widget_ && widget_->isHidden()) s += " hidden";
    if (widget_ && !widget_->isEnabled() && !topLevel_) s += " disabled";
    return s;
}

void Window::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    out += '\n';
    for (const Window* c : children_)
        if (c->isCreated() && !c->topLevel_) c->dumpText(out, indent + 2);
}

}  // namespace kit
