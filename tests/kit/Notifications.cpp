// Message handlers: keys with default processing, focus notifications,
// wheel distances, cancel mode when a modal window opens, show messages.
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Services.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

namespace {

// Drives live kit dialogs with simulated keys, wheel turns, clicks and focus moves, then compares
// what their handlers saw with what the controls did. Entry, Form, ScrollWatcher and Boxes note a
// message in a public member and hand it on to the base class, so recording does not replace the
// default behaviour; cancel mode and the self-deleting window are the exceptions. A test creates
// the dialog, shows it, acts and reads the members. Some clear a log first, so that entries from
// creation, showing or an earlier step do not count.
enum : int { IdScl = 2002, IdSda = 2003 };

// An entry that reports arrow keys and wheel turns, as the add-device
// dialog's symbol entries do, and lets every key get its default processing.
class Entry : public kit::Edit {
public:
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override {
        // Noted before the base call, so the log holds keys that edit nothing as well.
        keys.push_back(key);
        kit::Edit::OnKeyDown(key, repeat, flags);
    }
    bool OnMouseWheel(unsigned flags, short delta, kit::Point pt) override {
        // Integer division drops the part below a full notch: -240 gives -2, and 60 gives 0. The
        // base still gets the undivided delta.
        steps.push_back(delta / 120);
        return kit::Edit::OnMouseWheel(flags, delta, pt);
    }
    std::vector<unsigned> keys;
    std::vector<int> steps;
};

class Form : public kit::Dialog {
public:
    Form() : kit::Dialog(tpl()) {}
    // Static, because the constructor calls it before the base class exists; other dialogs here
    // borrow the template the same way.
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "form";
        t.cx = 196;
        t.cy = 129;
        t.controls = {
            {IdScl, kit::ControlKind::Edit, 21, 103, 69, 12, "", kit::ws::Border | kit::es::AutoHScroll | kit::ws::TabStop},
            {IdSda, kit::ControlKind::Edit, 125, 102, 69, 12, "", kit::ws::Border | kit::es::AutoHScroll | kit::ws::TabStop},
        };
        return t;
    }
    // Ties scl to the first edit field, so its messages run through Entry's overrides. The second
    // field has no member and is reached through getDlgItem.
    void DoDataExchange(kit::DataExchange& dx) override { kit::ddxControl(dx, IdScl, scl); }
    bool OnCommand(int id, int code) override {
        // Same "id:code" form as ev() builds, so logged and expected entries compare as plain
        // strings.
        events.push_back(std::to_string(id) + ":" + std::to_string(code));
        return kit::Dialog::OnCommand(id, code);
    }
    // Counts without calling the base class.
    void OnCancelMode() override { ++cancelModes; }
    Entry scl;
    std::vector<std::string> events;
    int cancelModes = 0;
};

std::string ev(int id, int code) { return std::to_string(id) + ":" + std::to_string(code); }

TEST(Notifications, KeysReachTheHandlerAndStillEditByDefault) {
    Form f;
    ASSERT_TRUE(f.createDialog());
    f.showWindow(kit::SwShow);
    f.events.clear();
    kit::test::typeText(f.scl, "P1.0");
    EXPECT_EQ(f.scl.getWindowText(), "P1.0");
    // The period arrives as key code 0, while letters and digits arrive as their upper-case
    // character codes.
    EXPECT_EQ(f.scl.keys, (std::vector<unsigned>{'P', '1', 0, '0'}));
    int changes = 0;
    // Adds 1 for a matching entry and 0 for another, so notifications of other kinds in the log do
    // not disturb the count.
    for (auto& e : f.events) changes += e == ev(IdScl, kit::EnChange);
    EXPECT_EQ(changes, 4) << "one change per typed character";
    // Up must leave the text alone: if it changed anything, the text after the backspace would not
    // be "P1.".
    kit::test::pressKey(f.scl, kit::vk::Up);
    kit::test::pressKey(f.scl, kit::vk::Back);
    EXPECT_EQ(f.scl.keys.back(), kit::vk::Back);
    EXPECT_EQ(f.scl.getWindowText(), "P1.") << "backspace edits through the default processing";
}

TEST(Notifications, WheelDistanceIsSignedInNotches) {
    Form f;
    ASSERT_TRUE(f.createDialog());
    f.showWindow(kit::SwShow);
    kit::test::wheel(f.scl, 120);
    kit::test::wheel(f.scl, -240);
    kit::test::wheel(f.scl, 60);
    EXPECT_EQ(f.scl.steps, (std::vector<int>{1, -2, 0}));
}

TEST(Notifications, FocusChangesAreReportedInOrder) {
    Form f;
    ASSERT_TRUE(f.createDialog());
    f.showWindow(kit::SwShow);
    kit::test::activate(f);
    f.scl.setFocus();
    // The step before put the focus on the first field. Clearing here leaves just the move from
    // the first field to the second in the log.
    f.events.clear();
    f.getDlgItem(IdSda)->setFocus();
    kit::test::processEvents();
    // The whole log is compared, so a swapped order, a repeated notification or an extra command
    // fails the test.
    EXPECT_EQ(f.events, (std::vector<std::string>{ev(IdScl, kit::EnKillFocus), ev(IdSda, kit::EnSetFocus)}));
    EXPECT_EQ(kit::Window::getFocus(), f.getDlgItem(IdSda));
}

TEST(Notifications, ActiveWindowGetsCancelModeWhenAMessageBoxOpens) {
    Form f;
    ASSERT_TRUE(f.createDialog());
    f.showWindow(kit::SwShow);
    kit::test::activate(f);
    kit::test::ScopedMessageBoxHook hook([](const std::string&, unsigned) { return kit::IdOk; });
    kit::messageBox("Channel 2 & 3 are in this mode not allowed.");
    // Answered by the hook before anything is shown: no cancel mode then.
    EXPECT_EQ(f.cancelModes, 0);
    // A plain dialog on Form's template: its own messages cannot raise f's counter.
    kit::Dialog modal(Form::tpl());
    // Must be in place before doModal, which returns once the hook has ended the dialog.
    kit::test::ScopedModalHook modalHook([](kit::Dialog& d) { d.endDialog(kit::IdOk); });
    EXPECT_EQ(modal.doModal(), kit::IdOk);
    EXPECT_EQ(f.cancelModes, 1);
}

}  // namespace

#include "kit/ListBox.h"

namespace {

// A popup that sees the scroll messages of its list before they are handled.
class ScrollWatcher : public kit::Dialog {
public:
    ScrollWatcher() : kit::Dialog(tpl()) {}
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "";
        t.cx = 75;
        t.cy = 60;
        t.style = kit::ws::Popup | kit::ws::DlgFrame;
        t.controls = {{2003, kit::ControlKind::ListBox, 0, 0, 75, 60, "",
                       kit::lbs::HasStrings | kit::lbs::Notify | kit::ws::VScroll | kit::ws::Border}};
        return t;
    }
    bool PreTranslateMessage(kit::Message& msg) override {
        // Counted ahead of the base call, so the message is seen whatever the base then does with
        // it.
        if (msg.type == kit::Message::VScroll) ++vscrolls;
        return kit::Dialog::PreTranslateMessage(msg);
    }
    int vscrolls = 0;
};

TEST(Notifications, ScrollingAListPassesThePreTranslationHook) {
    ScrollWatcher w;
    ASSERT_TRUE(w.createDialog());
    w.showWindow(kit::SwShow);
    auto* list = dynamic_cast<kit::ListBox*>(w.getDlgItem(2003));
    ASSERT_NE(list, nullptr);
    // Fifty rows are far more than the box can show, which gives the list something to scroll.
    for (int i = 0; i < 50; ++i) list->addString("S" + std::to_string(i));
    kit::test::processEvents();
    kit::test::wheel(*list, -120, {10, 10});
    // One notch may send several scroll messages, so at least one is asked for, not an exact
    // number.
    EXPECT_GE(w.vscrolls, 1);
    EXPECT_GT(list->getTopIndex(), 0);
}

// A window whose handler deletes the window object itself.
class SelfDeleting : public kit::Dialog {
public:
    // The flag belongs to the caller and must outlive the window, since the destructor writes to
    // it. It is the one thing a test can still read once the object is gone.
    explicit SelfDeleting(bool* gone) : kit::Dialog(Form::tpl()), gone_(gone) {}
    ~SelfDeleting() override { *gone_ = true; }
    // Needs an object made with new, and nothing may touch a member after the delete. The kit code
    // that called the handler must cope with the window being gone on return.
    void OnLButtonDown(unsigned, kit::Point) override { delete this; }
    void OnKeyDown(unsigned, unsigned, unsigned) override { delete this; }

private:
    bool* gone_;
};

TEST(Notifications, AHandlerMayDeleteItsOwnWindow) {
    // Round 0 deletes the window from a mouse press, round 1 from a key press.
    for (int variant = 0; variant < 2; ++variant) {
        bool gone = false;
        auto* w = new SelfDeleting(&gone);
        ASSERT_TRUE(w->createDialog());
        w->showWindow(kit::SwShow);
        if (variant == 0) kit::test::leftClick(*w, {2, 60});
        else kit::test::pressKey(*w, 'A');
        EXPECT_TRUE(gone);
        // Lets events still queued at the time of the deletion run, in case one of them refers to
        // the dead window.
        kit::test::processEvents();
    }
}

}  // namespace

namespace {

enum : int { IdAuto = 2010, IdOwnerToggled = 2011 };

class Boxes : public kit::Dialog {
public:
    Boxes() : kit::Dialog(tpl()) {}
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "boxes";
        t.cx = 200;
        t.cy = 60;
        t.controls = {
            {IdAuto, kit::ControlKind::Button, 4, 4, 150, 14, "a", kit::bs::AutoCheckBox | kit::ws::TabStop},
            {IdOwnerToggled, kit::ControlKind::Button, 4, 30, 150, 14, "b", kit::bs::CheckBox | kit::ws::TabStop},
        };
        return t;
    }
    bool OnCommand(int id, int code) override {
        // Other notification codes are left out of the log but still reach the base class.
        if (code == kit::BnClicked) clicks.push_back(id);
        return kit::Dialog::OnCommand(id, code);
    }
    std::vector<int> clicks;
};

// A click as the window system delivers it: to the top-level window, which
// finds the widget under the mouse.
void windowClick(kit::Window& top, kit::Point pt) {
    // The native window exists once the dialog has been shown, so show it before calling this.
    QWindow* win = top.widget()->windowHandle();
    const QPointF local(pt.x, pt.y);
    const QPointF global = top.widget()->mapToGlobal(local);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The button state is the one after the event: left held for the press, none for the
        // release.
        QMouseEvent e(type, local, local, global, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Delivered before the call returns, so the event may live on the stack and the caller can
        // read the clicks at once.
        QApplication::sendEvent(win, &e);
    }
}

// As on the classic system, a click anywhere in a check box's rectangle is a
// click on it, far from its box and short text too.
TEST(Notifications, CheckBoxesTakeClicksAnywhereInTheirRectangle) {
    Boxes d;
    ASSERT_TRUE(d.createDialog());
    d.showWindow(kit::SwShow);
    kit::test::processEvents();
    for (int id : {IdAuto, IdOwnerToggled}) {
        auto* box = dynamic_cast<kit::Button*>(d.getDlgItem(id));
        ASSERT_NE(box, nullptr);
        // Turned into the dialog's client coordinates, which windowClick expects.
        const kit::Rect r = d.screenToClient(box->getWindowRect());
        const kit::Point points[] = {{r.left + 1, r.top + 1},
                                     {r.right - 2, r.top + r.height() / 2},
                                     {r.right - 2, r.bottom - 2},
                                     {r.left + r.width() / 2, r.bottom - 1}};
        int expected = 0;
        for (const kit::Point& p : points) {
            SCOPED_TRACE("id " + std::to_string(id) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
            d.clicks.clear();
            windowClick(d, p);
            // Exactly one entry: a missed click and a doubled one both fail.
            EXPECT_EQ(d.clicks, std::vector<int>{id});
            // The four clicks take the self-toggling box through 1, 0, 1, 0; the other box stays
            // at 0 throughout.
            if (id == IdAuto) expected = 1 - expected;
            EXPECT_EQ(box->getCheck(), expected) << "only the self-toggling box changes";
        }
    }
}

}  // namespace
