// Control objects owned as members of their dialog: whatever order windows
// and objects go in, no widget reads a control's members after they are gone.
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/HexView.h"
#include "kit/ListBox.h"
#include "kit/ListCtrl.h"
#include "kit/MaskEdit.h"
#include "kit/TestSupport.h"
#include "kit/TreeCtrl.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

// Takes six kinds of control through different orders of tearing down a dialog and the control
// object it owns. A row of kKinds says how to make, style and fill one control. Owner puts that
// control into a dialog through its template and data exchange, and run() shows it, fills it and
// ends it in the way asked for. Apart from the creation checks run() compares nothing, so a late
// read of a dead member shows itself as a crash or a memory checker's report. Replacing looks at
// the other side of the exchange, the widget the template built first.
constexpr int kControl = 300;

// The members of a row must agree: fill casts without a check to the class that make returns, and
// kind must name the template control that this class can take over.
struct Kind {
    const char* name;
    kit::ControlKind kind;
    unsigned style;
    std::function<std::unique_ptr<kit::Window>()> make;
    std::function<void(kit::Window&)> fill;
};

void fillList(kit::Window& w) {
    auto& l = static_cast<kit::ListCtrl&>(w);
    for (int c = 0; c < 3; ++c) l.insertColumn(c, "Column " + std::to_string(c), kit::lvcfmt::Left, 60);
    for (int r = 0; r < 30; ++r) {
        // Each row goes in at index 0, so the cell text set next belongs to the row just added,
        // and "row 29" ends on top. Column 1 stays empty.
        l.insertItem(0, "row " + std::to_string(r));
        l.setItemText(0, 2, "cell");
    }
    l.setSortImage(1, true);
    l.selectItem(2);
}

void fillListBox(kit::Window& w) {
    auto& l = static_cast<kit::ListBox&>(w);
    for (int i = 0; i < 30; ++i) l.addString("item " + std::to_string(i));
    l.setCurSel(3);
}

void fillTree(kit::Window& w) {
    auto& t = static_cast<kit::TreeCtrl&>(w);
    for (int i = 0; i < 5; ++i) {
        const kit::TreeItem root = t.insertItem("root " + std::to_string(i));
        for (int j = 0; j < 4; ++j) t.insertItem("child " + std::to_string(j), root);
    }
}

void fillHex(kit::Window& w) {
    std::uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = std::uint8_t(i);
    static_cast<kit::HexView&>(w).setData(bytes, sizeof bytes);
}

const Kind kKinds[] = {
    {"list view", kit::ControlKind::ListView, kit::lvs::Report | kit::ws::Border,
     [] { return std::make_unique<kit::ListCtrl>(); }, fillList},
    {"list box", kit::ControlKind::ListBox, kit::lbs::OwnerDrawFixed | kit::lbs::HasStrings | kit::ws::VScroll,
     [] { return std::make_unique<kit::ListBox>(); }, fillListBox},
    {"tree view", kit::ControlKind::TreeView, kit::tvs::HasButtons | kit::tvs::HasLines,
     [] { return std::make_unique<kit::TreeCtrl>(); }, fillTree},
    {"hex view", kit::ControlKind::HexView, kit::ws::Border,
     [] { return std::make_unique<kit::HexView>(); }, fillHex},
    {"mask edit", kit::ControlKind::MaskEdit, kit::ws::Border,
     [] { return std::make_unique<kit::MaskEdit>(); }, [](kit::Window& w) { w.setWindowText("12"); }},
    {"check box", kit::ControlKind::Button, kit::bs::AutoCheckBox,
     [] { return std::make_unique<kit::Button>(); }, [](kit::Window& w) { w.setWindowText("box"); }},
};

class Owner : public kit::Dialog {
public:
    // The base class is built before control exists, which is why tpl() is static and reads only
    // the row it is given.
    explicit Owner(const Kind& k) : kit::Dialog(tpl(k)), control(k.make()) {}
    static kit::DialogTemplate tpl(const Kind& k) {
        kit::DialogTemplate t;
        t.caption = "owner";
        t.cx = 200;
        t.cy = 150;
        t.controls = {{kControl, k.kind, 4, 4, 190, 140, "", k.style | kit::ws::TabStop}};
        return t;
    }
    void DoDataExchange(kit::DataExchange& dx) override { kit::ddxControl(dx, kControl, *control); }
    std::unique_ptr<kit::Window> control;  // goes before the dialog's own parts, as a member does
};

// Ways the windows and objects go.
enum class Ending { DeleteWhileShown, DestroyOwnerFirst, DestroyControlFirst, RecreateThenDelete };

// A failed ASSERT_TRUE returns from this function only; the calling test goes on with its next
// combination.
void run(const Kind& k, Ending ending) {
    auto owner = std::make_unique<Owner>(k);
    ASSERT_TRUE(owner->createDialog());
    owner->showWindow(kit::SwShow);
    k.fill(*owner->control);
    owner->control->setFocus();
    kit::test::processEvents();
    switch (ending) {
    case Ending::DeleteWhileShown: break;
    case Ending::DestroyOwnerFirst: owner->destroyWindow(); break;
    case Ending::DestroyControlFirst: owner->control->destroyWindow(); break;
    // The same dialog and control objects serve a second time: the windows go, the events left
    // over from them run, and the new window is filled afresh before the owner is deleted.
    case Ending::RecreateThenDelete:
        owner->destroyWindow();
        kit::test::processEvents();
        ASSERT_TRUE(owner->createDialog());
        owner->showWindow(kit::SwShow);
        k.fill(*owner->control);
        break;
    }
    kit::test::processEvents();  // deferred deletions of retired widgets run here
    owner.reset();
    kit::test::processEvents();
}

// The control a dialog's template built and its data exchange replaced goes
// with the dialog's creation, not at the event loop's next turn: a long run
// of windows built before the loop turns would otherwise keep every one.
class Replacing : public Owner {
public:
    using Owner::Owner;
    bool OnInitDialog() override {
        // Must be read before the base call, whose data exchange puts the member control in this
        // id's place.
        built = getDlgItem(kControl)->widget();
        return Owner::OnInitDialog();
    }
    // A QPointer turns null when its widget is deleted, so the test can ask about the widget
    // without touching freed memory.
    QPointer<QWidget> built;
};

TEST(Lifetime, ReplacedTemplateControlsGoWithTheDialogsCreation) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Replacing owner(k);
        ASSERT_TRUE(owner.createDialog());
        ASSERT_NE(owner.control->widget(), nullptr);
        // Checked before any events are processed here, so a deletion merely queued for the event
        // loop would fail.
        EXPECT_TRUE(owner.built.isNull());
    }
    kit::test::processEvents();
}

TEST(Lifetime, MemberControlsSurviveEveryDestructionOrder) {
    for (const Kind& k : kKinds)
        for (Ending e : {Ending::DeleteWhileShown, Ending::DestroyOwnerFirst, Ending::DestroyControlFirst,
                         Ending::RecreateThenDelete}) {
            // The ending shows as its enum value: "tree view ending 2" is DestroyControlFirst.
            SCOPED_TRACE(std::string(k.name) + " ending " + std::to_string(int(e)));
            run(k, e);
        }
}

}  // namespace
