// Owner-drawn list box: sorted strings, item data, prefix search, top index,
// the owner's drawing, double-click notification.
#include "kit/Dialog.h"
#include "kit/ListBox.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>

#include <string>
#include <vector>

namespace {

// Tests the list box inside a small popup dialog that binds a SymbolList member to its template
// control. SymbolList records what it is asked to draw before passing the call on, and Popup
// records the notification codes that arrive for the list. The tests fill the list from code, then
// compare its answers and these two records with what is expected.
constexpr int kList = 2003;

class SymbolList : public kit::ListBox {
public:
    void MeasureItem(int& height) override { height = 16; }
    void DrawItem(kit::DrawItemStruct& dis) override {
        // Recorded before the base class draws, so the vectors hold one entry per draw call,
        // repeats included.
        drawn.push_back(dis.itemID);
        if (dis.itemState & kit::ods::Selected) selectedDrawn = dis.itemID;
        heights.push_back(dis.rcItem.height());
        kit::ListBox::DrawItem(dis);
    }
    std::vector<int> drawn;
    std::vector<int> heights;
    int selectedDrawn = -1;
};

class Popup : public kit::Dialog {
public:
    Popup() : kit::Dialog(tpl()) {}
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "";
        t.cx = 75;
        t.cy = 151;
        t.style = kit::ws::Popup | kit::ws::DlgFrame;
        // With the Sort style a string's index is not the order it was added in, so callers have
        // to use the index addString returns.
        t.controls = {{kList, kit::ControlKind::ListBox, 0, 0, 75, 140, "",
                       kit::lbs::OwnerDrawFixed | kit::lbs::HasStrings | kit::lbs::Sort | kit::lbs::Notify |
                           kit::lbs::NoIntegralHeight | kit::ws::VScroll | kit::ws::Border | kit::ws::TabStop}};
        return t;
    }
    void DoDataExchange(kit::DataExchange& dx) override { kit::ddxControl(dx, kList, list); }
    bool OnCommand(int id, int code) override {
        if (id == kList) codes.push_back(code);
        return kit::Dialog::OnCommand(id, code);
    }
    SymbolList list;
    std::vector<int> codes;
};

std::vector<std::string> texts(const kit::ListBox& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.getCount(); ++i) v.push_back(l.getText(i));
    return v;
}

TEST(ListBox, KeepsStringsSortedWithoutRegardToCaseAndHoldsItemData) {
    Popup p;
    ASSERT_TRUE(p.createDialog());
    for (const char* s : {"P1", "acc", "SCL", "B", "ACC2", "_x"}) {
        // The index is good only until the next insertion. "ACC2" goes in at 1 and moves to 2 when
        // "_x" arrives; its data, the length 4, has to move with it.
        const int i = p.list.addString(s);
        p.list.setItemData(i, std::uintptr_t(std::string(s).size()));
    }
    // Letters compare without case, and '_' (0x5F) comes before 'a' (0x61). "acc" precedes "ACC2"
    // because it is a prefix of it.
    EXPECT_EQ(texts(p.list), (std::vector<std::string>{"_x", "acc", "ACC2", "B", "P1", "SCL"}));
    EXPECT_EQ(p.list.getItemData(2), 4u);
    EXPECT_EQ(p.list.getItemData(99), std::uintptr_t(-1));
    EXPECT_EQ(p.list.getText(99), "");
    EXPECT_EQ(p.list.setItemData(-1, 0), kit::LbErr);
    EXPECT_EQ(p.list.getCurSel(), kit::LbErr);
    EXPECT_EQ(p.list.setCurSel(3), 3);
    EXPECT_EQ(p.list.getCurSel(), 3);
    EXPECT_TRUE(p.codes.empty()) << "selection from code sends nothing";
}

TEST(ListBox, PrefixSearchIsCaseInsensitiveAndWrapsFromAfterTheStart) {
    Popup p;
    ASSERT_TRUE(p.createDialog());
    for (const char* s : {"P1", "P1_0", "P2", "PSW", "SP"}) p.list.addString(s);
    EXPECT_EQ(p.list.findString(-1, "p1"), 0);
    // The start index itself is searched last: from 0 the first candidate is 1, "P1_0". From 1 the
    // search passes 2, 3 and 4 and comes round to 0.
    EXPECT_EQ(p.list.findString(0, "p1"), 1);
    EXPECT_EQ(p.list.findString(1, "p1"), 0) << "wraps round";
    EXPECT_EQ(p.list.findString(-1, "ps"), 3);
    EXPECT_EQ(p.list.findString(-1, ""), 0);
    EXPECT_EQ(p.list.findString(-1, "x"), kit::LbErr);
    EXPECT_EQ(p.list.findStringExact(-1, "p2"), 2);
}

TEST(ListBox, OwnerDrawsItemsAndDoubleClickNotifies) {
    Popup p;
    ASSERT_TRUE(p.createDialog());
    p.showWindow(kit::SwShow);
    // The numbers run from 100 to 139, all three digits long, so sorted order equals insertion
    // order and index i holds "SYM" followed by 100 + i.
    for (int i = 0; i < 40; ++i) p.list.addString("SYM" + std::to_string(100 + i));
    p.list.setCurSel(2);
    p.list.updateWindow();
    // grab() renders the widget at once, which gives DrawItem its calls without waiting for the
    // window system.
    p.list.widget()->grab();  // paints
    ASSERT_FALSE(p.list.drawn.empty());
    EXPECT_EQ(p.list.selectedDrawn, 2);
    for (int h : p.list.heights) EXPECT_EQ(h, 16);
    EXPECT_EQ(p.list.getItemHeight(0), 16);
    // Brings row 12 into view, so that its rectangle is a place that can be hit and clicked.
    p.list.setTopIndex(10);
    EXPECT_EQ(p.list.getTopIndex(), 10);
    const kit::Rect r = p.list.getItemRect(12);
    EXPECT_EQ(p.list.itemFromPoint({r.left + 3, r.top + 3}), 12);
    kit::test::doubleClickRow(p.list, 12);
    EXPECT_EQ(p.list.getCurSel(), 12);
    // Selecting from code sends nothing, so these codes come from the double click. It moves the
    // selection from 2 to 12, hence a selection change somewhere before the final double-click
    // code.
    ASSERT_FALSE(p.codes.empty());
    EXPECT_EQ(p.codes.back(), kit::LbnDblClk);
    EXPECT_NE(std::find(p.codes.begin(), p.codes.end(), kit::LbnSelChange), p.codes.end());
}

}  // namespace
