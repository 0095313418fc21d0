// Input through the X server, as a user's mouse gives it: the window manager
// sees the press (focus on click, raise on click) and Qt gets it in the
// order the server sends it. The X test extension is loaded at run time,
// so no development package is needed to build the tests. Also: the stacking
// order of the top-level windows as the server keeps it.
#pragma once

#include <dlfcn.h>

#include <QPoint>
#include <QWidget>

#include <vector>

#include "Display.h"

namespace gui {

// Xlib's types, declared here: its header's macros clash with Qt's names.
namespace x11 {
struct Display;
using Window = unsigned long;
using Bool = int;
using Status = int;
constexpr Bool True = 1;
constexpr Bool False = 0;
}  // namespace x11

class RealInput {
    using Display = x11::Display;
    using Window = x11::Window;
    using Bool = x11::Bool;
    using Status = x11::Status;
    static constexpr Bool True = x11::True;
    static constexpr Bool False = x11::False;

public:
    static RealInput& get()
    {
        static RealInput input;
        return input;
    }
    bool available() const { return display_ && fakeButton_ && fakeMotion_; }

    void moveTo(QPoint global)
    {
        if (!available()) return;
        fakeMotion_(display_, -1, global.x(), global.y(), 0);
        sync_(display_, False);
    }
    void button(bool press)
    {
        if (!available()) return;
        fakeButton_(display_, 1, press ? True : False, 0);
        sync_(display_, False);
    }
    // A click at a point of the screen; the events that follow are handled.
    void click(QPoint global)
    {
        moveTo(global);
        settle();
        button(true);
        button(false);
        settle();
    }
    void doubleClick(QPoint global)
    {
        moveTo(global);
        settle();
        for (int i = 0; i < 2; ++i) {
            button(true);
            button(false);
        }
        settle();
    }

    // The top-level window (the window manager's frame, where there is one)
    // that holds the widget's window, and its place in the server's stacking
    // order of the root's children: higher is above. -1 when not found.
    int stackIndex(const QWidget& w)
    {
        if (!display_ || !queryTree_) return -1;
        const Window root = rootWindow_(display_, defaultScreen_(display_));
        Window child = Window(w.winId());
        for (;;) {
            Window r = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (!queryTree_(display_, child, &r, &parent, &kids, &n)) return -1;
            if (kids) free_(kids);
            if (parent == root || parent == 0) break;
            child = parent;
        }
        Window r = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!queryTree_(display_, root, &r, &parent, &kids, &n)) return -1;
        int index = -1;
        for (unsigned i = 0; i < n; ++i)
            if (kids[i] == child) index = int(i);
        if (kids) free_(kids);
        return index;
    }

private:
    RealInput()
    {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_) return;
        auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        sync_ = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11_, "XSync"));
        queryTree_ = reinterpret_cast<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned*)>(
            dlsym(x11_, "XQueryTree"));
        free_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFree"));
        rootWindow_ = reinterpret_cast<Window (*)(Display*, int)>(dlsym(x11_, "XRootWindow"));
        defaultScreen_ = reinterpret_cast<int (*)(Display*)>(dlsym(x11_, "XDefaultScreen"));
        if (!open || !sync_ || !queryTree_ || !free_ || !rootWindow_ || !defaultScreen_) return;
        display_ = open(nullptr);
        if (xtst_) {
            fakeButton_ = reinterpret_cast<int (*)(Display*, unsigned, Bool, unsigned long)>(
                dlsym(xtst_, "XTestFakeButtonEvent"));
            fakeMotion_ = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(
                dlsym(xtst_, "XTestFakeMotionEvent"));
        }
    }

    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    Display* display_ = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;
    Status (*queryTree_)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    int (*free_)(void*) = nullptr;
    Window (*rootWindow_)(Display*, int) = nullptr;
    int (*defaultScreen_)(Display*) = nullptr;
    int (*fakeButton_)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeMotion_)(Display*, int, int, int, unsigned long) = nullptr;
};

}  // namespace gui
