// Windows: mouse routing to the control under the mouse, direct painting
// that stays until repainted, geometry messages, services and their hooks.
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Inspect.h"
#include "kit/Services.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Tests kit windows through one dialog, Surface, and then the services around them: message boxes,
// file dialogs and popup menus. Surface mixes controls from its template with a label and a check
// box created in OnInitDialog, and the label and the dialog write mouse moves to one shared log,
// so its order shows who heard a move first. WindowTest creates and shows a fresh Surface for each
// test. The service tests install scoped hooks that answer in place of a user, and a hook must
// exist before the call it answers.
enum : int { IdHover = 3998, IdPlain = 3999, IdGroup = 2025, IdLink = 1000, IdBox = 4001 };

// Shared by the dialog and its hover label. Id 0 stands for the dialog itself, and points are in
// the receiver's own client coordinates.
struct Moves {
    std::vector<std::pair<int, kit::Point>> seen;  // (id, point)
};

// A notify-style label that reports the mouse over it, as the device window's labels do.
class HoverLabel : public kit::Static {
public:
    // The label borrows the log and does not own it; the log must live as long as the label does.
    explicit HoverLabel(Moves* m) : moves(m) {}
    void OnMouseMove(unsigned flags, kit::Point pt) override {
        moves->seen.push_back({getDlgCtrlID(), pt});
        kit::Static::OnMouseMove(flags, pt);
    }
    Moves* moves;
};

class Surface : public kit::Dialog {
public:
    Surface() : kit::Dialog(tpl()) {}
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "surface";
        t.cx = 200;
        t.cy = 120;
        t.controls = {
            {IdGroup, kit::ControlKind::Button, 100, 2, 96, 99, "chip state", kit::bs::GroupBox},
            {IdPlain, kit::ControlKind::Static, 110, 40, 60, 8, "plain", kit::ss::Left},
            {IdLink, kit::ControlKind::Static, 4, 100, 60, 8, "site", kit::ss::Left},
        };
        return t;
    }
    void DoDataExchange(kit::DataExchange& dx) override { kit::ddxControl(dx, IdLink, link); }
    bool OnInitDialog() override {
        kit::Dialog::OnInitDialog();
        // Rectangles are left, top, right, bottom, so the label covers x 10 to 110 and y 10 to 26.
        // The notify style lets it take the mouse, unlike the plain static of the template.
        hover.create("hover", kit::ws::Child | kit::ws::Visible | kit::ss::Notify, {10, 10, 110, 26}, this, IdHover);
        box.create("box", kit::ws::Child | kit::ws::Visible | kit::bs::CheckBox, {10, 40, 110, 56}, this, IdBox);
        // Starts checked, so a click that wrongly toggled the box would show as 0.
        box.setCheck(1);
        link.setUrl("https://example.org/wendra");
        return true;
    }
    void OnMouseMove(unsigned flags, kit::Point pt) override {
        moves.seen.push_back({0, pt});
        kit::Dialog::OnMouseMove(flags, pt);
    }
    bool OnCommand(int id, int code) override {
        if (id == IdBox && code == kit::BnClicked) ++boxClicks;
        return kit::Dialog::OnCommand(id, code);
    }
    void OnMove(int x, int y) override { lastMove = {x, y}; }
    // Declared before hover, so the log is built before the label that points to it and destroyed
    // after it.
    Moves moves;
    HoverLabel hover{&moves};
    kit::Button box;
    kit::Hyperlink link;
    int boxClicks = 0;
    kit::Point lastMove;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // rely on a created window.
        ASSERT_TRUE(s.createDialog());
        s.showWindow(kit::SwShow);
    }
    Surface s;
};

TEST_F(WindowTest, MouseMovesGoToTheControlUnderTheMouse) {
    // The label starts at (10, 10), so (20, 15) in the dialog becomes (10, 5) in the label. One
    // entry in total shows that the dialog does not hear the move as well.
    kit::test::moveMouse(s, {20, 15});
    ASSERT_EQ(s.moves.seen.size(), 1u);
    EXPECT_EQ(s.moves.seen[0].first, IdHover);
    EXPECT_EQ(s.moves.seen[0].second, (kit::Point{10, 5})) << "in the label's client coordinates";
    // Free area, a plain static and the group box pass the mouse to the window.
    const kit::Rect plain = s.screenToClient(s.getDlgItem(IdPlain)->getWindowRect());
    for (kit::Point p : {kit::Point{5, 80}, kit::Point{plain.left + 2, plain.top + 2}, kit::Point{160, 150}}) {
        s.moves.seen.clear();
        kit::test::moveMouse(s, p);
        ASSERT_EQ(s.moves.seen.size(), 1u);
        EXPECT_EQ(s.moves.seen[0].first, 0);
        EXPECT_EQ(s.moves.seen[0].second, p);
    }
    // On request the window also hears moves over its children.
    s.setMouseMoveFromChildren(true);
    s.moves.seen.clear();
    kit::test::moveMouseOnto(s, IdHover);
    ASSERT_EQ(s.moves.seen.size(), 2u);
    // The label hears the move first, then the window.
    EXPECT_EQ(s.moves.seen[0].first, IdHover);
    EXPECT_EQ(s.moves.seen[1].first, 0);
}

TEST_F(WindowTest, CheckBoxThatDoesNotToggleItselfOnlyReports) {
    ASSERT_TRUE(kit::test::clickControl(s, IdBox));
    EXPECT_EQ(s.boxClicks, 1);
    // Still the value set in OnInitDialog: the click was reported once but did not change the box.
    EXPECT_EQ(s.box.getCheck(), 1) << "the owner toggles it";
}

TEST_F(WindowTest, DirectPaintingStaysUntilThatAreaIsRepainted) {
    const kit::Rect tip{40, 20, 200, 71};  // over the label and the check box
    {
        // The inner block ends the drawing context's life before the checks, so they look at
        // finished painting.
        auto dc = s.getDC();
        ASSERT_NE(dc, nullptr);
        dc->fillSolidRect(tip, kit::rgb(255, 255, 220));
        dc->drawEdge(tip, kit::EdgeEtched);
        dc->setTransparent(true);
        dc->textOut(tip.left + 8, tip.top + 5, "SCL: P1.0");
    }
    EXPECT_TRUE(s.hasDirectPaint(tip));
    // A repaint of another area leaves it; the painted box stands above the children.
    s.invalidateRect({0, 100, 30, 120}, true);
    // Carries out the pending repaint now. The area starts at y 100 and the tip ends at y 71, so
    // they do not touch.
    s.updateWindow();
    EXPECT_TRUE(s.hasDirectPaint(tip));
    // Removes itself and the picture in it when the test ends.
    QTemporaryDir dir;
    const std::string png = dir.filePath("tip.png").toStdString();
    ASSERT_TRUE(kit::grabPng(s, png));
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    // The point (150, 60) lies inside the tip, away from its edge and well below the text, which
    // starts at (48, 25).
    EXPECT_EQ(shot.pixelColor(150, 60), QColor(255, 255, 220)) << "over the controls, clear of the box's text";
    s.invalidateRect(tip, true);
    s.updateWindow();
    EXPECT_FALSE(s.hasDirectPaint(tip));
    // Hiding and showing repaints the window as a whole.
    s.getDC()->fillSolidRect(tip, kit::rgb(255, 255, 220));
    // Shows that the new painting is there, so its absence at the end must come from the hide and
    // show.
    EXPECT_TRUE(s.hasDirectPaint(tip));
    s.showWindow(kit::SwHide);
    s.showWindow(kit::SwShow);
    EXPECT_FALSE(s.hasDirectPaint(tip));
}

TEST_F(WindowTest, MoveAndGeometryAreReportedAtOnce) {
    s.moveWindow(130, 70, 320, 200);
    const kit::Rect w = s.getWindowRect();
    EXPECT_EQ(w.left, 130);
    EXPECT_EQ(w.top, 70);
    // OnMove gets the screen position of the client area's origin, which differs from the window's
    // corner when there is a frame. No events are processed in between, so the report has to come
    // during moveWindow.
    EXPECT_EQ(s.lastMove, s.clientToScreen(kit::Point{0, 0}));
    const kit::Point c = s.clientToScreen(kit::Point{5, 6});
    EXPECT_EQ(s.screenToClient(c), (kit::Point{5, 6}));
    // Three outcomes: the child at the point, the window itself on free area, and null outside the
    // window.
    EXPECT_EQ(s.childWindowFromPoint({20, 15}), s.getDlgItem(IdHover));
    EXPECT_EQ(s.childWindowFromPoint({5, 80}), &s);
    EXPECT_EQ(s.childWindowFromPoint({-5, 80}), nullptr);
}

TEST_F(WindowTest, HyperlinkOpensItsTargetThroughTheUrlHandler) {
    kit::test::setRecordUrls(true);
    // The list outlives a single test, so it is emptied first; the count of one then belongs to
    // this click.
    kit::test::clearOpenedUrls();
    ASSERT_TRUE(kit::test::clickControl(s, IdLink));
    ASSERT_EQ(kit::test::openedUrls().size(), 1u);
    EXPECT_EQ(kit::test::openedUrls()[0], "https://example.org/wendra");
    // Setting the target leaves the visible text from the template as it was.
    EXPECT_EQ(s.link.getWindowText(), "site");
}

TEST(Services, MessageBoxesAreRecordedAndAnsweredByTheHook) {
    kit::test::clearMessageTexts();
    // Offscreen, a message box answers itself with OK. Elsewhere it needs a hook, or the test
    // would wait for a user.
    if (QGuiApplication::platformName() == "offscreen") {
        EXPECT_EQ(kit::messageBox("No data available"), kit::IdOk) << "answered at once without a hook";
    } else {
        kit::test::ScopedMessageBoxHook ok([](const std::string&, unsigned) { return kit::IdOk; });
        EXPECT_EQ(kit::messageBox("No data available"), kit::IdOk);
    }
    {
        kit::test::ScopedMessageBoxHook hook([](const std::string& text, unsigned type) {
            // Compares just the low four bits, which hold the button set, so other flags in the
            // type do not matter.
            EXPECT_EQ(type & 0xF, kit::mb::OkCancel);
            return text == "cancel me" ? kit::IdCancel : kit::IdOk;
        });
        EXPECT_EQ(kit::messageBox("cancel me", kit::mb::OkCancel), kit::IdCancel);
    }
    // Both texts are recorded in call order, with or without a hook.
    EXPECT_EQ(kit::test::messageTexts(), (std::vector<std::string>{"No data available", "cancel me"}));
}

TEST(Services, FileDialogAddsTheDefaultExtensionToATypedName) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    struct Case {
        const char* typed;
        const char* want;
    };
    // The extension is added when the last part of the name has none: "setup" gains it,
    // "setup.txt" keeps its own, and the dot in the folder "a.b" does not count.
    for (const Case c : {Case{"setup", "setup.i2c"}, Case{"setup.txt", "setup.txt"}, Case{"a.b/setup", "a.b/setup.i2c"}}) {
        kit::FileDialog fd(false, "i2c", "", kit::ofn::HideReadOnly | kit::ofn::OverwritePrompt,
                           "I²C Files (*.I2C)|*.I2C| All Files (*.*)|*.*||");
        fd.setInitialDir(base);
        // A returned string stands for a typed name, nullopt for a cancelled dialog. The hook
        // refers to c and base, so it stays within this round of the loop.
        kit::test::ScopedFileDialogHook hook([&](const kit::FileDialog& d) -> std::optional<std::string> {
            EXPECT_FALSE(d.isOpen());
            EXPECT_EQ(d.initialDir(), base);
            return std::string(c.typed);
        });
        ASSERT_EQ(fd.doModal(), kit::IdOk);
        // The typed name is relative and is joined to the initial folder.
        EXPECT_EQ(fd.getPathName(), base + "/" + c.want);
    }
    kit::FileDialog open(true, "i2c", "", 0, "I²C Files (*.I2C)|*.I2C| All Files (*.*)|*.*||");
    // The label and pattern pairs, closed by a double bar, become Qt's list: labels joined by two
    // semicolons, with the blank before "All Files" removed.
    EXPECT_EQ(open.qtFilter(), "I²C Files (*.I2C);;All Files (*.*)");
    kit::test::ScopedFileDialogHook cancel([](const kit::FileDialog&) { return std::nullopt; });
    EXPECT_EQ(open.doModal(), kit::IdCancel);
    EXPECT_EQ(open.getPathName(), "");
}

TEST(Services, PopupMenuShowsGreyItemsAndChecksAndDeliversTheCommand) {
    kit::MenuTemplate tpl{2001, {{"ListMenü", 0, {{"File", 0, {{"Load", 40007}, {"Save", 40008}}},
                                                   kit::menuSeparator(),
                                                   {"Add", 40001},
                                                   {"Show", 40003},
                                                   {"Delete", 40004}}}}};
    kit::Menu bar;
    ASSERT_TRUE(bar.loadMenu(tpl));
    kit::Menu* popup = bar.getSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // By command means the number is an item's id, not its position.
    popup->enableMenuItem(40003, kit::mf::ByCommand | kit::mf::Grayed);
    popup->checkMenuItem(40004, kit::mf::ByCommand | kit::mf::Checked);
    // Notes the command it receives and does not pass it on.
    struct Owner : kit::Window {
        bool OnCommand(int id, int code) override {
            got = id;
            EXPECT_EQ(code, kit::MenuCommand);
            return true;
        }
        int got = 0;
    } owner;
    std::string shown;
    kit::test::ScopedPopupMenuHook hook([&](const kit::Menu& m, kit::Point) {
        shown = m.dump();
        // Chooses "Save", which sits one level down in the "File" submenu, so commands from nested
        // menus must get through too.
        return 40008;
    });
    // The chosen id comes back as the result and has also reached the owner by then.
    EXPECT_EQ(popup->trackPopupMenu(kit::tpm::RightButton, 10, 10, &owner), 40008);
    EXPECT_EQ(owner.got, 40008);
    EXPECT_NE(shown.find("\"Show\" 40003 grayed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"Delete\" 40004 checked"), std::string::npos) << shown;
    // The two leading blanks are part of the check: the dump indents items of a submenu.
    EXPECT_NE(shown.find("  \"Load\" 40007"), std::string::npos) << shown;
    EXPECT_EQ(popup->getMenuState(40003, kit::mf::ByCommand) & kit::mf::Grayed, kit::mf::Grayed);
    // No item has this id, and the answer is -1.
    EXPECT_EQ(popup->enableMenuItem(4711, kit::mf::Grayed), -1);
}

}  // namespace
