/*
 * Keeps one process-wide record of hooks, recorded texts and counters, and turns client points,
 * control ids and virtual keys into Qt events sent to widgets. The answer functions in detail
 * return false and leave their outputs untouched when no hook is set; the record functions store
 * what happened for the test side to read back. A mouse call finds the widget under a point, moves
 * the point into that widget's coordinates and sends the events at once. Handlers run inside these
 * calls and may delete the widget, so sequences of events hold a QPointer and stop when it goes
 * null.
 */
#include "kit/TestSupport.h"

#include "kit/Private.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace kit {

namespace {

struct Hooks {
    test::ModalHook modal;
    test::MessageBoxHook messageBox;
    test::FileDialogHook fileDialog;
    test::PopupMenuHook popupMenu;
    std::vector<std::string> messages;
    std::vector<std::string> urls;
    Menu lastMenu;
    int menus = 0;
    int beeps = 0;
    // setRecordUrls writes 0 or 1, so after its first call the platform no longer decides.
    int recordUrls = -1;  // -1: by platform
};

// Built on first use, so a hook can be installed even while other static objects are being
// initialised.
Hooks& hooks() {
    static Hooks h;
    return h;
}

}  // namespace

namespace detail {

bool hasModalHook() { return bool(hooks().modal); }

// Runs on a copy, because assigning to a std::function while it executes would destroy the
// callable under it. A modal dialog opened from within the hook comes back here and meets whatever
// hook is installed by then.
bool runModalHook(Dialog& dlg) {
    if (!hooks().modal) return false;
    auto hook = hooks().modal;  // the hook may replace itself
    hook(dlg);
    return true;
}

// result is written only when a hook answered; on false the caller must find the answer itself.
// The hook is copied for the same reason as in runModalHook.
bool answerMessageBox(const std::string& text, unsigned type, int& result) {
    if (!hooks().messageBox) return false;
    auto hook = hooks().messageBox;
    result = hook(text, type);
    return true;
}

// nullopt gives chosen = false and an empty path. A hook that returns an empty string still counts
// as a choice, so callers must test chosen and not the path.
bool answerFileDialog(const FileDialog& dlg, std::string& path, bool& chosen) {
    if (!hooks().fileDialog) return false;
    auto hook = hooks().fileDialog;
    std::optional<std::string> r = hook(dlg);
    chosen = r.has_value();
    path = r.value_or(std::string());
    return true;
}

bool answerPopupMenu(const Menu& menu, Point pt, int& id) {
    if (!hooks().popupMenu) return false;
    auto hook = hooks().popupMenu;
    id = hook(menu, pt);
    return true;
}

void recordMessage(const std::string& text) { hooks().messages.push_back(text); }

// Stores a copy, so lastPopupMenu() can be read after the tracked menu is gone. The next popup
// overwrites it, while the count goes on.
void recordPopup(const Menu& menu) {
    hooks().lastMenu = menu;
    ++hooks().menus;
}

// True means the URL was taken and must not be launched. With recordUrls at -1 the offscreen
// platform records; after setRecordUrls(false) it is 0 and even offscreen returns false.
bool recordUrl(const std::string& url) {
    const bool record = hooks().recordUrls < 0 ? isOffscreen() : hooks().recordUrls > 0;
    if (!record) return false;
    hooks().urls.push_back(url);
    return true;
}

void countBeep() { ++hooks().beeps; }

}  // namespace detail

namespace test {

void setModalHook(ModalHook hook) { hooks().modal = std::move(hook); }
// previous_ is initialised before the body runs, so it holds the old hook and not the new one.
// Nested guards must end in reverse order of creation, or an outer hook is put back too early; the
// other guards work the same way.
ScopedModalHook::ScopedModalHook(ModalHook hook) : previous_(hooks().modal) { setModalHook(std::move(hook)); }
ScopedModalHook::~ScopedModalHook() { hooks().modal = previous_; }

// Refers to the live list: later message boxes extend it and clearMessageTexts() empties it, so
// copy it to compare before and after.
const std::vector<std::string>& messageTexts() { return hooks().messages; }
void clearMessageTexts() { hooks().messages.clear(); }
void setMessageBoxHook(MessageBoxHook hook) { hooks().messageBox = std::move(hook); }
ScopedMessageBoxHook::ScopedMessageBoxHook(MessageBoxHook hook) : previous_(hooks().messageBox) {
    setMessageBoxHook(std::move(hook));
}
ScopedMessageBoxHook::~ScopedMessageBoxHook() { hooks().messageBox = previous_; }

void setFileDialogHook(FileDialogHook hook) { hooks().fileDialog = std::move(hook); }
ScopedFileDialogHook::ScopedFileDialogHook(FileDialogHook hook) : previous_(hooks().fileDialog) {
    setFileDialogHook(std::move(hook));
}
ScopedFileDialogHook::~ScopedFileDialogHook() { hooks().fileDialog = previous_; }

void setPopupMenuHook(PopupMenuHook hook) { hooks().popupMenu = std::move(hook); }
ScopedPopupMenuHook::ScopedPopupMenuHook(PopupMenuHook hook) : previous_(hooks().popupMenu) {
    setPopupMenuHook(std::move(hook));
}
ScopedPopupMenuHook::~ScopedPopupMenuHook() { hooks().popupMenu = previous_; }
const Menu& lastPopupMenu() { return hooks().lastMenu; }
int popupMenuCount() { return hooks().menus; }

void setRecordUrls(bool record) { hooks().recordUrls = record ? 1 : 0; }
const std::vector<std::string>& openedUrls() { return hooks().urls; }
void clearOpenedUrls() { hooks().urls.clear(); }
int beepCount() { return hooks().beeps; }
void resetBeepCount() { hooks().beeps = 0; }

// --- synthetic input ---

namespace {

// The widget that receives mouse input at a client point of w, and the
// point in that widget's coordinates.
QWidget* mouseTarget(Window& w, Point pt, QPoint& local) {
    QWidget* top = w.widget();
    if (!top) return nullptr;
    const QPoint p = toQPoint(pt);
    // childAt gives the innermost visible child, for instance a scroll area's viewport. Where
    // there is no child, the window's own widget takes the event, even for a point outside it.
    QWidget* child = top->childAt(p);
    QWidget* target = child ? child : top;
    local = target->mapFrom(top, p);
    return target;
}

// A press gives the focus as Qt does for real input, before the press is
// delivered: to the first enabled widget under it, from the target up to its
// window, that takes the focus on a click.
void giveClickFocus(QWidget* target, QPoint local) {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        // The flag test also accepts Qt::StrongFocus and Qt::WheelFocus, which contain the
        // ClickFocus bit; a widget with Qt::TabFocus is passed over.
        if (w->isEnabled() && w->rect().contains(local) && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        // Stops at the window, so that a click in a dialog can't give the focus to a widget of its
        // owner.
        if (w->isWindow()) return;
        // Moves the point into the parent's coordinates: (3, 4) in a child placed at (10, 20)
        // becomes (13, 24).
        local += w->pos();
    }
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (!target) return;
    // Setting the focus runs focus handlers at once, and one of them may delete the target before
    // the press is sent.
    QPointer<QWidget> guard(target);
    if (type == QEvent::MouseButtonPress) giveClickFocus(target, local);
    if (!guard) return;
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent ev(type, QPointF(local), QPointF(local), global, button, buttons, mods);
    QApplication::sendEvent(target, &ev);
}

// The buttons argument is the state after the event, so the press includes the button and the
// release has none. Both go to the same widget, even if the press handler moved or covered it.
void clickAt(QWidget* target, QPoint local, Qt::MouseButton button) {
    QPointer<QWidget> guard(target);
    sendMouse(target, QEvent::MouseButtonPress, local, button, button);
    if (guard) sendMouse(guard, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

QPoint center(const Rect& r) { return QPoint(r.left + r.width() / 2, r.top + r.height() / 2); }

// Both cases of a letter give the same key, since Qt key codes carry no case; the text and the
// Shift modifier do. Qt numbers printable ASCII keys by their character, so '5' passes through as
// 0x35. Beyond ASCII only the event's text tells the character.
int qtKeyForChar(char32_t c) {
    if (c >= 'a' && c <= 'z') return Qt::Key_A + int(c - 'a');
    if (c >= 'A' && c <= 'Z') return Qt::Key_A + int(c - 'A');
    if (c == ' ') return Qt::Key_Space;
    if (c == '\b') return Qt::Key_Backspace;
    if (c == '\r' || c == '\n') return Qt::Key_Return;
    if (c == '\t') return Qt::Key_Tab;
    if (c == 0x1B) return Qt::Key_Escape;
    if (c < 0x80) return int(c);
    return Qt::Key_unknown;
}

QString textForKey(unsigned key, unsigned mods) {
    switch (key) {
    case vk::Back: return "\b";
    case vk::Tab: return "\t";
    case vk::Return: return "\r";
    case vk::Escape: return QString(QChar(0x1B));
    case vk::Space: return " ";
    default: break;
    }
    // Letter keys are the capitals' codes. Ctrl+C gives 67 - 65 + 1 = 3, the control character;
    // plain A gives 65 + 32 = 97, 'a'. Control wins over Shift.
    if (key >= 'A' && key <= 'Z') {
        if (mods & mk::Control) return QString(QChar(char16_t(key - 'A' + 1)));
        return QString(QChar(char16_t((mods & mk::Shift) ? key : key + 32)));
    }
    if (key >= '0' && key <= '9') return QString(QChar(char16_t(key)));
    return {};
}

Qt::KeyboardModifiers qtMods(unsigned mods) {
    Qt::KeyboardModifiers m;
    if (mods & mk::Shift) m |= Qt::ShiftModifier;
    if (mods & mk::Control) m |= Qt::ControlModifier;
    // The unqualified AltModifier is the kit's own bit from TestSupport.h, not Qt's flag.
    if (mods & AltModifier) m |= Qt::AltModifier;
    return m;
}

// The press may close the control, and then no release is sent.
void sendKey(QWidget* target, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(guard, &release);
}

// A widget with a focus proxy passes its focus on, so the keys must go to the proxy as real ones
// would.
QWidget* keyTarget(Window& control) {
    QWidget* w = control.widget();
    if (!w) return nullptr;
    return w->focusProxy() ? w->focusProxy() : w;
}

}  // namespace

// Deferred deletes are sent explicitly, because processEvents() alone can leave them waiting for
// the event loop. The second pass takes those posted while the events ran.
void processEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void activate(Window& w) {
    if (!w.widget()) return;
    QWidget* top = w.widget()->window();
    if (!top->isVisible()) top->show();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    QApplication::processEvents();
}

// The click goes through the parent at the control's centre, so a widget lying over that point
// gets it instead. geometry() is relative to the widget's parent, so the control must sit directly
// in the parent's widget.
bool clickControl(Window& parent, int id) {
    Window* c = parent.getDlgItem(id);
    if (!c || !c->widget()) return false;
    const Rect r = fromQRect(c->widget()->geometry());
    leftClick(parent, Point{r.left + r.width() / 2, r.top + r.height() / 2});
    return true;
}

void leftClick(Window& w, Point pt) {
    QPoint local;
    QWidget* t = mouseTarget(w, pt, local);
    clickAt(t, local, Qt::LeftButton);
}

void leftButtonDown(Window& w, Point pt) {
    QPoint local;
    QWidget* t = mouseTarget(w, pt, local);
    sendMouse(t, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
}

void rightClick(Window& w, Point pt) {
    QPoint local;
    QWidget* t = mouseTarget(w, pt, local);
    clickAt(t, local, Qt::RightButton);
}

// Sends press, release, double click, release, the order Qt uses for real input. The target is
// looked up once; if the first click deletes it, the rest is dropped.
void doubleClick(Window& w, Point pt) {
    QPoint local;
    QPointer<QWidget> t = mouseTarget(w, pt, local);
    clickAt(t, local, Qt::LeftButton);
    if (t) sendMouse(t, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
    if (t) sendMouse(t, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

bool doubleClickRow(ListCtrl& list, int row) {
    if (row < 0 || row >= list.getItemCount()) return false;
    list.ensureVisible(row);
    const QPoint c = center(list.getItemRect(row));
    doubleClick(list, Point{c.x(), c.y()});
    return true;
}

bool doubleClickRow(ListBox& list, int row) {
    if (row < 0 || row >= list.getCount()) return false;
    list.setTopIndex(std::min(row, list.getTopIndex()));
    const QPoint c = center(list.getItemRect(row));
    doubleClick(list, Point{c.x(), c.y()});
    return true;
}

// Aims at the text rectangle, so the click selects the item and misses its expand button. An
// unknown item, or one under a closed parent, has an empty rectangle and gives false.
bool clickTreeItem(TreeCtrl& tree, TreeItem item) {
    if (!item) return false;
    const Rect r = tree.getItemRect(item, true);
    if (r.isEmpty()) return false;
    const QPoint c = center(r);
    leftClick(tree, Point{c.x(), c.y()});
    return true;
}

bool clickHeader(ListCtrl& list, int column, MouseButton button) {
    const Rect r = list.getHeaderItemRect(column);
    if (r.isEmpty()) return false;
    const QPoint c = center(r);
    QPoint local;
    QWidget* t = mouseTarget(list, Point{c.x(), c.y()}, local);
    const Qt::MouseButton b = button == RightButton ? Qt::RightButton
                              : button == MiddleButton ? Qt::MiddleButton : Qt::LeftButton;
    clickAt(t, local, b);
    return true;
}

void moveMouse(Window& w, Point pt) {
    QPoint local;
    QWidget* t = mouseTarget(w, pt, local);
    sendMouse(t, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

bool moveMouseOnto(Window& parent, int id) {
    Window* c = parent.getDlgItem(id);
    if (!c || !c->widget()) return false;
    const QPoint p = center(fromQRect(c->widget()->geometry()));
    moveMouse(parent, Point{p.x(), p.y()});
    return true;
}

// delta goes into the vertical angle delta, the pixel delta stays null, and the focus is left as
// it is.
void wheel(Window& w, int delta, Point pt) {
    QPoint local;
    QWidget* t = mouseTarget(w, pt, local);
    if (!t) return;
    QWheelEvent ev(QPointF(local), t->mapToGlobal(QPointF(local)), QPoint(), QPoint(0, delta),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t, &ev);
}

void typeText(Window& control, const std::string& text) {
    QPointer<QWidget> t = keyTarget(control);
    if (!t) return;
    control.setFocus();
    // Goes by code points, so a character outside the 16-bit range is one key press with a
    // two-unit text. 'A' is sent as Key_A with Shift, 'a' as the same key without.
    for (char32_t c : detail::qs(text).toUcs4()) {
        if (!t) return;
        const QString s = QString::fromUcs4(&c, 1);
        Qt::KeyboardModifiers mods;
        if (c >= 'A' && c <= 'Z') mods |= Qt::ShiftModifier;
        sendKey(t, qtKeyForChar(c), mods, s);
    }
}

// Leaves the focus alone, unlike typeText: the key goes straight to the control's widget, whether
// or not it has the focus.
void pressKey(Window& control, unsigned key, unsigned modifiers) {
    QWidget* t = keyTarget(control);
    if (!t) return;
    sendKey(t, detail::qtKeyOf(key), qtMods(modifiers), textForKey(key, modifiers));
}

bool chooseSysCommand(Window& w, unsigned id) {
    if (!w.getSystemMenu()) return false;
    w.OnSysCommand(id, 0);
    return true;
}

// Only the close event is sent, not QWidget::close(), so Qt doesn't hide the window by itself; the
// handler decides what happens.
void closeBox(Window& w) {
    if (!w.widget()) return;
    QCloseEvent ev;
    QApplication::sendEvent(w.widget(), &ev);
}

}  // namespace test
}  // namespace kit
