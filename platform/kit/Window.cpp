// A window of the kit: its widget, creation and destruction, children,
// text, state and geometry, and its text dump.
#include "kit/Window.h"

#include "kit/Dialog.h"
#include "kit/Private.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace kit {

namespace {

std::vector<Window*>& registry() {
    static std::vector<Window*> windows;
    return windows;
}

const char* const kWindowProperty = "kit.window";

}  // namespace

namespace detail {

void setWindowProperty(QWidget* w, Window* window) {
    w->setProperty(kWindowProperty, QVariant::fromValue(quintptr(window)));
}

QMargins expectedFrame(const QWidget* w, const QWidget* owner) {
    QMargins frame = frameMargins(w);
    if (!frame.isNull() || (w->windowFlags() & Qt::FramelessWindowHint)) return frame;
    if (owner) frame = frameMargins(owner);
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
        if (!frame.isNull()) break;
        if (other != w->windowHandle() && other->isVisible() && !(other->flags() & Qt::FramelessWindowHint))
            frame = knownFrame(other->frameMargins());
    }
    return frame;
}

bool isOffscreen() {
    const QString name = QGuiApplication::platformName();
    return name == "offscreen" || name == "minimal";
}

namespace {

QtMessageHandler previousMessageHandler = nullptr;

// Qt's notes that the platform cannot raise, lower or grab ("This plugin does
// not support raise()") say nothing about the user's run on a platform
// without a screen; every other message goes on as before.
void withoutPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
    previousMessageHandler(type, context, text);
}

}  // namespace

void muteOffscreenPlatformNotes() {
    static const bool installed = [] {
        previousMessageHandler = qInstallMessageHandler(withoutPlatformNotes);
        return true;
    }();
    (void)installed;
}

void cancelModeOfActiveWindow() {
    QWidget* active = QApplication::activeWindow();
    if (Window* w = Window::fromWidget(active)) w->OnCancelMode();
}

}  // namespace detail

std::vector<Window*> topLevelWindows() { return registry(); }

// --- conversions ---

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
Rect fromQRect(const QRect& r) {
    return {r.left(), r.top(), saturatedInt(static_cast<long long>(r.left()) + r.width()),
            saturatedInt(static_cast<long long>(r.top()) + r.height())};
}
QPoint toQPoint(Point p) { return QPoint(p.x, p.y); }
Point fromQPoint(const QPoint& p) { return {p.x(), p.y()}; }
QColor toQColor(Color c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

Size maxWindowSize() {
    constexpr int kOffscreenBound = 4096;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (detail::isOffscreen() || !screen) return {kOffscreenBound, kOffscreenBound};
    const QSize all = screen->virtualGeometry().size();
    return {std::max(all.width(), 1), std::max(all.height(), 1)};
}

Rect workArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? fromQRect(screen->availableGeometry()) : Rect{0, 0, 800, 600};
}

namespace {

// A place from outside (a stored window place) is bounded: no overflow in
// edge arithmetic, and no top-level window larger than the screens show.
void boundPlace(int& x, int& y, int& cx, int& cy, bool topLevel) {
    const Size most = topLevel ? maxWindowSize() : Size{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    x = std::clamp(x, -kMaxWindowCoordinate, kMaxWindowCoordinate);
    y = std::clamp(y, -kMaxWindowCoordinate, kMaxWindowCoordinate);
    cx = std::clamp(cx, 0, most.cx);
    cy = std::clamp(cy, 0, most.cy);
}

}  // namespace

// --- Window ---

Window::Window() = default;

// Takes a widget out of service: no kit object answers for it any more, the
// focus does not wander to a sibling (whose owner may be half destroyed),
// and Qt deletes it later (it may be inside one of its own events now), or
// at once when none of its events can be running.
static void retireWidget(QWidget* w, bool atOnce) {
    detail::setWindowProperty(w, nullptr);
    QWidget* f = QApplication::focusWidget();
    if (f && (f == w || w->isAncestorOf(f))) f->clearFocus();
    if (atOnce) {
        delete w;
        return;
    }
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
    detail::forgetPending(this);
    if (QWidget* w = widget_.data()) retireWidget(w, retireAtOnce_);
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

namespace {

// Hands the activation that the offscreen platform gives a window shown
// without activation back to the window that had it, once.
class ActivationReturn : public QObject {
public:
    ActivationReturn(QWidget* shown, QWidget* previous) : QObject(shown), previous_(previous) {
        shown->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            if (previous_ && previous_->isVisible() && previous_->windowHandle())
                previous_->windowHandle()->requestActivate();
            deleteLater();
        } else if (event->type() == QEvent::Hide) {
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> previous_;
};

}  // namespace

// An owned window is a dialog-type window: on X11 that makes it a transient
// for its owner, which the window manager keeps above the owner.
static Qt::WindowFlags topLevelFlags(unsigned style, bool owned) {
    Qt::WindowFlags f;
    if ((style & ws::Caption) == ws::Caption) {
        f = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & ws::SysMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & ws::MinimizeBox) f |= Qt::WindowMinimizeButtonHint;
        if (style & ws::MaximizeBox) f |= Qt::WindowMaximizeButtonHint;
    } else {
        // A captionless window (a popup) never takes the focus from the
        // window it serves, and stays above the windows of the program while
        // shown: window managers stack an owned tool window below its owner's
        // dialogs as soon as one of them is raised.
        f = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
        if (owned) f |= Qt::WindowStaysOnTopHint;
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
        w->setParent(parentWidget, topLevelFlags(style, parentWidget != nullptr));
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
    int x = rect.left, y = rect.top, cx = rect.width(), cy = rect.height();
    boundPlace(x, y, cx, cy, !child);
    if (child) {
        w->setGeometry(x, y, cx, cy);
    } else {
        if (detail::isOffscreen()) detail::muteOffscreenPlatformNotes();
        // The platform window exists from now on. Its frame may be known
        // only once shown (a window manager's); window rectangles take the
        // expected one until then.
        w->winId();
        // Hidden by choice: Qt would otherwise count a window of its own
        // under a parent as shown once that parent shows, and the first
        // showWindow would then send no show-window message.
        w->hide();
        w->move(x, y);
        w->resize(std::max(cx, 1), std::max(cy, 1));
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
    // A control built with its dialog a moment ago is in none of its own
    // events: it goes now, not with the event loop's next turn (a dialog of
    // many such controls would otherwise leave their timers and posted
    // events behind, which every later window's would wade through).
    old->retireAtOnce_ = parent->buildingControls_;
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
    detail::forgetPending(this);
    retireWidget(w, retireAtOnce_);
    sysMenuButton_ = nullptr;
    lastSize_ = {-1, -1};
    lastPos_ = {-1000000, -1000000};
    assumedFrame_.reset();
    sizeBeforeFrame_.reset();
    askedPlace_.reset();
    destroying_ = false;
}

void Window::attachChild(Window* child) {
    children_.push_back(child);
    // The overlay and the menu button stay above the window's controls; an
    // owned window of its own is no control in it.
    if (child->topLevel_) return;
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
    const bool activates = cmd != SwShowNoActivate && !widget_->testAttribute(Qt::WA_ShowWithoutActivating);
    QPointer<QWidget> previous = QApplication::activeWindow();
    const bool wasVisible = widget_->isVisible();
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
    if (show && topLevel_ && activates) {
        if (!detail::isOffscreen()) widget_->raise();
        widget_->activateWindow();
    }
    // The offscreen platform activates every window it shows: a window shown
    // without activation gives it back to the one that had it.
    if (show && !wasVisible && topLevel_ && !activates && detail::isOffscreen() && previous && previous != widget_)
        new ActivationReturn(widget_, previous);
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

// A point of w in screen coordinates, through its window's geometry as last
// set: the platform's own idea of a window's place follows a move only once
// the window system has answered, and until then would tell a place apart
// from the window's rectangle.
static QPoint toGlobal(const QWidget* w, QPoint p) {
    const QWidget* top = w->window();
    return top->geometry().topLeft() + (w == top ? p : w->mapTo(top, p));
}

Rect Window::getWindowRect() const {
    if (!widget_) return {};
    if (topLevel_) {
        // Offscreen, nothing but the kit moves a window: the platform's own
        // shift of a client off a negative place does not count.
        const bool unmoved = askedPlace_ && (askedPlace_->settleLooks > 0 ||
                                             (detail::isOffscreen() ? askedPlace_->client.size() == widget_->size()
                                                                    : askedPlace_->client == widget_->geometry()));
        if (unmoved)
            return askedPlace_->frame;
        return fromQRect(widget_->geometry().marginsAdded(rectFrame()));
    }
    return fromQRect(QRect(toGlobal(widget_, QPoint(0, 0)), widget_->size()));
}

Rect Window::getClientRect() const {
    if (!widget_) return {};
    return {0, 0, widget_->width(), widget_->height()};
}

Point Window::clientToScreen(Point p) const {
    if (!widget_) return p;
    return fromQPoint(toGlobal(widget_, toQPoint(p)));
}

Rect Window::clientToScreen(const Rect& r) const {
    Point a = clientToScreen(Point{r.left, r.top});
    return {a.x, a.y, a.x + r.width(), a.y + r.height()};
}

Point Window::screenToClient(Point p) const {
    if (!widget_) return p;
    const QWidget* top = widget_->window();
    const QPoint inTop = toQPoint(p) - top->geometry().topLeft();
    return fromQPoint(widget_ == top ? inTop : widget_->mapFrom(top, inTop));
}

Rect Window::screenToClient(const Rect& r) const {
    Point a = screenToClient(Point{r.left, r.top});
    return {a.x, a.y, a.x + r.width(), a.y + r.height()};
}

void Window::moveWindow(int x, int y, int cx, int cy, bool repaint) {
    if (!widget_) return;
    boundPlace(x, y, cx, cy, topLevel_);
    if (topLevel_) {
        // The rectangle is the frame's, as getWindowRect gives it: what is
        // stored from one is restored to the same place. The client's
        // geometry is set, whose meaning does not depend on the window
        // manager.
        askedPlace_.reset();
        const QMargins frame = rectFrame();
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget_->setGeometry(x + frame.left(), y + frame.top(),
                             std::max(cx - frame.left() - frame.right(), 1),
                             std::max(cy - frame.top() - frame.bottom(), 1));
        const bool frameUnknown = !detail::isOffscreen() && detail::frameMargins(widget_).isNull() &&
            !(widget_->windowFlags() & Qt::FramelessWindowHint);
        const bool framePending = widget_->isVisible() && frameUnknown;
        if (framePending) sizeBeforeFrame_ = widget_->size(); else sizeBeforeFrame_.reset();
        askedPlace_ = AskedPlace{{x, y, x + cx, y + cy}, widget_->geometry(), frameUnknown};
        if (frameUnknown) watchForFrame();
    } else {
        widget_->setGeometry(x, y, cx, cy);
    }
    dispatchGeometry();
    if (repaint && widget_) widget_->update();
}

QMargins Window::rectFrame() const {
    const QMargins own = detail::frameMargins(widget_);
    if (widget_->windowFlags() & Qt::FramelessWindowHint) return own;
    if (!own.isNull()) assumedFrame_ = own;
    else if (!assumedFrame_) assumedFrame_ = detail::expectedFrame(widget_);
    return *assumedFrame_;
}

// Once the window manager has framed the window, places it again so that
// its frame stands where it was asked to; true when it moved.
bool Window::placeAsAskedOnceFramed() {
    if (!askedPlace_ || (!askedPlace_->framePending && askedPlace_->settleLooks <= 0)) return false;
    const QMargins frame = detail::frameMargins(widget_);
    if (frame.isNull()) return false;
    // The manager may still move the window while it settles its frame (how
    // far depends on which window it framed first): the place is set again
    // for a short while after.
    constexpr int kSettleLooks = 25;
    if (askedPlace_->framePending) {
        askedPlace_->framePending = false;
        askedPlace_->settleLooks = kSettleLooks;
    } else {
        --askedPlace_->settleLooks;
    }
    assumedFrame_ = frame;
    sizeBeforeFrame_.reset();
    const Rect& f = askedPlace_->frame;
    const QRect client(f.left + frame.left(), f.top + frame.top(), std::max(f.width() - frame.left() - frame.right(), 1),
                       std::max(f.height() - frame.top() - frame.bottom(), 1));
    askedPlace_->client = client;
    if (client == widget_->geometry()) return false;
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget_->setGeometry(client);
    return true;
}

// The platform tells no one when a window manager's frame becomes known:
// while a shown window's place waits for it, the window looks again now and
// then, for a while (without a window manager no frame ever comes).
void Window::watchForFrame() {
    if (!widget_ || !widget_->isVisible() || widget_->property("kit.frameWatch").toBool()) return;
    widget_->setProperty("kit.frameWatch", true);
    constexpr int kLooks = 500;
    auto* timer = new QTimer(widget_);
    timer->setInterval(20);
    const std::weak_ptr<int> alive = alive_;
    auto looks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [this, alive, timer, looks] {
        if (alive.expired() || !widget_) return;
        if (placeAsAskedOnceFramed()) dispatchGeometry();
        if (!widget_) return;
        const bool waiting = askedPlace_ && (askedPlace_->framePending || askedPlace_->settleLooks > 0);
        if (++*looks >= kLooks || !widget_->isVisible() || !waiting) {
            widget_->setProperty("kit.frameWatch", false);
            timer->deleteLater();
        }
    });
    timer->start();
}

// Once the frame is there, gives the window again a size set before it, if
// the window manager framed it at another; true when it resized.
bool Window::keepSizeAskedBeforeFrame() {
    if (!sizeBeforeFrame_ || detail::frameMargins(widget_).isNull()) return false;
    const QSize asked = *sizeBeforeFrame_;
    sizeBeforeFrame_.reset();
    if (widget_->size() == asked || !widget_->isVisible()) return false;
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget_->resize(asked);
    return true;
}

void Window::dispatchGeometry() {
    if (!widget_) return;
    if (topLevel_ && (placeAsAskedOnceFramed() || keepSizeAskedBeforeFrame())) return;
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
