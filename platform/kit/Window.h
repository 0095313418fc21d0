// kit::Window: the base of every window and control of the kit.
//
// A Window wraps one QWidget. It carries a control id, a parent, a style, and
// receives the messages of its widget as virtual handlers (OnKeyDown,
// OnMouseMove, ...). A handler that is overridden may call the base version:
// that is the default processing, which for a message that came from the
// widget runs the widget's own Qt handling of that event. When the handler
// does not call it, the event is consumed.
//
// Notifications of controls (OnCommand with a code such as EnChange or
// BnClicked, OnNotify with NmClick, HdnItemClick, ...) go first to the
// control's own OnReflectedCommand / OnReflectedNotify (return true to keep
// them from the parent), then to the parent's OnCommand / OnNotify.
//
// Mouse messages go to the window under the mouse, as the classic window
// system does: a control gets them for its own area, the parent only for its
// free area. Statics without ss::Notify, group boxes, etched lines and
// pictures are transparent to the mouse: the parent gets those moves.
// setMouseMoveFromChildren(true) makes a parent receive OnMouseMove also for
// the mouse over its children (after the child's handler), in its own client
// coordinates.
//
// The host's "window handle" is a Window* passed as void*.
#pragma once

#include "kit/Graphics.h"
#include "kit/Menu.h"
#include "kit/Types.h"

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QEvent;
class QKeyEvent;
class QObject;

namespace kit {

struct ControlTemplate;

namespace detail {
class EventHook;
class Overlay;
struct PendingDefault;
}  // namespace detail

// OnGetDlgCode answers.
namespace dlgc {
constexpr unsigned WantArrows = 0x1;
constexpr unsigned WantTab = 0x2;
constexpr unsigned WantAllKeys = 0x4;
constexpr unsigned WantChars = 0x80;
}  // namespace dlgc

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- creation and destruction ---

    // Creates the window: a child control when parent is given and style has
    // ws::Child, else a top-level window (owned by parent when given). rect is
    // in the parent's client coordinates for a child, in screen coordinates
    // for a top-level window. Returns false when it already exists.
    virtual bool create(const std::string& text, unsigned style, const Rect& rect,
                        Window* parent, int id, unsigned exStyle = 0);
    // Takes the place of the parent's control with that id: this object is
    // created with that control's text, style, rectangle and state, the old
    // control is removed. False when no such control exists.
    bool subclassDlgItem(int id, Window* parent);
    // Destroys the window (and its children's windows); the object stays.
    void destroyWindow();
    bool isCreated() const;
    // Inside destroyWindow or the destructor.
    bool isBeingDestroyed() const { return destroying_; }
    // This window, or nullptr when it does not exist (a "safe handle").
    Window* handle() { return isCreated() ? this : nullptr; }
    QWidget* widget() const;

    // --- identity and relations ---

    int getDlgCtrlID() const { return id_; }
    void setDlgCtrlID(int id) { id_ = id; }
    Window* getParent() const { return parent_; }
    bool isTopLevel() const { return topLevel_; }
    // A place asked of this top-level window still waits for the window
    // manager's frame or is being set again while the manager settles it.
    bool isPlaceSettling() const { return askedPlace_ && (askedPlace_->framePending || askedPlace_->settleLooks > 0); }
    // The first direct child with that id, or nullptr.
    Window* getDlgItem(int id) const;
    const std::vector<Window*>& children() const { return children_; }
    unsigned getStyle() const { return style_; }
    unsigned getExStyle() const { return exStyle_; }
    void modifyStyle(unsigned remove, unsigned add);
    // Short kind name for dumps ("static", "button", "list view", ...).
    virtual std::string kindName() const;
    // The child (hidden and disabled ones included) containing the point in
    // client coordinates; this window when no child does; nullptr when the
    // point lies outside.
    Window* childWindowFromPoint(Point pt) const;
    // The kit window of a widget (or of its nearest kit ancestor), or nullptr.
    static Window* fromWidget(const QWidget* w);

    // --- text and state ---

    virtual void setWindowText(const std::string& text);
    virtual std::string getWindowText() const;
    void setDlgItemText(int id, const std::string& text);
    std::string getDlgItemText(int id) const;
    void enableWindow(bool enable = true);
    bool isWindowEnabled() const;
    // Returns whether the window was visible before.
    bool showWindow(int cmd);
    bool isWindowVisible() const;  // visible itself and all its ancestors
    bool hasVisibleStyle() const;  // shown itself, whatever the ancestors
    bool isIconic() const;
    void setFocus();
    bool hasFocus() const;
    static Window* getFocus();
    void setFont(const QFont& font);
    void setFont(const Font& font) { setFont(font.toQFont()); }
    QFont getFont() const;

    // --- geometry ---

    // Window rectangle in screen coordinates (frame included for top-level
    // windows).
    Rect getWindowRect() const;
    // Client rectangle: (0, 0, width, height).
    Rect getClientRect() const;
    Point clientToScreen(Point p) const;
    Rect clientToScreen(const Rect& r) const;
    Point screenToClient(Point p) const;
    Rect screenToClient(const Rect& r) const;
    // Position in the parent's client coordinates (screen for top-level
    // windows). OnMove and OnSize are sent at once when they change.
    void moveWindow(int x, int y, int cx, int cy, bool repaint = true);
    void moveWindow(const Rect& r, bool repaint = true) {
        moveWindow(r.left, r.top, r.width(), r.height(), repaint);
    }

    // --- painting ---

    // Marks an area (client coordinates) to be repainted. Pixels painted
    // straight onto the window (getDC) in that area are removed.
    void invalidateRect(const Rect& r, bool erase = true);
    void invalidate(bool erase = true);
    // Repaints the pending areas at once.
    void updateWindow();
    void redrawWindow() { invalidate(true); updateWindow(); }
    // A context that paints straight onto the window's surface, above its
    // child controls. What is painted stays until that area is invalidated
    // or the window is repainted as a whole (a resize). Painting is shown when
    // the Dc is destroyed.
    std::unique_ptr<Dc> getDC();
    // Whether pixels painted through getDC are still on the surface there.
    bool hasDirectPaint(const Rect& r) const;

    // --- system menu ---

    // The window's system menu (top-level windows with ws::SysMenu), which
    // code may append items to; nullptr otherwise. Shown from the small
    // menu button in the window's top-left corner (it appears while the
    // mouse is over the free area there, as large as that area allows),
    // from a right click on the window's free area and by Alt+Space; a
    // chosen item reaches OnSysCommand.
    Menu* getSystemMenu();
    // Shows the system menu at a screen point (test hooks answer it).
    void trackSystemMenu(Point screenPt);

    // When set, OnMouseMove is also called for mouse moves over children.
    void setMouseMoveFromChildren(bool on) { mouseFromChildren_ = on; }

    // --- message handlers ---

    // Commands from children (code: EnChange, BnClicked, ...) and menus.
    virtual bool OnCommand(int id, int code);
    // Notifications from children (NmClick, HdnItemClick, ...).
    virtual bool OnNotify(int id, int code, const NotifyData& data);
    // A notification this control sends, before its parent sees it. Return
    // true to handle it here (the parent then does not get it).
    virtual bool OnReflectedCommand(int code);
    virtual bool OnReflectedNotify(int code, const NotifyData& data);
    // Sent before the window is shown or hidden by showWindow.
    virtual void OnShowWindow(bool show, int status);
    // The close box (default: destroyWindow; dialogs: OnCancel).
    virtual void OnClose();
    // Sent to the active window when a modal dialog or message box opens.
    virtual void OnCancelMode();
    virtual void OnSize(int type, int cx, int cy);
    // x, y: client origin in screen (top-level) or parent coordinates.
    virtual void OnMove(int x, int y);
    virtual void OnMouseMove(unsigned flags, Point pt);
    // Sent to a top-level window when the mouse leaves it (its children
    // included), as the classic system's tracked mouse-leave message.
    virtual void OnMouseLeave();
    virtual void OnLButtonDown(unsigned flags, Point pt);
    virtual void OnLButtonUp(unsigned flags, Point pt);
    virtual void OnLButtonDblClk(unsigned flags, Point pt);
    virtual void OnRButtonDown(unsigned flags, Point pt);
    virtual void OnRButtonUp(unsigned flags, Point pt);
    // pt in screen coordinates; delta signed, 120 a notch.
    virtual bool OnMouseWheel(unsigned flags, short delta, Point pt);
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    virtual void OnChar(unsigned ch, unsigned repeat, unsigned flags);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnSysCommand(unsigned id, long param);
    virtual void OnDestroy();
    // Which keys the control wants when it has the focus in a dialog.
    virtual unsigned OnGetDlgCode();
    // Called for key, mouse and scroll messages addressed to this window or
    // its descendants, from the target up to the top-level window, before
    // dispatch. Return true to consume the message.
    virtual bool PreTranslateMessage(Message& msg);

    // Sends a command code / notification of this control: reflected first,
    // then to the parent (unless the parent is in a data exchange).
    void notifyParent(int code);
    void notifyParent(int code, NotifyData data);
    // Whether the window delivers its children's notifications now.
    virtual bool acceptsNotifications() const { return true; }

    // Appends a text dump of this window and its children.
    virtual void dumpText(std::string& out, int indent) const;

protected:
    // Creates the widget of this kind under parentWidget (nullptr for a
    // top-level window). The default is a plain widget.
    virtual QWidget* createWidget(QWidget* parentWidget);
    // Called after the widget exists and the common state is applied.
    virtual void afterCreate() {}
    // Cuts the widget loose from this object before destroyWindow retires it
    // (models, delegates, pointers back here), so that nothing the widget
    // does later reads this object. A kind that overrides it calls
    // destroyWindow() in its own destructor: the widget then goes while the
    // whole object still exists.
    virtual void releaseWidget() {}
    // Widgets besides widget() whose input events belong to this window
    // (a scroll area's viewport).
    void addInputSurface(QWidget* w);
    // Whether mouse input over this control goes to the parent instead.
    virtual bool isMouseTransparent() const { return false; }
    // Runs the widget's own handling of the event being dispatched, once.
    // Returns false when there is none (a handler called from code).
    bool runDefault();
    // Whether the event being dispatched is a key that yields a character.
    bool currentKeyYieldsChar() const;
    // Applies style bits that changed (enabled, visible, kind specifics).
    virtual void applyStyle();
    // subclassDlgItem: takes over kind-specific state (an image) of the
    // control this object replaces.
    virtual void takeOverFrom(Window& old);
    // Dump helper: "[id] kind "text"".
    std::string dumpHeader() const;
    void setTopLevel(bool t) { topLevel_ = t; }

    std::string createText_;

private:
    friend class detail::EventHook;
    friend class Dialog;
    friend Window* createControl(const ControlTemplate& ct, Window* parent);
    bool handleEvent(QObject* watched, QEvent* event);
    bool dispatchKey(QObject* watched, QEvent* event);
    bool dispatchMouse(QObject* watched, QEvent* event);
    bool dispatchWheel(QObject* watched, QEvent* event);
    void dispatchGeometry();
    QMargins rectFrame() const;
    bool keepSizeAskedBeforeFrame();
    bool placeAsAskedOnceFramed();
    void watchForFrame();
    bool preTranslate(Message& msg);
    void attachChild(Window* child);
    void detachChild(Window* child);
    void installHooks(QWidget* w);
    void revealSystemMenuButton(bool overFreeCorner);
    void trackMouseForSystemMenuButton(QObject* watched, Point pt);
    int freeCornerSize() const;
    bool openSystemMenuByKey(const QKeyEvent& ke);
    void registerTopLevel();
    void unregisterTopLevel();
    detail::Overlay* overlay(bool create);

    QPointer<QWidget> widget_;
    detail::EventHook* hook_ = nullptr;
    Window* parent_ = nullptr;
    std::vector<Window*> children_;
    std::vector<Window*> ownedChildren_;  // deleted with this window
    int id_ = 0;
    unsigned style_ = 0;
    unsigned exStyle_ = 0;
    bool topLevel_ = false;
    bool mouseFromChildren_ = false;
    bool destroying_ = false;
    bool creating_ = false;
    // A dialog's controls are being built from its template and initialised:
    // none of them has had an event from outside yet.
    bool buildingControls_ = false;
    // The widget is deleted when this window goes, not later.
    bool retireAtOnce_ = false;
    Size lastSize_{-1, -1};
    Point lastPos_{-1000000, -1000000};
    // The frame taken for this window's rectangles while its own is not known
    // (before its first frame: fixed at first use; later: its last one), so
    // that a rectangle read and then set again gives the same client even
    // when other windows get their frames in between.
    mutable std::optional<QMargins> assumedFrame_;
    // A size set while shown but not framed yet: the window manager, framing
    // the window, may still give it the size it had when mapped.
    std::optional<QSize> sizeBeforeFrame_;
    // The frame rectangle last asked of a top-level window, and the client
    // geometry the platform made of it. While nothing has moved the window
    // since, its rectangle is the one asked: a frame not known yet, or a
    // platform that keeps a client off negative places, does not change a
    // place that is read back and saved. Once a window manager frames it,
    // the window is placed again so that the frame stands as asked.
    struct AskedPlace {
        Rect frame;
        QRect client;
        bool framePending = false;
        int settleLooks = 0;  // looks left after the frame came
    };
    std::optional<AskedPlace> askedPlace_;
    std::unique_ptr<Menu> sysMenu_;
    QPointer<QWidget> sysMenuButton_;
    QPointer<detail::Overlay> overlay_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // expires with the object
    std::vector<QWidget*> inputSurfaces_;
};

// Every live top-level kit window, in creation order.
std::vector<Window*> topLevelWindows();

// The largest top-level window: what the screens show together, or on the
// offscreen platform (whose screen means nothing) a bound of 4096 pixels.
Size maxWindowSize();
// The primary screen's area for windows (without panels), in screen coordinates.
Rect workArea();
// Window positions are kept within this distance of the origin, so that an
// edge plus a size always fits an int.
constexpr int kMaxWindowCoordinate = 1 << 24;

}  // namespace kit
