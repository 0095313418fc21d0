// Tree view: items, hit test, click notifications from the default processing.
#include "kit/Dialog.h"
#include "kit/TestSupport.h"
#include "kit/TreeCtrl.h"

#include <gtest/gtest.h>

namespace {

// Tests a tree view inside a dialog: item links, hit testing, and how a press on an item becomes a
// selection and a click notification. Host ties its ChipTree to the template's control. A press
// goes to ChipTree first, which notes the item and then runs the default processing; that sends
// the notification to Host::OnNotify, where the noted text is copied. The text must therefore be
// set before the base call.
constexpr int kTree = 2001;

kit::DialogTemplate treeTemplate() {
    kit::DialogTemplate t;
    t.caption = "tree host";
    t.cx = 150;
    t.cy = 120;
    t.controls = {{kTree, kit::ControlKind::TreeView, 3, 3, 117, 94, "",
                   kit::tvs::HasButtons | kit::tvs::HasLines | kit::tvs::LinesAtRoot | kit::ws::Border |
                       kit::ws::TabStop}};
    return t;
}

// Takes the template's tree; a press beside every item gets no default processing.
class ChipTree : public kit::TreeCtrl {
public:
    void OnLButtonDown(unsigned flags, kit::Point pt) override {
        kit::TreeItem item = hitTest(pt);
        // Returning here skips the base class, so a press on free area changes neither selection
        // nor text and sends no click notification.
        if (!item) return;
        // An item with children gives an empty text, a leaf its label: "PCF8574" with a child
        // gives "", "Address (0x40)" gives itself.
        clicked = itemHasChildren(item) ? std::string() : getItemText(item);
        kit::TreeCtrl::OnLButtonDown(flags, pt);
    }
    // Starts as a word no press on these items produces, so "no press yet" differs from the empty
    // text of a parent item.
    std::string clicked = "none";
};

class Host : public kit::Dialog {
public:
    Host() : kit::Dialog(treeTemplate()) {}
    void DoDataExchange(kit::DataExchange& dx) override { kit::ddxControl(dx, kTree, tree); }
    bool OnNotify(int id, int code, const kit::NotifyData& d) override {
        if (id == kTree && code == kit::NmClick) {
            ++clicks;
            // Read while the tree is still inside its press handler, so this is the item of the
            // current click.
            lastClicked = tree.clicked;
        }
        if (id == kTree && code == kit::NmSetFocus) ++focus;
        return kit::Dialog::OnNotify(id, code, d);
    }
    ChipTree tree;
    int clicks = 0;
    int focus = 0;
    std::string lastClicked;
};

TEST(TreeCtrl, ItemsChildrenAndHitTest) {
    Host h;
    ASSERT_TRUE(h.createDialog());
    h.showWindow(kit::SwShow);
    kit::TreeCtrl& t = h.tree;
    kit::TreeItem chip = t.insertItem("PCF8574");
    kit::TreeItem prop = t.insertItem("Address (0x40)", chip);
    kit::TreeItem chip2 = t.insertItem("LM75A");
    ASSERT_TRUE(chip && prop && chip2);
    EXPECT_TRUE(t.itemHasChildren(chip));
    EXPECT_FALSE(t.itemHasChildren(prop));
    EXPECT_EQ(t.getRootItem(), chip);
    EXPECT_EQ(t.getNextSiblingItem(chip), chip2);
    EXPECT_EQ(t.getChildItem(chip), prop);
    EXPECT_EQ(t.getParentItem(prop), chip);
    EXPECT_EQ(t.getCount(), 3);
    // The child must be unfolded to have a row of its own for the hit test below.
    t.expand(chip, kit::tve::Expand);
    for (kit::TreeItem it : {chip, prop, chip2}) {
        const kit::Rect r = t.getItemRect(it, true);
        unsigned flags = 0;
        // Two pixels into the label at half its height, so the hit must name the item and report
        // the label part.
        EXPECT_EQ(t.hitTest({r.left + 2, r.top + r.height() / 2}, &flags), it) << t.getItemText(it);
        EXPECT_EQ(flags, kit::tvht::OnItemLabel);
    }
    const kit::Rect last = t.getItemRect(chip2);
    // The last root item is the lowest row, so 30 pixels below it there is no item.
    EXPECT_EQ(t.hitTest({last.left + 5, last.bottom + 30}), nullptr);
    EXPECT_EQ(t.hitTest({-5, -5}), nullptr);
    // Handles that are not items are refused, not followed.
    EXPECT_FALSE(t.itemHasChildren(reinterpret_cast<kit::TreeItem>(&h)));
    // A null handle gives an empty text.
    EXPECT_EQ(t.getItemText(nullptr), "");
}

TEST(TreeCtrl, ClickOnAnItemSelectsAndNotifiesClickBesideDoesNothing) {
    Host h;
    ASSERT_TRUE(h.createDialog());
    h.showWindow(kit::SwShow);
    kit::TreeItem chip = h.tree.insertItem("PCF8574");
    kit::TreeItem prop = h.tree.insertItem("Address (0x40)", chip);
    h.tree.expand(chip, kit::tve::Expand);
    kit::test::clickTreeItem(h.tree, prop);
    EXPECT_EQ(h.clicks, 1);
    EXPECT_EQ(h.lastClicked, "Address (0x40)");
    EXPECT_EQ(h.tree.getSelectedItem(), prop);
    kit::test::clickTreeItem(h.tree, chip);
    EXPECT_EQ(h.clicks, 2);
    // The chip has a child, so its click replaces the earlier address text with an empty one.
    EXPECT_EQ(h.lastClicked, "");
    EXPECT_EQ(h.tree.getSelectedItem(), chip);
    const kit::Rect r = h.tree.getItemRect(prop);
    // Below the lowest row: the count stays at 2 and the chip stays selected.
    kit::test::leftClick(h.tree, {r.left + 5, r.bottom + 40});
    EXPECT_EQ(h.clicks, 2);
    EXPECT_EQ(h.tree.getSelectedItem(), chip);
}

}  // namespace
