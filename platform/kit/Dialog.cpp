/*
 * Builds dialogs from templates, runs them modal or modeless, and moves values between controls
 * and variables. Both ways of opening go through createFromTemplate, which creates the window and
 * its controls and then calls OnInitDialog, where the values are loaded. Enter, Escape and closing
 * are turned into the same commands that button clicks give; OK saves the values and ends the
 * dialog if all were accepted. The flags modal_, running_ and ended_ together with loop_ tell
 * endDialog and doModal how far the dialog has come.
 */
#include "kit/Dialog.h"

#include "kit/Controls.h"
#include "kit/HexView.h"
#include "kit/ListBox.h"
#include "kit/ListCtrl.h"
#include "kit/MaskEdit.h"
#include "kit/Private.h"
#include "kit/Services.h"
#include "kit/TreeCtrl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <climits>

namespace kit {

namespace {

// The caller owns the new object, which has no widget yet. A kind outside the list gives null.
Window* newControl(ControlKind kind) {
    switch (kind) {
    case ControlKind::Static: return new Static;
    case ControlKind::Button: return new Button;
    case ControlKind::Edit: return new Edit;
    case ControlKind::MaskEdit: return new MaskEdit;
    case ControlKind::HexView: return new HexView;
    case ControlKind::ListBox: return new ListBox;
    case ControlKind::ListView: return new ListCtrl;
    case ControlKind::TreeView: return new TreeCtrl;
    case ControlKind::Hyperlink: return new Hyperlink;
    case ControlKind::IconButton: return new IconButton;
    }
    return nullptr;
}

// An unsigned decimal number, blanks allowed around it.
bool parseUnsigned(const std::string& text, unsigned& out) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    const std::size_t start = i;
    unsigned long long v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = v * 10 + unsigned(text[i] - '0');
        // Checked after each digit, so v never grows past what 64 bits hold. With a 32-bit
        // unsigned, "4294967295" is accepted and "4294967296" refused.
        if (v > UINT_MAX) return false;
        ++i;
    }
    // At least one digit is needed, so an empty text or a lone sign fails. The result is written
    // only on success: " +42 " gives 42, "4x" leaves it untouched.
    if (i == start) return false;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i != text.size()) return false;
    out = unsigned(v);
    return true;
}

bool parseInt(const std::string& text, int& out) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    unsigned u = 0;
    if (!parseUnsigned(text.substr(i), u)) return false;
    // Computed in a wider type because the lowest int has no positive counterpart: with 32 bits,
    // "-2147483648" passes and "2147483648" is refused.
    const long long v = neg ? -static_cast<long long>(u) : static_cast<long long>(u);
    if (v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}

// Stops the rest of the exchange, since the text, check and number helpers return early once
// failed is set. updateData puts the focus on the control named here.
void fail(DataExchange& dx, int id) {
    dx.failed = true;
    dx.failedId = id;
}

}  // namespace

Window* createControl(const ControlTemplate& ct, Window* parent) {
    // The parent's widget must exist before a control can be placed in it.
    if (!parent || !parent->isCreated()) return nullptr;
    Window* w = newControl(ct.kind);
    if (!w) return nullptr;
    unsigned style = ct.style | ws::Child;
    // The template's hidden flag decides visibility, whatever the style bit says.
    if (ct.hidden) style &= ~ws::Visible; else style |= ws::Visible;
    if (ct.disabled) style |= ws::Disabled;
    if (!w->create(ct.text, style, duToPixels(ct.x, ct.y, ct.cx, ct.cy), parent, ct.id, ct.exStyle)) {
        // Not yet in the parent's list at this point, so it has to be deleted here.
        delete w;
        return nullptr;
    }
    if (ct.image) {
        if (auto* s = dynamic_cast<Static*>(w)) s->setBitmap(ct.image());
        else if (auto* b = dynamic_cast<Button*>(w)) b->setImage(ct.image());
    }
    parent->ownedChildren_.push_back(w);
    return w;
}

// --- data exchange ---

void ddxControl(DataExchange& dx, int id, Window& control) {
    // The exchange runs again for every load and save; a control already attached is left as it
    // is.
    if (!dx.dialog || control.isCreated()) return;
    control.subclassDlgItem(id, dx.dialog);
}

void ddxText(DataExchange& dx, int id, std::string& value) {
    if (dx.failed || !dx.dialog) return;
    Window* c = dx.dialog->getDlgItem(id);
    if (!c) return;
    // A missing control leaves the value unchanged in both directions.
    if (dx.saveAndValidate) value = c->getWindowText();
    else c->setWindowText(value);
}

void ddxCheck(DataExchange& dx, int id, int& value) {
    if (dx.failed || !dx.dialog) return;
    auto* b = dynamic_cast<Button*>(dx.dialog->getDlgItem(id));
    if (!b) return;
    if (dx.saveAndValidate) value = b->getCheck();
    else b->setCheck(value);
}

namespace {
// Text <-> number: a text the parser refuses shows the message, keeps the
// value and fails the exchange.
template <class T, class Parse>
void ddxNumber(DataExchange& dx, int id, T& value, Parse parse, const char* message) {
    if (dx.failed || !dx.dialog) return;
    Window* c = dx.dialog->getDlgItem(id);
    if (!c) return;
    if (!dx.saveAndValidate) {
        c->setWindowText(std::to_string(value));
        return;
    }
    // Parsed into a local, so a refused text leaves the caller's value as it was.
    T v = 0;
    if (!parse(c->getWindowText(), v)) {
        messageBox(message, mb::Ok | mb::IconWarning);
        fail(dx, id);
        return;
    }
    value = v;
}
}  // namespace

void ddxUInt(DataExchange& dx, int id, unsigned& value) {
    ddxNumber(dx, id, value, parseUnsigned, "Please enter a positive integer.");
}

void ddxInt(DataExchange& dx, int id, int& value) {
    ddxNumber(dx, id, value, parseInt, "Please enter an integer.");
}

// --- Dialog ---

Dialog::Dialog(const DialogTemplate& tpl, Window* parent) : tpl_(tpl), tplParent_(parent) {}

Dialog::~Dialog() {
    if (running_ && !ended_) endDialog(IdCancel);
}

void Dialog::setTemplate(const DialogTemplate& tpl, Window* parent) {
    tpl_ = tpl;
    tplParent_ = parent;
}

QWidget* Dialog::createWidget(QWidget*) {
    // A top-level window of its own, so the parent argument is not used.
    auto* w = new QWidget(nullptr);
    w->setAutoFillBackground(true);
    return w;
}

bool Dialog::createDialog(const DialogTemplate& tpl, Window* parent) {
    setTemplate(tpl, parent);
    return createDialog();
}

bool Dialog::createDialog() {
    modal_ = false;
    return createFromTemplate();
}

bool Dialog::createFromTemplate() {
    if (isCreated()) return false;
    ended_ = false;
    Rect r = duToPixels(tpl_.x, tpl_.y, tpl_.cx, tpl_.cy);
    if (tplParent_ && tplParent_->isCreated()) {
        // The template's place counts from the parent's client area, while a top-level window
        // needs screen coordinates.
        const Point origin = tplParent_->clientToScreen(Point{0, 0});
        r.offset(origin.x, origin.y);
    }
    // The window stays hidden until its controls and values are in place; showing it is the last
    // step here or in doModal.
    const unsigned style = tpl_.style & ~(ws::Visible | ws::Child);
    if (!Window::create(tpl_.caption, style, r, tplParent_, 0)) return false;
    // Points become pixels at 96 per inch, and adding 36, half of 72, rounds to the nearest: 10
    // gives 13 and 11 gives 15. Size 8 takes the kit's own dialog font height instead.
    const int px = tpl_.fontSize == 8 ? detail::dialogFontPixels() : (tpl_.fontSize * 96 + 36) / 72;
    widget()->setFont(mapFont(tpl_.fontName, px));
    buildingControls_ = true;
    for (const auto& ct : tpl_.controls) createControl(ct, this);
    // An id set before is kept; otherwise the first default button in child order is taken.
    if (!defId_) {
        for (Window* c : children())
            if (auto* b = dynamic_cast<Button*>(c); b && b->buttonKind() == bs::DefPushButton) {
                defId_ = b->getDlgCtrlID();
                break;
            }
    }
    // True asks for the focus to be set here, on the first control that is a visible and enabled
    // tab stop. A handler that has placed the focus itself returns false.
    const bool setFocusHere = OnInitDialog();
    buildingControls_ = false;
    // OnInitDialog may have destroyed the window, and the steps below need it.
    if (!isCreated()) return false;
    if (setFocusHere) {
        for (Window* c : children()) {
            if ((c->getStyle() & ws::TabStop) && c->hasVisibleStyle() && c->isWindowEnabled()) {
                c->setFocus();
                break;
            }
        }
    }
    // A modeless window may be one of many built before the event loop turns
    // again (a set-up file's devices): the events Qt posted while building it
    // are delivered now, so that the queue, which Qt searches at every post
    // and deletion, does not grow with every window.
    if (!modal_) QCoreApplication::sendPostedEvents();
    if ((tpl_.style & ws::Visible) && !modal_) showWindow(SwShow);
    return true;
}

int Dialog::doModal() {
    if (isCreated()) return -1;
    modal_ = true;
    result_ = -1;
    if (!createFromTemplate()) {
        modal_ = false;
        return -1;
    }
    // OnInitDialog may already have ended the dialog; then it is never shown and its result is
    // returned directly.
    if (!ended_) {
        centreOverOwner();
        // Set before showing, because Qt ignores a change of modality on a visible window.
        widget()->setWindowModality(Qt::ApplicationModal);
        detail::cancelModeOfActiveWindow();
        showWindow(SwShow);
        running_ = true;
        if (detail::hasModalHook()) {
            detail::runModalHook(*this);
            // A hook that leaves the dialog open counts as Cancel.
            if (!ended_) endDialog(IdCancel);
        } else if (detail::isOffscreen()) {
            // No user can answer on an offscreen platform, so waiting would never end.
            endDialog(IdCancel);
        } else {
            QEventLoop loop;
            loop_ = &loop;
            // Showing the window may already have ended the dialog while loop_ was not set. The
            // loop would then get no exit call and must not start.
            if (!ended_) loop.exec(QEventLoop::DialogExec);
            // The loop lives on this stack frame, so the pointer is cleared before it goes.
            loop_ = nullptr;
        }
        running_ = false;
    }
    const int r = result_;
    destroyWindow();
    modal_ = false;
    return r;
}

// A modal dialog box appears centred over its owner (over the screen when it
// has none), wholly on that screen, its frame included.
void Dialog::centreOverOwner() {
    QWidget* w = widget();
    QWidget* owner = tplParent_ && tplParent_->isCreated() ? tplParent_->widget() : nullptr;
    // A hidden owner gives no useful place, so the box is centred on the primary screen.
    if (owner && !owner->isVisible()) owner = nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // geometry() leaves the window frame out, so the expected margins are added to centre frame
    // over frame.
    const QRect over = owner ? owner->geometry().marginsAdded(detail::expectedFrame(owner)) : area;
    const QMargins frame = detail::expectedFrame(w, owner);
    const QSize outer = w->size().grownBy(frame);
    QRect place(QPoint(0, 0), outer);
    place.moveCenter(over.center());
    // The +1 is there because QRect's right() is left + width - 1. On an area 1920 wide starting
    // at 0, a box of 300 gets a left of at most 1620. The inner max keeps the upper bound from
    // falling below the lower one, as std::clamp requires, so a box wider than the screen starts
    // at its left edge.
    place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    place.moveTop(std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    // Asked as a kit place: the window manager may frame the box around the
    // client or put its frame where the client was; the kit sets the place
    // again once the frame is known.
    moveWindow(place.left(), place.top(), place.width(), place.height(), false);
}

// The classic system hides an ended dialog without a show-window message.
void Dialog::endDialog(int result) {
    result_ = result;
    ended_ = true;
    // Only asks the loop to stop; doModal goes on once the current handler has returned and takes
    // the result from result_. The window is hidden here, and for a modal dialog doModal destroys
    // it.
    if (modal_ && loop_) static_cast<QEventLoop*>(loop_)->exit(result);
    if (QWidget* w = widget()) {
        modifyStyle(ws::Visible, 0);
        w->hide();
    }
}

bool Dialog::updateData(bool saveAndValidate) {
    DataExchange dx;
    dx.dialog = this;
    dx.saveAndValidate = saveAndValidate;
    // A count rather than a flag, so an exchange started within another does not end the outer
    // one's mark.
    ++inExchange_;
    DoDataExchange(dx);
    --inExchange_;
    if (dx.failed) {
        if (Window* c = getDlgItem(dx.failedId)) c->setFocus();
        return false;
    }
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnInitDialog() {
    updateData(false);
    return true;
}

void Dialog::OnOK() {
    // A refused value keeps the dialog open, with the focus on the control at fault.
    if (!updateData(true)) return;
    endDialog(IdOk);
}

void Dialog::OnCancel() { endDialog(IdCancel); }

bool Dialog::OnCommand(int id, int code) {
    // Other notifications are reported as not handled.
    if (code != BnClicked) return false;
    if (id == IdOk) {
        OnOK();
        return true;
    }
    if (id == IdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

// Closing the window takes the same path as a click on Cancel.
void Dialog::OnClose() { OnCommand(IdCancel, BnClicked); }

void Dialog::gotoDlgCtrl(Window* control) {
    if (!control) return;
    control->setFocus();
    // Selects the whole text, so typing replaces it.
    if (auto* e = dynamic_cast<Edit*>(control)) e->setSel(0, -1);
}

int Dialog::getDefID() const { return defId_ ? defId_ : IdOk; }

// Turns Enter and Escape into button commands before the focused control sees them. True means the
// key is used up; false passes it on.
bool Dialog::PreTranslateMessage(Message& msg) {
    if (msg.type != Message::KeyDown) return false;
    if (msg.key != vk::Return && msg.key != vk::Escape) return false;
    Window* target = msg.window;
    if (!target || detail::topLevelOf(target) != this) return false;
    // A control that wants all keys keeps Enter and Escape for itself.
    if (target != this && (target->OnGetDlgCode() & dlgc::WantAllKeys)) return false;
    if (msg.key == vk::Escape) {
        if (Window* c = getDlgItem(IdCancel); c && c->isWindowEnabled()) c->notifyParent(BnClicked);
        else OnCommand(IdCancel, BnClicked);
        return true;
    }
    // Enter on a focused push button presses that button, not the default one. Check boxes and
    // radio buttons go on to the default button.
    if (auto* b = dynamic_cast<Button*>(target); b && b->isPushButton()) {
        b->notifyParent(BnClicked);
        return true;
    }
    const int id = getDefID();
    if (Window* c = getDlgItem(id)) {
        // A disabled default button must not be triggered from the keyboard; the key is still used
        // up.
        if (!c->isWindowEnabled()) {
            beep();
            return true;
        }
        c->notifyParent(BnClicked);
    } else {
        OnCommand(id, BnClicked);
    }
    return true;
}

// Records the control's present place and the client size as the starting layout, so call it while
// the dialog has its original size. A second call for the same id replaces the first entry.
void Dialog::setResize(int id, Anchor topLeft, Anchor bottomRight) {
    Window* c = getDlgItem(id);
    if (!c || !c->widget()) return;
    AnchorEntry e{id, topLeft, bottomRight, fromQRect(c->widget()->geometry()),
                  Size{getClientRect().width(), getClientRect().height()}};
    for (auto& a : anchors_)
        if (a.id == id) {
            a = e;
            return;
        }
    anchors_.push_back(e);
}

void Dialog::applyAnchors(int cx, int cy) {
    for (const auto& a : anchors_) {
        Window* c = getDlgItem(a.id);
        if (!c) continue;
        // Measured from the recorded size and not from the last one, so rounding does not add up
        // over many resizes.
        const int dx = cx - a.startSize.cx;
        const int dy = cy - a.startSize.cy;
        // Each edge moves by its share of the growth. When the client goes from 400 to 500 wide,
        // factors 0 and 1 for left and right widen the control by 100, 1 and 1 move it by 100, and
        // 0.5 and 0.5 move it by 50.
        const Rect r{a.start.left + int(a.topLeft.x * float(dx)), a.start.top + int(a.topLeft.y * float(dy)),
                     a.start.right + int(a.bottomRight.x * float(dx)),
                     a.start.bottom + int(a.bottomRight.y * float(dy))};
        c->moveWindow(r);
    }
}

void Dialog::dumpText(std::string& out, int indent) const { Window::dumpText(out, indent); }

}  // namespace kit
