// A window's system menu, and the small button that shows it.
#include "kit/Window.h"

#include "kit/Menu.h"
#include "kit/Private.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace kit {

// --- system menu ---

namespace {
// The menu button covers the window's top-left corner only while the mouse
// is over the free area there (or over the button), and only as far as that
// area reaches, so it never hides a control that lies in the corner. Where
// the free corner is too small for a button, Alt+Space and a right click on
// the free area remain.
constexpr int kSysMenuButtonSize = 12;
constexpr int kSysMenuCorner = 16;
constexpr int kSmallestSysMenuButton = 5;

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

// The side of the largest square at the top-left corner that no shown
// control covers, at most kSysMenuCorner.
int Window::freeCornerSize() const {
    int side = kSysMenuCorner;
    for (const Window* c : children_) {
        if (c->topLevel_ || !c->widget_ || c->widget_->isHidden()) continue;
        const QRect g = c->widget_->geometry();
        if (g.right() < 0 || g.bottom() < 0) continue;
        side = std::min(side, std::max(g.left(), g.top()));
    }
    return std::max(side, 0);
}

void Window::trackMouseForSystemMenuButton(QObject* watched, Point pt) {
    Window* top = detail::topLevelOf(this);
    if (!top) return;
    const bool freeArea = top == this && watched == widget_.data();
    const int corner = top->freeCornerSize();
    const bool room = corner >= kSmallestSysMenuButton;
    if (room && top->sysMenuButton_) {
        const int side = std::min(kSysMenuButtonSize, corner);
        top->sysMenuButton_->setGeometry(0, 0, side, side);
    }
    top->revealSystemMenuButton(room && freeArea && pt.x < corner && pt.y < corner);
}

bool Window::openSystemMenuByKey(const QKeyEvent& ke) {
    if (ke.key() != Qt::Key_Space || (ke.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    Window* top = detail::topLevelOf(this);
    if (!top || !top->getSystemMenu()) return false;
    top->trackSystemMenu(top->clientToScreen(Point{0, 0}));
    return true;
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

}  // namespace kit
