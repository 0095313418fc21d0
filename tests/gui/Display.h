// Helpers of the tests that run on a real X server (on-x-display.sh starts
// one for each test program): waiting for the window system, finding the
// module's windows, pictures of the screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kit/Inspect.h"
#include "kit/Window.h"

namespace gui {

// Whether a window manager runs (on-x-display.sh --wm).
inline bool withWindowManager() { return !qEnvironmentVariableIsEmpty("WENDRA_WINDOW_MANAGER"); }

// A name that tells the runs with and without a window manager apart.
inline std::string variantName(const std::string& stem)
{
    return stem + (withWindowManager() ? "-wm" : "");
}

// Processes events until the condition holds. The generous bound only ends a
// run whose window system never answers; it measures nothing.
template <class Condition> bool waitFor(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 30000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets the X server and the window manager answer what was asked of them:
// a round trip through the server, then the events that came back.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sync();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

inline bool isExposed(const QWidget* w)
{
    return w && w->windowHandle() && w->windowHandle()->isExposed();
}

// A kit window's frame on the screen as the kit sees it; with a window
// manager, once the manager has framed it and the kit has set its place. (Qt may keep a bogus frame read
// while the manager reparented the window; the kit then takes another
// window's.)
inline QRect frameOf(const QWidget& w)
{
    const kit::Window* window = kit::Window::fromWidget(&w);
    if (withWindowManager())
        waitFor([&] { return w.frameGeometry() != w.geometry() && !(window && window->isPlaceSettling()); });
    if (!window) return w.frameGeometry();
    const kit::Rect r = window->getWindowRect();
    return QRect(r.left, r.top, r.width(), r.height());
}

// Acts on the modal widget of that type once it is on the screen, from
// inside its modal run (the action ends it).
template <class Type> void whenModal(std::function<void(Type*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* modal = qobject_cast<Type*>(QApplication::activeModalWidget());
        if (!modal || !isExposed(modal)) return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
}

// The first visible top-level kit window whose title starts with prefix.
inline kit::Window* shownWindow(const std::string& prefix)
{
    for (kit::Window* w : kit::topLevelWindows())
        if (w->isWindowVisible() && w->getWindowText().rfind(prefix, 0) == 0) return w;
    return nullptr;
}

// The first child control of the window with that kind (dynamic_cast).
template <class Kind> Kind* childOfKind(kit::Window& window)
{
    for (kit::Window* c : window.children())
        if (auto* k = dynamic_cast<Kind*>(c)) return k;
    return nullptr;
}

// What xprop says of a property of a window (0: the root window).
inline QString xprop(WId window, const QString& property)
{
    QProcess xprop;
    QStringList args = window ? QStringList{"-id", QString::number(window)} : QStringList{"-root"};
    xprop.start("xprop", args << property);
    xprop.waitForFinished(30000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

// The window ids of a property's value ("... # 0x400006, 0x400018").
inline std::vector<WId> windowIds(const QString& text)
{
    std::vector<WId> ids;
    const qsizetype hash = text.indexOf('#');
    if (hash < 0) return ids;
    for (const QString& part : text.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(WId(part.trimmed().toULongLong(nullptr, 16)));
    return ids;
}

// The window the X server knows as the owner of w (WM_TRANSIENT_FOR), or 0.
inline WId transientFor(const QWidget& w)
{
    const std::vector<WId> ids = windowIds(xprop(w.winId(), "WM_TRANSIENT_FOR"));
    return ids.empty() ? 0 : ids.front();
}

// Whether the window manager stacks upper above lower.
inline bool isAbove(const QWidget& upper, const QWidget& lower)
{
    const std::vector<WId> stack = windowIds(xprop(0, "_NET_CLIENT_LIST_STACKING"));   // bottom first
    const auto up = std::find(stack.begin(), stack.end(), upper.winId());
    const auto low = std::find(stack.begin(), stack.end(), lower.winId());
    return up != stack.end() && low != stack.end() && up > low;
}

// Where the tests leave their pictures: the build directory.
inline std::string pictureDir()
{
    const QByteArray dir = qgetenv("WENDRA_PICTURE_DIR");
    return dir.isEmpty() ? std::string(".") : dir.toStdString();
}

// The whole screen as the user sees it (window manager frames included).
inline bool saveScreen(const std::string& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QPixmap shot = screen->grabWindow(0);
    return !shot.isNull() && shot.save(QString::fromStdString(pictureDir() + "/" + name), "PNG");
}

}  // namespace gui
