// Internals shared by the kit's sources. Not part of the kit's interface.
#pragma once

#include "kit/Window.h"

#include <QEvent>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

class QKeyEvent;

namespace kit {
class Dialog;
class FileDialog;
}

namespace kit::detail {

// ASCII letters to lower case, as the C library's case-insensitive
// comparisons fold them.
inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Case-insensitive comparison as the C library's: ASCII letters folded to
// lower case, then bytes compared as unsigned. <0, 0 or >0.
inline int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(fold(a[i]));
        const auto y = static_cast<unsigned char>(fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

// Routes the events of a widget (and its input surfaces) to its Window.
class EventHook : public QObject {
public:
    EventHook(Window* w, QObject* parent) : QObject(parent), window(w) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    Window* window;
};

// The event being dispatched to handlers, for their default processing.
struct PendingDefault {
    QPointer<QObject> target;
    QEvent* event = nullptr;
    bool done = false;
    bool charKey = false;
};

// The surface for painting straight onto a window, above its children.
class Overlay : public QWidget {
public:
    explicit Overlay(QWidget* parent);
    QImage layer;
    void ensureLayer();
    void clearRect(const QRect& r);
    void clearAll();
    bool hasInk(const QRect& r) const;

protected:
    void paintEvent(QPaintEvent*) override;
};

unsigned virtualKeyOf(const QKeyEvent* e);
unsigned charOf(const QKeyEvent* e);
int qtKeyOf(unsigned vk);
unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

bool isOffscreen();
// Keeps the offscreen platform's notes on what it cannot do (raise a window,
// grab the mouse) off stderr; installed once, other messages pass.
void muteOffscreenPlatformNotes();
// The top-level window that w lies in (w itself when it is one).
inline Window* topLevelOf(Window* w) {
    while (w && !w->isTopLevel()) w = w->getParent();
    return w;
}
// A frame as the platform reports it, or none when it is not known yet. While
// a window manager reparents a window, Qt may read its frame window at a
// passing 1x1 size: negative margins are taken as not known.
inline QMargins knownFrame(const QMargins& m) {
    return m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ? QMargins() : m;
}
// The window manager's frame around a top-level widget (none while it is
// not known yet).
inline QMargins frameMargins(const QWidget* w) {
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    return knownFrame({inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom()});
}
// The frame a top-level widget has, or will have once shown: before its first
// show the frame is not known yet, and the owner's, or another shown
// window's, tells what the window manager will add.
QMargins expectedFrame(const QWidget* w, const QWidget* owner = nullptr);
void setWindowProperty(QWidget* w, Window* window);

// Hooks (TestSupport.cpp).
bool runModalHook(Dialog& dlg);  // false when no hook is set
bool hasModalHook();
bool answerMessageBox(const std::string& text, unsigned type, int& result);
bool answerFileDialog(const FileDialog& dlg, std::string& path, bool& chosen);
bool answerPopupMenu(const Menu& menu, Point pt, int& id);
void recordMessage(const std::string& text);
void recordPopup(const Menu& menu);
bool recordUrl(const std::string& url);  // true when recorded instead of opened
void countBeep();

// Marks the events pending for w as handled: w is going away
// (WindowEvents.cpp).
void forgetPending(const Window* w);

// Sends OnCancelMode to the active kit window (a modal run starts).
void cancelModeOfActiveWindow();

// The pixel size of "MS Sans Serif" 8 on this platform (measured once).
int dialogFontPixels();

}  // namespace kit::detail
