/*
 * Implements the simple controls on top of Qt widgets: the style bits pick the widget in
 * createWidget, applyStyle turns them into Qt properties, and user actions go back through
 * notifyParent. Text and check states set while a widget is hidden are held as pending values in
 * the kit's own widget classes. Getters must therefore read the pending value or apply it first,
 * and code that changes a widget directly has to apply it before it acts. Programmatic changes are
 * kept apart from user edits, so that a notification goes out once per change.
 */
#include "kit/Controls.h"

#include "kit/ClassicStyle.h"

#include "kit/Private.h"
#include "kit/Services.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <type_traits>
#include <typeinfo>

namespace kit {

namespace {

// Removes mnemonic marks: "&x" shows x, "&&" shows '&'.
QString withoutPrefix(const QString& t) {
    if (!t.contains(u'&')) return t;
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Skips the mark and takes the next character as it is: "Save &as" gives "Save as" and
        // "a&&b" gives "a&b". A lone '&' at the end is dropped.
        if (t[i] == '&' && i + 1 < t.size()) ++i;
        else if (t[i] == '&') continue;
        out += t[i];
    }
    return out;
}

// The widget as one of the kit's own final widget classes, or null. An exact
// type test: cheaper than a cast through the widget hierarchy, and check
// boxes, edits and labels are looked at at every bus byte.
template <class Own, class Widget>
Own* asOwn(Widget* w) {
    // An exact type test would miss subclasses, so the class has to be final for the answer to be
    // right.
    static_assert(std::is_final_v<std::remove_const_t<Own>>);
    return w && typeid(*w) == typeid(Own) ? static_cast<Own*>(w) : nullptr;
}

// A check box of a hidden window only keeps the newest state that code sets
// (a chip's pins at every bus byte) and takes it on at its next event: shown,
// painted, clicked.
class KitCheckBox final : public QCheckBox {
public:
    KitCheckBox(bool autoToggle, QWidget* parent) : QCheckBox(parent), autoToggle_(autoToggle) {}
    void setStateWhenSeen(Qt::CheckState state) {
        pendingState_ = state;
        pending_ = true;
        // A visible box takes the state at once; a hidden one waits for event() or click().
        if (isVisible()) applyPending();
    }
    Qt::CheckState currentState() const { return pending_ ? pendingState_ : checkState(); }
    void applyPending() {
        if (!pending_) return;
        // Cleared before the state is set, so that an event raised by setCheckState finds nothing
        // pending and does not come back in here.
        pending_ = false;
        // The same state again would only repaint the box.
        if (checkState() != pendingState_) setCheckState(pendingState_);
    }

protected:
    bool event(QEvent* e) override {
        // Applied before the base class sees the event, so a click toggles from the newest state
        // and a paint shows it.
        applyPending();
        return QCheckBox::event(e);
    }
    void nextCheckState() override {
        // Without auto toggle a click leaves the state alone, but clicked is still emitted and the
        // owner can set the new state.
        if (autoToggle_) QCheckBox::nextCheckState();
    }
    // The whole control takes the click, not only the box and its text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool autoToggle_;
    bool pending_ = false;
    Qt::CheckState pendingState_ = Qt::Unchecked;
};

// An edit of a hidden window keeps only the newest text (and selection) that
// code sets and lays it out at its next event or use: shown, painted, typed
// into, its selection read.
class KitLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    void setTextWhenSeen(const QString& text) {
        pendingText_ = text;
        // A selection kept earlier belonged to the old text, so its offsets are dropped with it.
        hasSelection_ = false;
        pending_ = true;
        if (isVisible()) applyPending();
    }
    bool isPending() const { return pending_; }
    // The text as the line edit holds it once applied (cut at its maximum length).
    QString currentText() const { return pending_ ? pendingText_.left(maxLength()) : text(); }
    // Does not mark anything as pending itself: the range is used only together with a waiting
    // text. Edit::setSel checks isPending() and clamps the range before it calls this.
    void setSelectionWhenSeen(int start, int end) {
        selStart_ = start;
        selEnd_ = end;
        hasSelection_ = true;
    }
    void applyPending() {
        if (!pending_) return;
        pending_ = false;
        // The text goes in first because setText clears the selection and moves the cursor. It
        // does not emit textEdited, so applying a text late sends no EnChange.
        setText(pendingText_);
        if (!hasSelection_) return;
        setSelection(selStart_, selEnd_ - selStart_);
        // An empty range stands for a cursor position, with nothing selected.
        if (selStart_ == selEnd_) setCursorPosition(selStart_);
    }

protected:
    bool event(QEvent* e) override {
        applyPending();
        return QLineEdit::event(e);
    }

private:
    bool pending_ = false;
    bool hasSelection_ = false;
    int selStart_ = 0;
    int selEnd_ = 0;
    QString pendingText_;
};

// The line edit of an edit control with any text kept for later applied.
QLineEdit* appliedLineEdit(QWidget* w) {
    if (auto* k = asOwn<KitLineEdit>(w)) k->applyPending();
    return qobject_cast<QLineEdit*>(w);
}

class KitRadioButton : public QRadioButton {
public:
    KitRadioButton(bool autoToggle, QWidget* parent) : QRadioButton(parent), autoToggle_(autoToggle) {
        // Only a self-toggling radio button unchecks its neighbours through Qt; for the other kind
        // the owner sets the states.
        setAutoExclusive(autoToggle);
    }

protected:
    void nextCheckState() override {
        if (autoToggle_) QRadioButton::nextCheckState();
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool autoToggle_;
};

// A label that a hidden window may rewrite often (a chip's status at every
// bus byte): while hidden it only keeps the newest text, and lays it out when
// it is shown or painted (a grab paints a hidden window too).
class LazyLabel final : public QLabel {
public:
    using QLabel::QLabel;
    void setTextWhenSeen(const std::string& text, bool noPrefix) {
        pendingText_ = text;
        // The prefix choice is stored with the text, so a later change of style does not alter how
        // this text is shown.
        pendingNoPrefix_ = noPrefix;
        pending_ = true;
        if (isVisible()) applyPending();
    }
    // Forgets a waiting text, so that the next paint does not put it in place of a picture set
    // since.
    void dropPending() { pending_ = false; }

protected:
    void showEvent(QShowEvent* e) override {
        applyPending();
        QLabel::showEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        applyPending();
        QLabel::paintEvent(e);
    }

private:
    void applyPending() {
        if (!pending_) return;
        pending_ = false;
        const QString t = detail::qs(pendingText_);
        setText(pendingNoPrefix_ ? t : withoutPrefix(t));
    }
    bool pending_ = false;
    bool pendingNoPrefix_ = false;
    std::string pendingText_;
};

}  // namespace

// --- Static ---

QWidget* Static::createWidget(QWidget* parentWidget) {
    // The type is a value within the mask, not a set of flags, so it is compared as a whole.
    const unsigned type = getStyle() & ss::TypeMask;
    if (type == ss::EtchedHorz) {
        // This is a plain QFrame and not a QLabel, so the label casts in the other methods give
        // null and skip their work.
        auto* f = new QFrame(parentWidget);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    auto* l = new LazyLabel(parentWidget);
    // Keeps Qt from reading text that looks like markup as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

void Static::applyStyle() {
    Window::applyStyle();
    auto* l = qobject_cast<QLabel*>(widget());
    if (!l) return;
    const unsigned type = getStyle() & ss::TypeMask;
    Qt::Alignment a = Qt::AlignTop;
    if (type == ss::Center) a |= Qt::AlignHCenter;
    else if (type == ss::Right) a |= Qt::AlignRight;
    else a |= Qt::AlignLeft;
    // Swaps the top alignment for vertical centring and keeps the horizontal part.
    if (getStyle() & ss::CenterImage) a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
    l->setAlignment(a);
    // Other text types, such as the one without wrap, stay on one line.
    l->setWordWrap(type == ss::Left || type == ss::Center || type == ss::Right);
    if (getStyle() & ss::Sunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

bool Static::isMouseTransparent() const { return !(getStyle() & ss::Notify); }

void Static::setWindowText(const std::string& text) {
    // The text is recorded before any early return, so getWindowText gives it back even when there
    // is no label or a picture covers it.
    text_ = text;
    createText_ = text;
    auto* l = qobject_cast<QLabel*>(widget());
    if (!l || !image_.isNull()) return;
    const unsigned type = getStyle() & ss::TypeMask;
    if (type == ss::Bitmap || type == ss::Icon) return;
    const bool noPrefix = getStyle() & ss::NoPrefix;
    if (auto* lazy = asOwn<LazyLabel>(l)) {
        lazy->setTextWhenSeen(text, noPrefix);
        return;
    }
    const QString t = detail::qs(text);
    l->setText(noPrefix ? t : withoutPrefix(t));
}

std::string Static::getWindowText() const { return text_; }

void Static::setBitmap(const QImage& image) {
    // Stored first because setWindowText looks at image_: with a null image it shows the text
    // again, otherwise it leaves the picture alone.
    image_ = image;
    if (auto* l = qobject_cast<QLabel*>(widget())) {
        if (image.isNull()) {
            l->setPixmap(QPixmap());
            setWindowText(text_);
        } else {
            // A text still waiting from before would replace the pixmap at the next paint.
            if (auto* lazy = asOwn<LazyLabel>(l)) lazy->dropPending();
            l->setPixmap(QPixmap::fromImage(image));
        }
    }
}

std::string Static::kindName() const {
    const unsigned type = getStyle() & ss::TypeMask;
    if (type == ss::EtchedHorz) return "etched line";
    if (type == ss::Bitmap || type == ss::Icon || !image_.isNull()) return "picture";
    return "static";
}

void Static::OnLButtonDown(unsigned flags, Point pt) {
    Window::OnLButtonDown(flags, pt);
    if (getStyle() & ss::Notify) notifyParent(StnClicked);
}

// --- Button ---

QWidget* Button::createWidget(QWidget* parentWidget) {
    switch (buttonKind()) {
    case bs::GroupBox: {
        auto* box = new QGroupBox(parentWidget);
        box->setStyle(detail::classicStyle());   // the frame line through the title
        return box;
    }
    case bs::CheckBox: return new KitCheckBox(false, parentWidget);
    case bs::AutoCheckBox: return new KitCheckBox(true, parentWidget);
    case bs::RadioButton: return new KitRadioButton(false, parentWidget);
    case bs::AutoRadioButton: return new KitRadioButton(true, parentWidget);
    default: {
        auto* b = new QPushButton(parentWidget);
        // Keeps Qt from making a focused button the default by itself; the button kind decides
        // that.
        b->setAutoDefault(false);
        if (buttonKind() == bs::DefPushButton) b->setDefault(true);
        return b;
    }
    }
}

// Listens to clicked and not to a state change, so setCheck sends no BnClicked. The connection has
// the widget as its context and ends with it. A group box is not a QAbstractButton and gets none.
void Button::afterCreate() {
    if (auto* b = qobject_cast<QAbstractButton*>(widget()))
        QObject::connect(b, &QAbstractButton::clicked, b, [this] { notifyParent(BnClicked); });
}

void Button::applyStyle() {
    Window::applyStyle();
    if (auto* b = qobject_cast<QAbstractButton*>(widget()))
        b->setFocusPolicy((getStyle() & ws::TabStop) ? Qt::StrongFocus : Qt::ClickFocus);
}

bool Button::isMouseTransparent() const { return buttonKind() == bs::GroupBox; }

bool Button::isCheckBox() const {
    const unsigned k = buttonKind();
    return k == bs::CheckBox || k == bs::AutoCheckBox || k == bs::RadioButton || k == bs::AutoRadioButton;
}

bool Button::isPushButton() const {
    return buttonKind() == bs::PushButton || buttonKind() == bs::DefPushButton;
}

void Button::setCheck(int state) {
    // Values other than 1 and 2 count as unchecked. A radio button has no third state, so 2 leaves
    // it unchecked too.
    const Qt::CheckState qtState = state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
    // Tested before the plain QCheckBox, which would match as well and set the state of a hidden
    // box at once.
    if (auto* k = asOwn<KitCheckBox>(widget())) {
        k->setStateWhenSeen(qtState);
    } else if (auto* c = qobject_cast<QCheckBox*>(widget())) {
        c->setCheckState(qtState);
    } else if (auto* r = qobject_cast<QRadioButton*>(widget())) {
        r->setChecked(state == 1);
    }
}

int Button::getCheck() const {
    if (auto* c = qobject_cast<QCheckBox*>(widget())) {
        // Reads the waiting state without applying it, so a state set on a hidden box is returned
        // right away and costs no widget update.
        const auto* k = asOwn<const KitCheckBox>(c);
        switch (k ? k->currentState() : c->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
        }
    }
    if (auto* r = qobject_cast<QRadioButton*>(widget())) return r->isChecked() ? 1 : 0;
    return 0;
}

void Button::click() {
    // A click from code does not pass through event(), so the waiting state is applied here. With
    // "checked" waiting on an unchecked auto box, the click must end at unchecked; applied
    // afterwards, the waiting state would check it again.
    if (auto* k = asOwn<KitCheckBox>(widget())) k->applyPending();
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
}

void Button::setWindowText(const std::string& text) {
    // Keeps the text with its '&' marks for getWindowText. The group box title has them removed,
    // while a button passes them to Qt, which makes the shortcut from them.
    createText_ = text;
    if (auto* g = qobject_cast<QGroupBox*>(widget())) g->setTitle(withoutPrefix(detail::qs(text)));
    else if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->setText(detail::qs(text));
}

std::string Button::getWindowText() const { return createText_; }

void Button::setImage(const QImage& image, int cx, int cy) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) {
        // A null image takes the icon away.
        b->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        b->setIconSize(QSize(cx, cy));
    }
}

std::string Button::kindName() const {
    switch (buttonKind()) {
    case bs::GroupBox: return "group box";
    case bs::CheckBox: return "check box";
    case bs::AutoCheckBox: return "auto check box";
    case bs::RadioButton:
    case bs::AutoRadioButton: return "radio button";
    case bs::DefPushButton: return "default button";
    default: return "button";
    }
}

void Button::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    // Radio buttons count as check boxes here, so their state is written too.
    if (isCheckBox()) {
        const int c = getCheck();
        out += c == 1 ? " checked" : c == 2 ? " indeterminate" : " unchecked";
    }
    out += '\n';
}

// --- IconButton ---

void IconButton::setIcon(const ImageList& list, int index, int cx, int cy) {
    setImage(list.image(index), cx, cy);
}

void IconButton::setXButtonStyle(unsigned style, bool redraw) {
    xStyle_ = style;
    if (auto* b = qobject_cast<QPushButton*>(widget())) {
        // Either of the two lowest bits makes the button flat: 0x12 & 0x3 is 2, so flat, while
        // 0x10 gives 0 and keeps the frame.
        b->setFlat((style & 0x3) != 0);
        if (redraw) b->update();
    }
}

// --- Edit ---

QWidget* Edit::createWidget(QWidget* parentWidget) { return new KitLineEdit(parentWidget); }

// textEdited comes from editing, not from setText, so changes made by code send their EnChange
// themselves.
void Edit::afterCreate() {
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        QObject::connect(e, &QLineEdit::textEdited, e, [this] {
            if (!silent_) notifyParent(EnChange);
        });
}

void Edit::applyStyle() {
    Window::applyStyle();
    auto* e = qobject_cast<QLineEdit*>(widget());
    if (!e) return;
    const unsigned s = getStyle();
    Qt::Alignment a = Qt::AlignVCenter;
    // Centring wins when both alignment bits are set.
    if (s & es::Center) a |= Qt::AlignHCenter;
    else if (s & es::Right) a |= Qt::AlignRight;
    else a |= Qt::AlignLeft;
    e->setAlignment(a);
    e->setReadOnly(s & es::ReadOnly);
    e->setFrame((s & ws::Border) || (getExStyle() & wsEx::ClientEdge));
    e->setTextMargins(0, 0, 0, 0);
}

// The silent_ flag holds back EnChange for signals raised during the call. A hidden edit only
// stores the text, and applying it later is silent as well.
void Edit::setTextSilently(const std::string& text) {
    auto* e = qobject_cast<QLineEdit*>(widget());
    if (!e) return;
    silent_ = true;
    if (auto* k = asOwn<KitLineEdit>(e)) k->setTextWhenSeen(detail::qs(text));
    else e->setText(detail::qs(text));
    silent_ = false;
}

void Edit::setWindowText(const std::string& text) {
    // Before the widget exists the text is not kept and no notification goes out.
    if (!widget()) return;
    setTextSilently(text);
    notifyParent(EnChange);
}

std::string Edit::getWindowText() const {
    // Cut at the maximum length like an applied text, so the result does not depend on whether the
    // window has been shown.
    if (const auto* k = asOwn<const KitLineEdit>(widget())) return detail::ss(k->currentText());
    auto* e = qobject_cast<QLineEdit*>(widget());
    return e ? detail::ss(e->text()) : std::string();
}

void Edit::setSel(int start, int end, bool) {
    auto* k = asOwn<KitLineEdit>(widget());
    // A waiting text can keep its selection with it, which saves the layout. A negative start
    // means "deselect" and takes the path below, where the text is applied first.
    if (k && k->isPending() && start >= 0) {
        const int len = int(k->currentText().size());
        // On the text "hello", (0, -1) becomes (0, 5) and selects all, and (9, 12) becomes (5, 5),
        // the cursor at the end.
        if (end < 0 || end > len) end = len;
        if (start > len) start = len;
        k->setSelectionWhenSeen(start, end);
        return;
    }
    auto* e = appliedLineEdit(widget());
    if (!e) return;
    const int len = int(e->text().size());
    if (start < 0) {
        e->deselect();
        return;
    }
    if (end < 0 || end > len) end = len;
    if (start > len) start = len;
    e->setSelection(start, end - start);
    if (start == end) e->setCursorPosition(start);
}

// Applies a waiting text first, though the method is const, because only the line edit knows its
// cursor. Without a selection both values are the cursor position; without a line edit both are 0.
void Edit::getSel(int& start, int& end) const {
    start = end = 0;
    auto* e = appliedLineEdit(widget());
    if (!e) return;
    if (e->hasSelectedText()) {
        start = e->selectionStart();
        end = start + int(e->selectedText().size());
    } else {
        start = end = e->cursorPosition();
    }
}

void Edit::replaceSel(const std::string& text) {
    auto* e = appliedLineEdit(widget());
    if (!e) return;
    silent_ = true;
    // Replaces the selected text, or inserts at the cursor when nothing is selected. With silent_
    // set, the one EnChange is the one sent below.
    e->insert(detail::qs(text));
    silent_ = false;
    notifyParent(EnChange);
}

void Edit::setReadOnly(bool readOnly) {
    // The first argument names the style bits to remove, the second those to add.
    modifyStyle(readOnly ? 0 : es::ReadOnly, readOnly ? es::ReadOnly : 0);
}

void Edit::setLimitText(int max) {
    // Zero or less restores the line edit's default maximum.
    if (auto* e = appliedLineEdit(widget())) e->setMaxLength(max > 0 ? max : 32767);
}

void Edit::OnSetFocus() { notifyParent(EnSetFocus); }
void Edit::OnKillFocus() { notifyParent(EnKillFocus); }

// --- Hyperlink ---

void Hyperlink::applyStyle() {
    // Must run first: it sets the alignment and turns word wrap on for some types, which is undone
    // below.
    Static::applyStyle();
    if (auto* l = qobject_cast<QLabel*>(widget())) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 238));
        l->setPalette(p);
        l->setCursor(Qt::PointingHandCursor);
        // The link has to receive clicks even when its style lacks ss::Notify.
        l->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // A link is one address: clipped at the control's edge, never broken
        // at its slashes.
        l->setWordWrap(false);
    }
}

bool Hyperlink::followLink() {
    if (url_.empty()) return false;
    return openUrl(url_);
}

void Hyperlink::OnLButtonDown(unsigned flags, Point pt) {
    // Calls Window's handler and not Static's, so a click on a link sends no StnClicked.
    Window::OnLButtonDown(flags, pt);
    followLink();
}

void Hyperlink::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    if (!url_.empty()) out += " -> " + url_;
    out += '\n';
}

}  // namespace kit
