// Event dispatch: Qt events of a window's widgets to its message handlers,
// the default processing of each, and notifications to the parent.
#include "kit/Window.h"

#include "kit/Private.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace kit {

namespace {

// The events that default processings re-send to their targets. While one
// runs, an input event reaching an ancestor of its target is Qt propagating
// an ignored event to the parent; the classic system does not propagate, so
// the kit swallows it.
struct Bypass {
    // The event and its target are matched as a pair of addresses, so an entry means something
    // only while its BypassScope is alive.
    QEvent* event = nullptr;
    QObject* target = nullptr;
};
// A stack, because a default processing can run code that dispatches further events and starts
// default processings of its own.
std::vector<Bypass>& bypasses() {
    static std::vector<Bypass> b;
    return b;
}

// True for the very delivery that a BypassScope announced. The same event arriving at a parent has
// another target and does not match.
bool isBypass(QObject* watched, QEvent* event) {
    for (const auto& b : bypasses())
        if (b.event == event && b.target == watched) return true;
    return false;
}

// Only the targets are compared, not the event, since Qt may hand the parent a copy with remapped
// coordinates. The target itself is left out: isBypass answers for that one.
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
    // Scopes nest strictly, so pop_back takes off the entry this scope pushed.
    BypassScope(QEvent* e, QObject* target) { bypasses().push_back({e, target}); }
    ~BypassScope() { bypasses().pop_back(); }
};

// Events being dispatched, innermost last, with the window handling each.
std::vector<std::pair<const Window*, detail::PendingDefault*>>& pendingStack() {
    // The pointers lead to locals of the dispatch functions; a PendingScope must take each entry
    // off before its function returns.
    static std::vector<std::pair<const Window*, detail::PendingDefault*>> s;
    return s;
}

// Removal searches by the PendingDefault's address and not by window, because forgetPending may
// have set the entry's window to null in the meantime.
struct PendingScope {
    PendingScope(const Window* w, detail::PendingDefault* pd) : pd(pd) { pendingStack().push_back({w, pd}); }
    ~PendingScope() {
        auto& s = pendingStack();
        for (auto it = s.rbegin(); it != s.rend(); ++it)
            if (it->second == pd) {
                // Turns the reverse iterator into a forward one to the same element. With three
                // entries and it at the last, it.base() is end(), while next(it).base() is index
                // 2.
                s.erase(std::next(it).base());
                break;
            }
    }
    detail::PendingDefault* pd;
};

// Searches from the innermost entry, so when a handler causes another event for the same window,
// the nested one is found until its dispatch ends.
detail::PendingDefault* pendingOf(const Window* w) {
    auto& s = pendingStack();
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (it->first == w) return it->second;
    return nullptr;
}

}  // namespace

namespace detail {

// A hook without a window lets the event through to the widget. Returning true stops Qt from
// delivering it.
bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (!window) return false;
    return window->handleEvent(watched, event);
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
// Order matters for qtKeyOf, which takes the first match: Tab must stay before Backtab and Return
// before Enter, or the reverse lookup yields the other key.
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

// The table goes first, then the contiguous ranges: Key_C gives 'A' + 2 = 'C', and Key_F5 gives
// vk::F1 + 4. A key without counterpart yields 0 and is still dispatched with that value.
unsigned virtualKeyOf(const QKeyEvent* e) {
    const int k = e->key();
    for (const auto& p : kKeys)
        if (p.qt == k) return p.vk;
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return unsigned('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return unsigned('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vk::F1 + unsigned(k - Qt::Key_F1);
    return 0;
}

// The inverse of virtualKeyOf, except that keys sharing a code come back as the first one in the
// table.
int qtKeyOf(unsigned v) {
    for (const auto& p : kKeys)
        if (p.vk == v) return p.qt;
    if (v >= '0' && v <= '9') return Qt::Key_0 + int(v - '0');
    if (v >= 'A' && v <= 'Z') return Qt::Key_A + int(v - 'A');
    if (v >= vk::F1 && v < vk::F1 + 24) return Qt::Key_F1 + int(v - vk::F1);
    return Qt::Key_unknown;
}

// The character that decides whether a press also produces OnChar; 0 means none. The control keys
// get fixed codes, whatever text the event carries.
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
    // Decoding to UCS-4 keeps a character outside the basic plane whole: U+1F600 gives 0x1F600,
    // not its first surrogate. Only the first character of a longer text counts.
    const char32_t c = t.toUcs4().value(0);
    if (c == 0x7F) return 0;
    return unsigned(c);
}

// Cuts the window's entries loose without erasing them, since their scopes are still on the call
// stack and remove them later. Setting done blocks a late default; the null window keeps a new
// object at the same address from matching.
void forgetPending(const Window* w) {
    for (auto& e : pendingStack())
        if (e.first == w) {
            e.second->done = true;
            e.first = nullptr;
        }
}

}  // namespace detail

// --- default handlers ---

bool Window::OnCommand(int, int) { return false; }
bool Window::OnNotify(int, int, const NotifyData&) { return false; }
bool Window::OnReflectedCommand(int) { return false; }
bool Window::OnReflectedNotify(int, const NotifyData&) { return false; }
void Window::OnShowWindow(bool, int) {}
// The Qt close event has already been ignored by handleEvent, so an override that does not come
// here keeps the window open.
void Window::OnClose() { destroyWindow(); }
void Window::OnCancelMode() {}
void Window::OnSize(int, int, int) {}
void Window::OnMove(int, int) {}
void Window::OnMouseMove(unsigned, Point) { runDefault(); }
void Window::OnMouseLeave() {}
void Window::OnLButtonDown(unsigned, Point) { runDefault(); }
void Window::OnLButtonUp(unsigned, Point) { runDefault(); }
void Window::OnLButtonDblClk(unsigned, Point) { runDefault(); }
void Window::OnRButtonDown(unsigned, Point) { runDefault(); }
// The widget's own handling runs first and may take the widget away, hence the test of widget_
// after it.
void Window::OnRButtonUp(unsigned, Point pt) {
    runDefault();
    if (topLevel_ && widget_ && (style_ & ws::SysMenu)) trackSystemMenu(clientToScreen(pt));
}
bool Window::OnMouseWheel(unsigned, short, Point) { return runDefault(); }
// One Qt key press serves both OnKeyDown and OnChar, but its default may run only once. For a
// letter it is left to OnChar, so an override there can hold the letter back; for an arrow key,
// which has no character, it runs here.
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

// Nothing is notified while either side is being created or destroyed: a
// parent may be half destroyed then.
static bool deliversTo(const Window* parent) {
    return parent && !parent->isBeingDestroyed() && parent->acceptsNotifications();
}

void Window::notifyParent(int code) {
    if (creating_ || destroying_) return;
    if (OnReflectedCommand(code)) return;
    // Read after the reflected handler, so that a change of parent made there counts.
    Window* p = parent_;
    if (!deliversTo(p)) return;
    p->OnCommand(id_, code);
}

void Window::notifyParent(int code, NotifyData data) {
    if (creating_ || destroying_) return;
    // Set before the reflected handler, so both receivers see the true sender whatever the caller
    // filled in.
    data.from = this;
    if (OnReflectedNotify(code, data)) return;
    Window* p = parent_;
    if (!deliversTo(p)) return;
    p->OnNotify(id_, code, data);
}

// --- event dispatch ---


bool Window::runDefault() {
    // Without an entry the handler was called from code and there is no event to process.
    detail::PendingDefault* pd = pendingOf(this);
    if (!pd || pd->done || !pd->target) return false;
    // Set before sending: the widget's handling may re-enter a handler of this window, whose base
    // version would otherwise send the event again.
    pd->done = true;
    BypassScope scope(pd->event, pd->target.data());
    // The event passes the event filter a second time, where the bypass entry makes handleEvent
    // let it through to the widget. The result true means it was delivered, not that the widget
    // accepted it.
    QCoreApplication::sendEvent(pd->target.data(), pd->event);
    return true;
}

bool Window::currentKeyYieldsChar() const {
    const detail::PendingDefault* pd = pendingOf(this);
    return pd && pd->charKey;
}

// Stops after the first top-level window, so the owner of a dialog does not see the dialog's
// messages.
bool Window::preTranslate(Message& msg) {
    for (Window* w = this; w; w = w->parent_) {
        if (w->PreTranslateMessage(msg)) return true;
        if (w->topLevel_) break;
    }
    return false;
}


bool Window::handleEvent(QObject* watched, QEvent* event) {
    // Must come before everything else: a default processing returns through this filter and would
    // otherwise be dispatched to the handlers again.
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
            // The widget handles the focus change before the handler runs, so OnSetFocus and
            // OnKillFocus find it already in its new state. Since the event has been delivered
            // here, the case returns true to avoid a second delivery.
            BypassScope scope(event, watched);
            QCoreApplication::sendEvent(watched, event);
        }
        if (widget_) {
            if (in) OnSetFocus(); else OnKillFocus();
        }
        return true;
    }
    case QEvent::Leave:
        if (watched == widget_.data() && topLevel_) {
            revealSystemMenuButton(false);
            OnMouseLeave();
        }
        return false;
    case QEvent::Close:
        if (watched != widget_.data() || !topLevel_) return false;
        // Keeps Qt from closing the widget by itself; whether the window goes is up to OnClose.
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
        if (watched == widget_.data() && topLevel_ && askedPlace_ && (askedPlace_->framePending || askedPlace_->settleLooks > 0))
            watchForFrame();
        return false;
    case QEvent::WindowStateChange:
        if (watched == widget_.data()) {
            // No real size equals -1 by -1, so the size counts as changed even when the new state
            // leaves the client area as it was.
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
    // Alt+Space opens the system menu, as on the classic system.
    if (openSystemMenuByKey(*ke)) return true;
    const unsigned key = detail::virtualKeyOf(ke);
    const unsigned ch = detail::charOf(ke);
    unsigned flags = ke->isAutoRepeat() ? 0x4000u : 0u;
    Message m{Message::KeyDown, this, key, 0, {}, 0};
    if (preTranslate(m)) return true;
    // One record spans OnKeyDown and OnChar, which limits the default to one run for the whole key
    // press.
    detail::PendingDefault pd{watched, event, false, ch != 0};
    PendingScope scope(this, &pd);
    // OnKeyDown may delete this object. The weak pointer is a local, so it can still be asked
    // afterwards, and no member is touched once it has expired.
    const std::weak_ptr<int> alive = alive_;
    OnKeyDown(key, 1, flags);
    if (alive.expired()) return true;
    // The object can outlive its widget: after destroyWindow in OnKeyDown no character follows.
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
    // Events of an input surface come in its own coordinates. With a viewport at (2, 20) in the
    // widget, (5, 5) becomes (7, 25).
    if (src != widget_.data()) p = src->mapTo(widget_.data(), p);
    const Point pt = fromQPoint(p);
    const unsigned flags = detail::mouseFlags(me->buttons(), me->modifiers());
    Message m;
    m.window = this;
    m.pt = pt;
    m.flags = flags;
    const auto type = event->type();
    const auto button = me->button();
    // Moves are sorted out first because they carry no button. A right double click counts as
    // another RButtonDown, and other buttons are left to Qt.
    if (type == QEvent::MouseMove) m.type = Message::MouseMove;
    else if (button == Qt::LeftButton)
        m.type = type == QEvent::MouseButtonPress ? Message::LButtonDown
                 : type == QEvent::MouseButtonRelease ? Message::LButtonUp : Message::LButtonDblClk;
    else if (button == Qt::RightButton)
        m.type = type == QEvent::MouseButtonRelease ? Message::RButtonUp : Message::RButtonDown;
    else
        return false;
    // Done before PreTranslateMessage, so a consumed move still updates the menu button.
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
        // Only the direct parent is told, in its own coordinates. The pending entry belongs to the
        // child, so the parent's base OnMouseMove does not run this event's default a second time.
        const QPoint pp = widget_->mapTo(parent_->widget_.data(), p);
        parent_->OnMouseMove(flags, fromQPoint(pp));
    }
    return true;
}

bool Window::dispatchWheel(QObject* watched, QEvent* event) {
    auto* we = static_cast<QWheelEvent*>(event);
    // Clamped before narrowing: 40000 becomes 32767, where a plain cast would wrap to -25536 and
    // reverse the direction.
    const short delta = short(std::clamp(we->angleDelta().y(), -32768, 32767));
    const Point screen = fromQPoint(we->globalPosition().toPoint());
    const unsigned flags = detail::mouseFlags(we->buttons(), we->modifiers());
    // The message carries client coordinates, while OnMouseWheel below gets the screen point.
    Message m{Message::MouseWheel, this, 0, flags, screenToClient(screen), delta};
    if (preTranslate(m)) return true;
    detail::PendingDefault pd{watched, event};
    PendingScope scope(this, &pd);
    const std::weak_ptr<int> alive = alive_;
    // The answer is not used: the wheel event is consumed either way and does not travel on to a
    // parent.
    OnMouseWheel(flags, delta, screen);
    return true;
}

}  // namespace kit
