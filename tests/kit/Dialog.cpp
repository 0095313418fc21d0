// Dialogs: templates in dialog units, modal runs through the hook, dialog
// keys, modeless ending, close box, data exchange, system menu, anchors.
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Inspect.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QWidget>

#include <iterator>
#include <string>
#include <vector>

namespace {

using kit::ControlKind;

// Drives dialogs the way a user would and compares what the controls, the callbacks and the Qt
// widgets underneath then hold. Sample builds its window from sampleTemplate and notes each
// recorded callback before handing it to kit::Dialog, so a test can read afterwards what arrived
// and in which order. Modeless tests call createDialog first, because the controls exist only from
// then on. Modal tests install a ScopedModalHook before doModal; its body plays the user while the
// window is up, and members are checked once the run has returned.
enum : int { IdLabel = 100, IdNumber = 101, IdCheck = 102, IdName = 103, IdPush = 104, IdList = 105 };

// Positions and sizes are dialog units, which come out at two pixels each way here. Several tests
// depend on this layout: the top left corner stays free up to pixel (8, 8), and the list covers 8
// to 268 across and 124 to 184 down. Moving a control means checking the mouse positions used
// below.
kit::DialogTemplate sampleTemplate(bool resizable = false) {
    kit::DialogTemplate t;
    t.id = 7;
    t.caption = "Sample";
    t.cx = 200;
    t.cy = 100;
    // Without ws::Visible the dialog is created hidden, which the tests of hidden controls need.
    // The resizable form takes a sizing frame in place of the modal one.
    t.style = kit::ws::Popup | kit::ws::Caption | kit::ws::SysMenu | (resizable ? kit::ws::ThickFrame : kit::ds::ModalFrame);
    // The true that ends the IdPush entry marks that control as hidden; the other entries leave it
    // out.
    t.controls = {
        {kit::IdOk, ControlKind::Button, 140, 4, 50, 14, "OK", kit::bs::DefPushButton | kit::ws::TabStop},
        {kit::IdCancel, ControlKind::Button, 140, 22, 50, 14, "Cancel", kit::bs::PushButton | kit::ws::TabStop},
        {IdLabel, ControlKind::Static, 4, 4, 60, 8, "Label", kit::ss::Left},
        {IdNumber, ControlKind::Edit, 4, 16, 60, 12, "", kit::ws::Border | kit::ws::TabStop},
        {IdCheck, ControlKind::Button, 4, 32, 60, 10, "Check", kit::bs::AutoCheckBox | kit::ws::TabStop},
        {IdName, ControlKind::Edit, 4, 46, 60, 12, "", kit::ws::Border | kit::ws::TabStop},
        {IdPush, ControlKind::Button, 70, 46, 40, 14, "Push", kit::bs::PushButton, true},
        {IdList, ControlKind::ListView, 4, 62, 130, 30, "", kit::lvs::Report | kit::ws::Border},
    };
    return t;
}

// Each recording override notes the call first and forwards second, so the record stands even when
// the base class refuses or ends the dialog: a failed OK still counts in oks.
class Sample : public kit::Dialog {
public:
    explicit Sample(bool resizable = false) : kit::Dialog(sampleTemplate(resizable)) {}

    // One list serves both directions: updateData(false) carries the members to the controls,
    // updateData(true) reads the controls back into the members.
    void DoDataExchange(kit::DataExchange& dx) override {
        kit::ddxUInt(dx, IdNumber, number);
        kit::ddxCheck(dx, IdCheck, check);
        kit::ddxText(dx, IdName, name);
    }
    bool OnInitDialog() override {
        ++inits;
        return kit::Dialog::OnInitDialog();
    }
    bool OnCommand(int id, int code) override {
        commands.push_back({id, code});
        return kit::Dialog::OnCommand(id, code);
    }
    // Only show messages land here, so a dialog that vanishes without one leaves no false entry in
    // shows.
    void OnShowWindow(bool show, int status) override {
        shows.push_back(show);
        kit::Dialog::OnShowWindow(show, status);
    }
    void OnOK() override {
        ++oks;
        kit::Dialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        kit::Dialog::OnCancel();
    }
    void OnSysCommand(unsigned id, long param) override {
        sysCommands.push_back(id);
        kit::Dialog::OnSysCommand(id, param);
    }
    void OnSize(int type, int cx, int cy) override {
        sizes.push_back({cx, cy});
        kit::Dialog::OnSize(type, cx, cy);
    }

    // These three start values reach the controls during creation. The validation test also relies
    // on 5000 being the number that survives bad input.
    unsigned number = 5000;
    int check = 1;
    std::string name = "abc";
    int inits = 0, oks = 0, cancels = 0;
    // The logs grow from creation onwards; a test that counts later events has to clear its log
    // first.
    std::vector<std::pair<int, int>> commands;
    std::vector<bool> shows;
    std::vector<unsigned> sysCommands;
    std::vector<std::pair<int, int>> sizes;
};

int countCommand(const Sample& s, int id, int code) {
    int n = 0;
    // The comparison binds tighter than the addition, so an entry adds 1 when both id and code
    // match and 0 otherwise.
    for (auto& c : s.commands) n += c.first == id && c.second == code;
    return n;
}

TEST(DialogTemplate, ControlsArePlacedInDialogUnits) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    EXPECT_FALSE(s.isWindowVisible()) << "created hidden without ws::Visible";
    EXPECT_EQ(s.getClientRect().width(), 400);   // 200 * 8 / 4
    EXPECT_EQ(s.getClientRect().height(), 200);  // 100 * 16 / 8
    kit::Window* edit = s.getDlgItem(IdNumber);
    ASSERT_NE(edit, nullptr);
    // Window rectangles are in screen coordinates and must be mapped before they can be compared
    // with the template. For the number edit, x is 4 * 8 / 4 = 8, y is 16 * 16 / 8 = 32, and 60 by
    // 12 units become 120 by 24 pixels.
    const kit::Rect r = s.screenToClient(edit->getWindowRect());
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.width(), 120);
    EXPECT_EQ(r.height(), 24);
    // The whole dialog is still hidden at this point, so the control's own style is asked rather
    // than whether it can be seen.
    EXPECT_FALSE(s.getDlgItem(IdPush)->hasVisibleStyle()) << "template control marked hidden";
    EXPECT_EQ(s.getDlgItem(4711), nullptr);
    EXPECT_EQ(s.getWindowText(), "Sample");
    EXPECT_EQ(s.inits, 1) << "OnInitDialog runs inside creation";
    // Data went from members to controls.
    EXPECT_EQ(s.getDlgItemText(IdNumber), "5000");
    EXPECT_EQ(s.getDlgItemText(IdName), "abc");
}

// Texts laid out in dialog units for the templates' font fit their controls
// in the font the kit maps it to: its letters average at most the base unit.
TEST(DialogTemplate, TextsFitTheirControlsInTheMappedFont) {
    const QFont font = kit::dialogFont();
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The mean advance over the 52 letters must lie above BaseUnitX - 1 and not above BaseUnitX. A
    // wider font would overflow controls laid out in dialog units, a much narrower one would look
    // lost in them.
    const double average = QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
    EXPECT_LE(average, kit::BaseUnitX);
    EXPECT_GT(average, kit::BaseUnitX - 1.0) << "not needlessly small";
    struct Case {
        ControlKind kind;
        int cx;
        const char* text;
        unsigned style;
    };
    // The widths are dialog units, so 68, 52 and 35 give 136, 104 and 70 pixels of room.
    const Case cases[] = {
        {ControlKind::Button, 68, "Check I\u00b2C timing", kit::bs::AutoCheckBox},
        {ControlKind::Button, 52, "Clear all entries", kit::bs::PushButton},
        {ControlKind::Static, 35, "Buffersize", kit::ss::Left},
    };
    kit::DialogTemplate t;
    t.caption = "fit";
    t.cx = 100;
    // Each case gets a row of 20 units. With three cases the dialog is 60 high and the controls,
    // 14 high, start at 4, 24 and 44, so none overlap.
    t.cy = 20 * int(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        t.controls.push_back({int(300 + i), cases[i].kind, 4, 4 + 20 * int(i), cases[i].cx, 14, cases[i].text,
                              cases[i].style});
    kit::Dialog d(t);
    ASSERT_TRUE(d.createDialog());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QWidget* w = d.getDlgItem(int(300 + i))->widget();
        // Measured in the font the widget really has, and decoded as UTF-8 because the superscript
        // two takes two bytes.
        const int text = QFontMetrics(w->font()).horizontalAdvance(QString::fromUtf8(cases[i].text));
        // Room the widget's own parts take: the check box's box, a button's frame.
        const int parts = cases[i].style == kit::bs::AutoCheckBox ? w->sizeHint().width() - text
                          : cases[i].kind == ControlKind::Button ? 6 : 0;
        // A check box and a push button share the kind Button, so the style is tested first above;
        // otherwise the check box would be given only a button's 6 pixels.
        EXPECT_LE(text + parts, w->width()) << cases[i].text;
    }
}

TEST(DialogTemplate, UnknownKindGivesNoControl) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    // Id 200 is not in the sample template, so the lookup below could find only something that
    // this failed call had left behind.
    kit::ControlTemplate bad{200, static_cast<ControlKind>(99), 0, 0, 10, 10, "x"};
    EXPECT_EQ(kit::createControl(bad, &s), nullptr);
    EXPECT_EQ(s.getDlgItem(200), nullptr);
}

TEST(DialogExchange, ChangeNotificationsAreSuppressedWhileItRuns) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    // Creation already ran an exchange, so the log is emptied to count this one alone.
    s.commands.clear();
    s.name = "new text";
    ASSERT_TRUE(s.updateData(false));
    EXPECT_EQ(s.getDlgItemText(IdName), "new text");
    EXPECT_EQ(countCommand(s, IdName, kit::EnChange), 0);
    // Outside an exchange the same write is reported at once.
    s.setDlgItemText(IdName, "again");
    // Shows that a change is recorded at all, which gives the zero above its meaning.
    EXPECT_EQ(countCommand(s, IdName, kit::EnChange), 1);
}

TEST(DialogExchange, InvalidUnsignedKeepsTheValueAndAsksForAPositiveInteger) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    // The message log is shared by all tests in the process, so the count of four below needs an
    // empty start.
    kit::test::clearMessageTexts();
    // Answers the message box in place of a user; it stays installed until the end of the test.
    kit::test::ScopedMessageBoxHook answer([](const std::string&, unsigned) { return kit::IdOk; });
    // A letter after digits, no text, a sign, and a number beyond the 4294967295 that a 32-bit
    // unsigned holds. The member is compared after each one, since a failed exchange must not
    // leave a partial value in it.
    for (const char* bad : {"12a", "", "-3", "99999999999"}) {
        s.setDlgItemText(IdNumber, bad);
        EXPECT_FALSE(s.updateData(true)) << bad;
        EXPECT_EQ(s.number, 5000u) << bad;
    }
    ASSERT_EQ(kit::test::messageTexts().size(), 4u);
    EXPECT_EQ(kit::test::messageTexts()[0], "Please enter a positive integer.");
    // Blanks around the digits are accepted, and this exchange succeeds after four failures, so
    // none of them sticks.
    s.setDlgItemText(IdNumber, " 42 ");
    EXPECT_TRUE(s.updateData(true));
    EXPECT_EQ(s.number, 42u);
}

TEST(DialogModal, HookEndsTheRunWithItsResult) {
    Sample s;
    int seen = 0;
    // Runs while the dialog is up. The text typed here reaches the member only through OK, which
    // reads the controls before the window is destroyed.
    kit::test::ScopedModalHook hook([&](kit::Dialog& d) {
        ++seen;
        EXPECT_TRUE(d.isWindowVisible());
        EXPECT_EQ(d.getWindowText(), "Sample");
        d.setDlgItemText(IdNumber, "77");
        kit::test::clickControl(d, kit::IdOk);
    });
    EXPECT_EQ(s.doModal(), kit::IdOk);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(s.number, 77u);
    EXPECT_FALSE(s.isCreated()) << "a modal run destroys its window";
    EXPECT_TRUE(kit::findTopLevelWindows("Sample").empty());
}

TEST(DialogModal, HookThatDoesNotEndItGetsCancel) {
    Sample s;
    // Returning without ending the dialog must not leave doModal waiting; the run ends with
    // IdCancel.
    kit::test::ScopedModalHook hook([](kit::Dialog&) {});
    EXPECT_EQ(s.doModal(), kit::IdCancel);
}

TEST(DialogModal, OkThatFailsValidationStaysOpen) {
    Sample s;
    kit::test::clearMessageTexts();
    kit::test::ScopedMessageBoxHook answer([](const std::string&, unsigned) { return kit::IdOk; });
    // The state between the two clicks can be checked only in here, because the window no longer
    // exists once doModal returns.
    kit::test::ScopedModalHook hook([&](kit::Dialog& d) {
        d.setDlgItemText(IdNumber, "x");
        kit::test::clickControl(d, kit::IdOk);
        EXPECT_TRUE(d.isWindowVisible());
        EXPECT_TRUE(d.isRunningModal());
        kit::test::clickControl(d, kit::IdCancel);
    });
    EXPECT_EQ(s.doModal(), kit::IdCancel);
    EXPECT_EQ(s.oks, 1);
    // One message comes from the failed OK. Cancel adds none although the bad text is still in the
    // edit, so cancelling does not validate.
    EXPECT_EQ(kit::test::messageTexts().size(), 1u);
}

TEST(DialogKeys, EnterRunsTheDefaultButtonAndEscapeCancels) {
    struct Case {
        unsigned key;
        int result;
    };
    // Each round has its own Sample, so the counters start at zero for both keys.
    for (const Case c : {Case{kit::vk::Return, kit::IdOk}, Case{kit::vk::Escape, kit::IdCancel}}) {
        Sample s;
        // The key goes to an edit and not to a button, so it is the dialog that has to turn it
        // into OK or Cancel.
        kit::test::ScopedModalHook hook([&](kit::Dialog& d) { kit::test::pressKey(*d.getDlgItem(IdName), c.key); });
        EXPECT_EQ(s.doModal(), c.result);
        EXPECT_EQ(s.oks, c.result == kit::IdOk ? 1 : 0);
        EXPECT_EQ(s.cancels, c.result == kit::IdCancel ? 1 : 0);
    }
}

// An edit that consumes Enter in its pre-translation hook.
class EnterEdit : public kit::Edit {
public:
    // Returning true marks the message as consumed, and the dialog then never acts on Enter. Any
    // other message goes on to kit::Edit, which is how Escape still cancels.
    bool PreTranslateMessage(kit::Message& msg) override {
        if (msg.type == kit::Message::KeyDown && msg.key == kit::vk::Return) {
            ++enters;
            return true;
        }
        return kit::Edit::PreTranslateMessage(msg);
    }
    int enters = 0;
};

class WithEnterEdit : public Sample {
public:
    // The control is bound before the base exchange runs, so that the text exchange for IdName
    // already finds this edit.
    void DoDataExchange(kit::DataExchange& dx) override {
        kit::ddxControl(dx, IdName, edit);
        Sample::DoDataExchange(dx);
    }
    // Belongs to the dialog object and not to its window, so enters can still be read after the
    // modal run has destroyed the window.
    EnterEdit edit;
};

TEST(DialogKeys, PreTranslationCanConsumeEnter) {
    WithEnterEdit s;
    kit::test::ScopedModalHook hook([&](kit::Dialog&) {
        kit::test::pressKey(s.edit, kit::vk::Return);
        // Enter alone must not end the run, and Escape is then needed to leave it.
        EXPECT_TRUE(s.isRunningModal());
        kit::test::pressKey(s.edit, kit::vk::Escape);
    });
    EXPECT_EQ(s.doModal(), kit::IdCancel);
    EXPECT_EQ(s.edit.enters, 1);
    EXPECT_EQ(s.oks, 0);
    EXPECT_EQ(s.name, "abc") << "the bound control took the template control's place";
}

// A hidden window's label keeps its newest text for its readers at once and
// shows it once the window is shown, or painted by a grab while hidden.
TEST(DialogStatic, HiddenLabelShowsItsNewestTextWhenSeen) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    auto* label = qobject_cast<QLabel*>(s.getDlgItem(IdLabel)->widget());
    ASSERT_NE(label, nullptr);
    s.setDlgItemText(IdLabel, "first");
    // The ampersand marks the access key: readers get the text back with it, while the label
    // displays "second".
    s.setDlgItemText(IdLabel, "&second");
    EXPECT_EQ(s.getDlgItemText(IdLabel), "&second");
    // The picture is thrown away; grabbing paints the hidden widget, and that brings the waiting
    // text into the label.
    s.getDlgItem(IdLabel)->widget()->grab();
    EXPECT_EQ(label->text(), "second");
    s.setDlgItemText(IdLabel, "third");
    s.showWindow(kit::SwShow);
    EXPECT_EQ(label->text(), "third");
    s.setDlgItemText(IdLabel, "fourth");
    EXPECT_EQ(label->text(), "fourth") << "a shown label takes its text at once";
    // A second round of hiding proves that a label which has been shown before holds back and
    // catches up in the same way.
    s.showWindow(kit::SwHide);
    s.setDlgItemText(IdLabel, "fifth");
    s.showWindow(kit::SwShow);
    EXPECT_EQ(label->text(), "fifth");
}

// A hidden window's edits and check boxes answer with what code set last,
// and show it (selection included) once seen; a click or a limit on a
// hidden control starts from it.
TEST(DialogControls, HiddenEditAndCheckBoxAnswerWithTheNewestValue) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    auto* edit = dynamic_cast<kit::Edit*>(s.getDlgItem(IdName));
    auto* check = dynamic_cast<kit::Button*>(s.getDlgItem(IdCheck));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(check, nullptr);
    // Both the kit's control and the Qt widget are kept: the first must answer at once while
    // hidden, the second is checked after showing.
    auto* line = qobject_cast<QLineEdit*>(edit->widget());
    auto* box = qobject_cast<QCheckBox*>(check->widget());
    ASSERT_NE(line, nullptr);
    ASSERT_NE(box, nullptr);

    edit->setWindowText("0x12");
    edit->setWindowText("0x3456");
    // An empty selection behind the sixth character, so the cursor of the shown edit must stand at
    // 6.
    edit->setSel(6, 6);
    check->setCheck(1);
    EXPECT_EQ(edit->getWindowText(), "0x3456");
    EXPECT_EQ(check->getCheck(), 1);
    s.showWindow(kit::SwShow);
    EXPECT_EQ(line->text(), "0x3456");
    EXPECT_EQ(line->cursorPosition(), 6);
    EXPECT_EQ(box->checkState(), Qt::Checked);

    s.showWindow(kit::SwHide);
    edit->setWindowText("abcdef");
    edit->setSel(1, 3);
    // Neither value is a possible position, so results that were not filled in would be noticed.
    int start = -1, end = -1;
    edit->getSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    edit->setWindowText("longer text");
    // A limit also cuts text that is already there. The result tells which text it started from:
    // "longer text" gives "long", the older "abcdef" would give "abcd".
    edit->setLimitText(4);
    EXPECT_EQ(edit->getWindowText(), "long");
    // The box was last shown checked. The click must start from the 0 set here and give 1;
    // starting from the shown state would give 0.
    check->setCheck(0);
    check->click();   // an auto check box toggles from the newest state
    EXPECT_EQ(check->getCheck(), 1);
    EXPECT_EQ(box->checkState(), Qt::Checked);
}

TEST(DialogModeless, EndingHidesWithoutAShowMessageAndCloseBoxCancels) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    s.showWindow(kit::SwShowNormal);
    EXPECT_TRUE(s.isWindowVisible());
    // The close box goes through OnCancel, which for a modeless dialog hides the window and keeps
    // it.
    kit::test::closeBox(s);
    EXPECT_EQ(s.cancels, 1);
    EXPECT_TRUE(s.isCreated()) << "nothing is destroyed";
    EXPECT_FALSE(s.isWindowVisible());
    EXPECT_EQ(s.shows, (std::vector<bool>{true}));
    s.showWindow(kit::SwShow);
    // Ends the modeless dialog directly, without OnOK or OnCancel, and again adds no false to
    // shows.
    s.endDialog(kit::IdOk);
    EXPECT_FALSE(s.isWindowVisible());
    s.showWindow(kit::SwHide);
    EXPECT_EQ(s.shows, (std::vector<bool>{true, true})) << "hiding a hidden window sends nothing";
}

TEST(DialogSystemMenu, AppendedItemsReachOnSysCommand) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    kit::Menu* m = s.getSystemMenu();
    ASSERT_NE(m, nullptr);
    m->appendMenu(kit::mf::Separator);
    m->appendMenu(kit::mf::String, 0x120, "Info");
    // A right click on the free area opens the system menu.
    s.showWindow(kit::SwShow);
    std::string shown;
    {
        // Stands in for the user's choice: it keeps the menu's text and picks the appended item
        // whenever a popup opens.
        kit::test::ScopedPopupMenuHook hook([&](const kit::Menu& menu, kit::Point) {
            shown = menu.dump();
            return 0x120;
        });
        // Just one of the two clicks may bring a command. The first point lies inside the list's
        // rectangle, which ends at 268 across, so no system menu opens there; the second is to the
        // right of the list, on the free area.
        kit::test::rightClick(s, {266, 172});
        kit::test::rightClick(s, {333, 172});
    }
    // The dump prints ids in decimal, and 0x120 is 288.
    EXPECT_NE(shown.find("\"Info\" 288"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"&Close\""), std::string::npos) << shown;
    ASSERT_EQ(s.sysCommands.size(), 1u);
    EXPECT_EQ(s.sysCommands[0], 0x120u);
    // The standard Close item closes the window (a dialog cancels).
    kit::test::chooseSysCommand(s, kit::sc::Close);
    EXPECT_EQ(s.cancels, 1);
}

// The corner's menu button covers nothing until the mouse is over the free
// area there; then it opens the system menu.
TEST(DialogSystemMenu, CornerButtonShowsOnlyOverTheFreeCorner) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    s.getSystemMenu()->appendMenu(kit::mf::String, 0x120, "Info");
    s.showWindow(kit::SwShow);
    kit::test::processEvents();
    // The button exists from the start and is found by its object name; only its visibility
    // changes.
    auto* button = s.widget()->findChild<QWidget*>("kitSystemMenuButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    // Left of and above the label, which begins at pixel (8, 8).
    kit::test::moveMouse(s, {3, 3});
    EXPECT_TRUE(button->isVisible());
    {
        kit::test::ScopedPopupMenuHook hook([](const kit::Menu&, kit::Point) { return 0x120; });
        kit::test::leftClick(s, {3, 3});
    }
    EXPECT_EQ(s.sysCommands, std::vector<unsigned>{0x120u});
    // This point is free as well, above the list and beside the edits, so being on free area is
    // not enough to show the button away from the corner.
    kit::test::moveMouse(s, {150, 120});
    EXPECT_FALSE(button->isVisible()) << "the mouse left the corner";
    kit::test::moveMouse(s, {3, 3});
    // Must be visible again first, or the check after the next move would prove nothing.
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(kit::test::moveMouseOnto(s, IdNumber));
    EXPECT_FALSE(button->isVisible()) << "the mouse went onto a control";
}

// A control a few pixels from the corner leaves no room for the button
// (the device list's list view); Alt+Space opens the menu wherever the
// focus is.
TEST(DialogSystemMenu, AltSpaceOpensItAndTheButtonKeepsOffANearControl) {
    kit::DialogTemplate t = sampleTemplate();
    // The extra list starts at pixel (4, 0) and leaves a strip 4 pixels wide at the left edge.
    t.controls.push_back({IdList + 1, ControlKind::ListView, 2, 0, 100, 20, "", kit::lvs::Report | kit::ws::Border});
    kit::Dialog d(t);
    ASSERT_TRUE(d.createDialog());
    d.showWindow(kit::SwShow);
    kit::test::processEvents();
    auto* button = d.widget()->findChild<QWidget*>("kitSystemMenuButton");
    ASSERT_NE(button, nullptr);
    // Inside that strip, so the mouse is on free area but the button has no room.
    kit::test::moveMouse(d, {1, 8});
    EXPECT_FALSE(button->isVisible()) << "it would cover the list's header";

    int tracked = 0;
    kit::test::ScopedPopupMenuHook hook([&](const kit::Menu& menu, kit::Point) {
        ++tracked;
        EXPECT_GT(menu.getMenuItemCount(), 0);
        // Zero means that no item was chosen, so only the opening of the menu is counted.
        return 0;
    });
    kit::test::pressKey(*d.getDlgItem(IdName), kit::vk::Space, kit::test::AltModifier);
    EXPECT_EQ(tracked, 1);
    kit::test::pressKey(*d.getDlgItem(IdName), kit::vk::Space);
    EXPECT_EQ(tracked, 1) << "a plain blank is typed";
}

TEST(DialogAnchors, AnchoredControlFollowsTheWindowSize) {
    Sample s(true);
    ASSERT_TRUE(s.createDialog());
    // The first anchor holds the control's top left corner, the second its bottom right one.
    // Different anchors make the list stretch; equal ones, as for OK, move the control without
    // changing its size.
    s.setResize(IdList, kit::AnchorTopLeft, kit::AnchorBottomRight);
    s.setResize(kit::IdOk, kit::AnchorTopRight, kit::AnchorTopRight);
    const kit::Rect list0 = s.screenToClient(s.getDlgItem(IdList)->getWindowRect());
    const kit::Rect ok0 = s.screenToClient(s.getDlgItem(kit::IdOk)->getWindowRect());
    const kit::Rect w = s.getWindowRect();
    s.sizes.clear();
    // The frame keeps its thickness, so the client area grows by the same 40 and 30 pixels as the
    // window. The list's right and bottom edges follow, while OK only shifts by 40.
    s.moveWindow(w.left, w.top, w.width() + 40, w.height() + 30);
    ASSERT_EQ(s.sizes.size(), 1u) << "OnSize arrives at once";
    const kit::Rect list1 = s.screenToClient(s.getDlgItem(IdList)->getWindowRect());
    const kit::Rect ok1 = s.screenToClient(s.getDlgItem(kit::IdOk)->getWindowRect());
    EXPECT_EQ(list1.left, list0.left);
    EXPECT_EQ(list1.top, list0.top);
    EXPECT_EQ(list1.right, list0.right + 40);
    EXPECT_EQ(list1.bottom, list0.bottom + 30);
    EXPECT_EQ(ok1.left, ok0.left + 40);
    EXPECT_EQ(ok1.width(), ok0.width());
    EXPECT_EQ(ok1.top, ok0.top);
}

TEST(DialogRegistry, DumpListsTitleControlsAndStates) {
    Sample s;
    ASSERT_TRUE(s.createDialog());
    const std::string d = kit::dumpWindowText(s);
    EXPECT_NE(d.find("dialog \"Sample\""), std::string::npos) << d;
    // The word "checked" comes from the member check, which is 1 and was carried over during
    // creation.
    EXPECT_NE(d.find("[102] auto check box \"Check\" checked"), std::string::npos) << d;
    EXPECT_NE(d.find("[104] button \"Push\" hidden"), std::string::npos) << d;
    EXPECT_NE(d.find("[103] edit \"abc\""), std::string::npos) << d;
    // The dialog has not been shown, yet it is found by its title; destroying it is what takes it
    // off the list.
    EXPECT_EQ(kit::findTopLevelWindows("Sample").size(), 1u);
    s.destroyWindow();
    EXPECT_TRUE(kit::findTopLevelWindows("Sample").empty());
}

}  // namespace
