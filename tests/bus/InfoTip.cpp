// The info tip: box sizes, squeezing, the two placements, painting onto the
// parent and removing the box again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bus/InfoTip.h"
#include "kit/Dialog.h"
#include "kit/Inspect.h"
#include "kit/TestSupport.h"

namespace {

kit::ControlTemplate Label(int id, int x, int y, int cx, int cy)
{
    kit::ControlTemplate c;
    c.id = id;
    c.kind = kit::ControlKind::Static;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.text = "control " + std::to_string(id);
    c.style = kit::ss::Notify;
    return c;
}

// A shown parent of cx x cy dialog units with three controls.
std::unique_ptr<kit::Dialog> MakeParent(int cx, int cy)
{
    // Controls 4000 and 4001 sit one above the other at the left, where a box has room to its
    // right. Control 4002 is tied to the width: with cx 200 it spans 170 to 196, so its centre at
    // 183 leaves only 17 units to the edge.
    kit::DialogTemplate t;
    t.caption = "tips";
    t.cx = cx;
    t.cy = cy;
    t.controls = {Label(4000, 4, 4, 40, 10), Label(4001, 4, 20, 40, 10), Label(4002, cx - 30, 4, 26, 10)};
    auto dlg = std::make_unique<kit::Dialog>(t);
    dlg->createDialog();
    dlg->showWindow(kit::SwShowNormal);
    kit::test::processEvents();
    return dlg;
}

// Only the first line has the requested length, so count must be at least 1. With more than one
// line, longest should be 5 or more, because the filler "short" has 5 characters: Lines(2, 3)
// would have a longest line of 5.
std::vector<std::string> Lines(int count, int longest)
{
    std::vector<std::string> lines(count, "short");
    lines[0] = std::string(longest, 'x');
    return lines;
}

// Window rectangles are in screen coordinates while the tip places its box in the parent's client
// coordinates, so both sides of a comparison have to go through this conversion. The id must exist
// in the parent.
kit::Rect ClientRectOf(const kit::Window& parent, int id)
{
    return parent.screenToClient(parent.getDlgItem(id)->getWindowRect());
}

// The tip keeps a pointer to the parent, so it is declared after it: members are destroyed in
// reverse order and the tip goes first.
class InfoTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = MakeParent(200, 120);
        tip.SetParentWnd(parent.get());
    }
    std::unique_ptr<kit::Dialog> parent;
    CInfoTip tip;
};

TEST_F(InfoTipTest, StartsEmpty)
{
    CInfoTip fresh;
    EXPECT_EQ(fresh.m_pParent, nullptr);
    EXPECT_EQ(fresh.m_nBoxHeight, 0);
    EXPECT_EQ(fresh.m_nBoxWidth, 0);
    EXPECT_EQ(fresh.m_nLineHeight, 14);
    EXPECT_TRUE(fresh.m_tips.empty());
    EXPECT_EQ(fresh.m_nShownId, 0u);
    fresh.ShowFor(4000);  // no parent, no tips: nothing
}

TEST_F(InfoTipTest, BoxSizeFollowsLinesAndLongestLine)
{
    // The height is lines * (line height - 1) + 12, as in 3 * 13 + 12 = 51. The width is 7.5 per
    // character plus 10, cut to a whole number: 7 characters give 52.5 + 10, so 62. The line
    // height does not affect the width.
    struct Case {
        int lines, longest, lineHeight, height, width;
    } cases[] = {
        {3, 20, 14, 51, 160}, {1, 0, 14, 25, 10}, {2, 7, 14, 38, 62}, {3, 20, 12, 45, 160},
    };
    for (const Case& c : cases) {
        CInfoTip t;
        t.m_nLineHeight = c.lineHeight;
        t.CalcSize(Lines(c.lines, c.longest));
        EXPECT_EQ(t.m_nLines, c.lines);
        EXPECT_EQ(t.m_nLongest, c.longest);
        EXPECT_EQ(t.m_nBoxHeight, c.height);
        EXPECT_EQ(t.m_nBoxWidth, c.width);
    }
    CInfoTip t;
    // No lines at all leaves just the fixed 12 of the height, and the search for the longest line
    // has to cope with an empty list.
    t.CalcSize({});
    EXPECT_EQ(t.m_nBoxHeight, 12);
    EXPECT_EQ(t.m_nLongest, 0);
}

// Lengths are characters, also where a character takes more than one byte.
TEST_F(InfoTipTest, LongestLineCountsCharactersNotBytes)
{
    CInfoTip t;
    // The first text has 12 characters but 14 bytes in UTF-8. Counting characters gives 12 * 7.5 +
    // 10 = 100, whereas bytes would give 115.
    t.CalcSize({"I\u00b2C at 25 \u00b0C", "ab"});
    EXPECT_EQ(t.m_nLongest, 12);
    EXPECT_EQ(t.m_nBoxWidth, 100);
}

TEST_F(InfoTipTest, ShowForPaintsTheBoxNextToTheControl)
{
    tip.AddTip(4000, Lines(3, 20), kTipBackColor, kTipTextColor);
    tip.ShowFor(4000);
    EXPECT_EQ(tip.m_nShownId, 4000u);
    EXPECT_EQ(tip.m_nBoxHeight, 51);
    EXPECT_EQ(tip.m_nBoxWidth, 160);

    const kit::Rect c = ClientRectOf(*parent, 4000);
    kit::Rect r;
    // PlaceAtControl only computes the rectangle from the current box size, so calling it after
    // ShowFor tells where the box was painted. The top is the control's vertical centre moved down
    // by the 8 it returns.
    EXPECT_EQ(tip.PlaceAtControl(4000, r), 8);
    EXPECT_EQ(r.top, c.bottom - c.height() / 2 + 8);
    EXPECT_EQ(r.bottom, r.top + 51);
    EXPECT_EQ(r.left, (c.left + c.right) / 2);
    EXPECT_EQ(r.right, r.left + 160);
    EXPECT_TRUE(parent->hasDirectPaint(r));

    tip.ShowFor(0);  // the window itself: erased, none shown
    EXPECT_FALSE(parent->hasDirectPaint(r));
    EXPECT_EQ(tip.m_nShownId, 0u);
}

// Ten characters make a box 85 wide, which does not fit between the centre of 4002 and the
// parent's right edge. The box is therefore mirrored: its right side, not its left, lies on the
// control's centre.
TEST_F(InfoTipTest, BoxNearTheRightEdgeEndsAtTheControlCentre)
{
    tip.AddTip(4002, Lines(2, 10), kTipBackColor, kTipTextColor);
    tip.ShowFor(4002);
    const kit::Rect c = ClientRectOf(*parent, 4002);
    kit::Rect r;
    tip.PlaceAtControl(4002, r);
    EXPECT_EQ(r.right, (c.left + c.right) / 2);
    EXPECT_EQ(r.left, r.right - tip.m_nBoxWidth);
}

// At line height 14 the ten lines need 10 * 13 + 12 = 142, too much for this parent. Squeezing
// lowers the line height to 12, giving 132, and also counts 7 instead of 7.5 per character, so the
// width is 150 and not 160.
TEST_F(InfoTipTest, TallBoxIsSqueezedAndEndsAtTheParentsBottom)
{
    auto small = MakeParent(200, 40);
    CInfoTip t;
    t.SetParentWnd(small.get());
    t.AddTip(4001, Lines(10, 20), kTipBackColor, kTipTextColor);
    t.ShowFor(4001);
    EXPECT_EQ(t.m_nLineHeight, 12);
    EXPECT_EQ(t.m_nBoxHeight, 10 * 11 + 12);
    EXPECT_EQ(t.m_nBoxWidth, 20 * 7 + 10);

    // The next sizing uses the line height in force; the placement sets 14.
    t.CalcSize(Lines(10, 20));
    EXPECT_EQ(t.m_nBoxHeight, 10 * 11 + 12);
    kit::Rect r;
    const kit::Rect p = small->screenToClient(small->getWindowRect());
    t.PlaceAtControl(4001, r);
    // The bottom is set one above the parent's window bottom and the usual shift of 8 is added
    // afterwards, so the rectangle ends 7 below that edge.
    EXPECT_EQ(r.bottom, p.bottom - 1 + 8);
}

TEST_F(InfoTipTest, ShownTipIsNotRedrawnForTheSameControl)
{
    tip.AddTip(4000, Lines(3, 20), kTipBackColor, kTipTextColor);
    tip.ShowFor(4000);
    kit::Rect r;
    tip.PlaceAtControl(4000, r);
    // Redrawing the parent wipes the painted box but leaves the shown id at 4000. The next ShowFor
    // therefore takes the tip as still shown and paints nothing, which the assertion in between
    // makes visible.
    parent->redrawWindow();
    ASSERT_FALSE(parent->hasDirectPaint(r));
    tip.ShowFor(4000);
    EXPECT_FALSE(parent->hasDirectPaint(r));
}

// Tips with the same id are kept side by side in the order they were added; a search returns the
// earliest and a removal takes out just one. RemoveTip returns 1 even for an id without a tip, so
// its result does not tell whether something was removed.
TEST_F(InfoTipTest, FirstOfTwoTipsWinsUntilItIsRemoved)
{
    tip.AddTip(4000, {"first"}, kTipBackColor, kTipTextColor);
    tip.AddTip(4000, {"second", "tip"}, kTipBackColor, kTipTextColor);
    ASSERT_EQ(tip.FindTip(4000)->m_lines[0], "first");
    EXPECT_EQ(tip.RemoveTip(4000), 1);
    ASSERT_NE(tip.FindTip(4000), nullptr);
    EXPECT_EQ(tip.FindTip(4000)->m_lines[0], "second");
    EXPECT_EQ(tip.RemoveTip(4999), 1);
    EXPECT_EQ(tip.FindTip(4999), nullptr);
    EXPECT_EQ(tip.m_nShownId, 0u);
}

TEST_F(InfoTipTest, RemovingTheShownTipErasesItsBox)
{
    tip.AddTip(4001, Lines(2, 8), kTipBackColor, kTipTextColor);
    const kit::Rect c = ClientRectOf(*parent, 4001);
    const kit::Point pt{c.left + 3, c.top + 2};
    tip.TrackMouse(pt);
    ASSERT_EQ(tip.m_ptLast, pt);
    kit::Rect r;
    // The rectangle has to be worked out before RemoveTip, which sets the box size to 0;
    // afterwards the same call could no longer give the painted area.
    tip.PlaceAtPoint(4001, r, pt.x, pt.y);
    ASSERT_TRUE(parent->hasDirectPaint(r));
    tip.RemoveTip(4001);
    EXPECT_FALSE(parent->hasDirectPaint(r));
    EXPECT_EQ(tip.m_nBoxHeight, 0);
    EXPECT_EQ(tip.m_nBoxWidth, 0);
    EXPECT_TRUE(tip.m_tips.empty());
}

// A move counts as new only when y changes, and m_ptLast is updated only when a tip is drawn. Code
// that reads m_ptLast gets the point of the last drawing, not the current mouse position.
TEST_F(InfoTipTest, TrackMouseDrawsAtThePointAndComparesOnlyY)
{
    tip.AddTip(4000, {"over 4000"}, kTipBackColor, kTipTextColor);
    tip.AddTip(4001, {"over 4001", "second line"}, kTipBackColor, kTipTextColor);
    const kit::Rect c0 = ClientRectOf(*parent, 4000);
    const kit::Rect c1 = ClientRectOf(*parent, 4001);

    tip.TrackMouse({c0.left + 2, c0.top + 1});
    EXPECT_EQ(tip.m_nShownId, 4000u);
    tip.TrackMouse({c0.left + 9, c0.top + 1});  // only x differs: nothing
    EXPECT_EQ(tip.m_ptLast, (kit::Point{c0.left + 2, c0.top + 1}));

    tip.TrackMouse({c1.left + 2, c1.top + 1});
    EXPECT_EQ(tip.m_nShownId, 4001u);
    EXPECT_EQ(tip.m_ptLast, (kit::Point{c1.left + 2, c1.top + 1}));
    kit::Rect r;
    tip.PlaceAtPoint(4001, r, 0, c1.top + 1);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, tip.m_nBoxWidth + 2);
    EXPECT_TRUE(parent->hasDirectPaint(r));

    const int before = tip.m_ptLast.y;
    tip.TrackMouse({150, 100});  // over the parent itself: nothing
    EXPECT_EQ(tip.m_ptLast.y, before);
}

// Below the point the top is y + 10 + 8; above it the bottom is y - 15 + 8. The choice depends on
// the control's bottom, not the parent's: from c.bottom - 5 there is ample parent left below, yet
// the box goes above. lowY is 41 above that bottom, just enough for the height 25 plus 15.
TEST_F(InfoTipTest, PointPlacementGoesBelowThePointOrAboveIt)
{
    tip.CalcSize(Lines(1, 4));  // 25 x 40
    const kit::Rect c = ClientRectOf(*parent, 4001);
    kit::Rect r;
    const int lowY = c.bottom - 25 - 15 - 1;
    tip.PlaceAtPoint(4001, r, 0, lowY);
    EXPECT_EQ(r.top, lowY + 10 + 8);
    tip.PlaceAtPoint(4001, r, 0, c.bottom - 5);
    EXPECT_EQ(r.bottom, c.bottom - 5 - 15 + 8);
    EXPECT_EQ(r.top, r.bottom - 25);
}

TEST_F(InfoTipTest, PictureOfATip)
{
    tip.AddTip(4000, {"SDA : P1.7", "VTREG I2C_SDA_0", "mask 0x80"}, kTipBackColor, kTipTextColor);
    tip.ShowFor(4000);
    const char* dir = std::getenv("WENDRA_BIN_DIR");
    // Only the success of the grab is checked, not the look of the image, which goes to the
    // current directory when the variable is unset.
    EXPECT_TRUE(kit::grabPng(*parent, std::string(dir != nullptr ? dir : ".") + "/info-tip.png"));
}

}  // namespace
