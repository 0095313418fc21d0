// Report list view: insertion on top, deletion, sorting by column text, hit
// tests, header clicks with either button, automatic column sizing.
#include "kit/Dialog.h"
#include "kit/ListCtrl.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPaintEvent>
#include <QRegion>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tests the report list view as the control of a shown dialog, from plain row edits to painting
// and header clicks. The fixture creates the dialog, takes the list from its template and gives it
// three columns; most tests then fill it with addOnTop(), so the row added last has index 0. Host
// keeps a log of the list's notifications, which the click tests read back through count() and
// last(). Other tests look at the Qt view beneath the list, for its current index and for the
// regions it paints.
constexpr int kList = 2011;

class Host : public kit::Dialog {
public:
    Host() : kit::Dialog(tpl()) {}
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "list host";
        t.cx = 260;
        t.cy = 160;
        t.controls = {{kList, kit::ControlKind::ListView, 4, 4, 250, 150, "",
                       kit::lvs::Report | kit::lvs::SingleSel | kit::ws::Border | kit::ws::TabStop}};
        return t;
    }
    bool OnNotify(int id, int code, const kit::NotifyData& d) override {
        // Logged before the base class handles it, so the log does not depend on what the dialog
        // makes of the notification.
        if (id == kList) notes.push_back({code, d.item, d.subItem, d.button});
        return kit::Dialog::OnNotify(id, code, d);
    }
    struct Note {
        int code, item, subItem, button;
    };
    std::vector<Note> notes;
    int count(int code) const {
        int n = 0;
        for (auto& x : notes) n += x.code == code;
        return n;
    }
    // Gives the newest note with this code, or null if there is none. The pointer leads into
    // notes, so the next notification may invalidate it; ask again after each click.
    const Note* last(int code) const {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }
};

class ListTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use list without
    // checking it.
    void SetUp() override {
        ASSERT_TRUE(host.createDialog());
        host.showWindow(kit::SwShow);
        list = dynamic_cast<kit::ListCtrl*>(host.getDlgItem(kList));
        ASSERT_NE(list, nullptr);
        list->insertColumn(0, "Name", kit::lvcfmt::Left, 80);
        list->insertColumn(1, "Type", kit::lvcfmt::Left, 90);
        list->insertColumn(2, "ID", kit::lvcfmt::Right, 40);
    }
    // The row has to be inserted first: the two texts then go to index 0, which is the new row.
    void addOnTop(const std::string& a, const std::string& b, const std::string& c) {
        list->insertItem(0, a);
        list->setItemText(0, 1, b);
        list->setItemText(0, 2, c);
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int i = 0; i < list->getItemCount(); ++i) out.push_back(list->getItemText(i, c));
        return out;
    }
    Host host;
    // Not owned: it points at the control the dialog made from its template, and is set in
    // SetUp().
    kit::ListCtrl* list = nullptr;
};

TEST_F(ListTest, NewRowsGoOnTopAndTheLastRowCanBeDropped) {
    for (int i = 0; i < 5; ++i) addOnTop("row" + std::to_string(i), "t", std::to_string(i));
    EXPECT_EQ(column(0), (std::vector<std::string>{"row4", "row3", "row2", "row1", "row0"}));
    EXPECT_TRUE(list->deleteItem(list->getItemCount() - 1));
    EXPECT_EQ(list->getItemCount(), 4);
    // Dropping "row0" leaves row4, row3, row2, row1, so index 3 is now the last row and index 4 is
    // already out of range.
    EXPECT_EQ(list->getItemText(3, 0), "row1");
    EXPECT_FALSE(list->deleteItem(4));
    EXPECT_FALSE(list->deleteItem(-1));
    EXPECT_EQ(list->getItemText(9, 0), "");
    EXPECT_EQ(list->getItemText(0, 7), "");
    EXPECT_FALSE(list->setItemText(9, 0, "x"));
    list->insertItem(100, "end");  // clamped to the end
    EXPECT_EQ(list->getItemText(4, 0), "end");
    EXPECT_TRUE(list->deleteAllItems());
    EXPECT_EQ(list->getItemCount(), 0);
}

// Rows in one step leave what one row at a time leaves: from a list of
// `old` rows, `added` rows on top, the last row out whenever more than
// `limit` are there.
TEST_F(ListTest, RowsOnTopInOneStepLeaveWhatOneAtATimeLeaves) {
    // old and added are row counts; limit is compared before each insertion, so a list may settle
    // at limit + 1 rows.
    struct Case {
        int old, added, limit;
    };
    const Case cases[] = {
        {0, 3, 10}, {5, 3, 10}, {8, 5, 10}, {11, 4, 10}, {2, 30, 10}, {20, 3, 10}, {4, 0, 10}, {0, 0, 0}, {3, 5, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        list->deleteAllItems();
        for (int i = 0; i < c.old; ++i) addOnTop("old" + std::to_string(i), "o", "");
        for (int i = 0; i < c.added; ++i) {
            // With 8 old rows, 5 added and limit 10 the count goes 9, 10, 11, and then each step
            // drops one and adds one, ending at 11. With 20 old rows it stays at 20, since a step
            // removes one row at most.
            if (list->getItemCount() > c.limit) list->deleteItem(list->getItemCount() - 1);
            addOnTop("new" + std::to_string(i), "n", std::to_string(i));
        }
        expected = column(0);
        const std::vector<std::string> expectedData = column(2);
        // The count reached one row at a time becomes the number of rows the single step may
        // leave. For 3 old, 5 added and limit 0 it is 3, leaving new4, new3 and new2.
        const int keep = list->getItemCount();

        list->deleteAllItems();
        for (int i = 0; i < c.old; ++i) addOnTop("old" + std::to_string(i), "o", "");
        std::vector<kit::ListCtrl::Row> rows;
        // The vector is in order of arrival: its last row ends on top, as if each had been
        // inserted at 0 in turn. The 1 after the texts is the image checked below.
        for (int i = 0; i < c.added; ++i) rows.push_back({{"new" + std::to_string(i), "n", std::to_string(i)}, 1, 0});
        list->insertOnTop(std::move(rows), keep);
        QApplication::processEvents();
        EXPECT_EQ(column(0), expected) << c.old << " + " << c.added << ", limit " << c.limit;
        EXPECT_EQ(column(2), expectedData) << c.old << " + " << c.added << ", limit " << c.limit;
        // Only an added row carries image 1, so the check needs at least one added row still in
        // the list.
        if (c.added > 0 && keep > 0) EXPECT_EQ(list->getItemImage(0), 1);
    }
}

// Late rows form their texts from their keys when a read first needs them:
// a cell shown, a sort, a dump; rows pushed out unread never form them.
int g_formed = 0;
// Counts its calls, so a test can tell how many rows were formed. Key 3 gives "late3", "l", "0";
// the last column is the remainder by 3, which makes its order differ from the order of the keys.
void formNumbered(const kit::ListCtrl::RowKey& key, std::vector<std::string>& texts) {
    ++g_formed;
    texts = {"late" + std::to_string(key.words[0]), "l", std::to_string(key.words[0] % 3)};
}

TEST_F(ListTest, LateRowsFormTheirTextsWhenFirstRead) {
    // The counter is global and would otherwise carry over from an earlier run in the same
    // process.
    g_formed = 0;
    addOnTop("old", "o", "9");
    std::vector<kit::ListCtrl::LateRow> rows(4);
    for (std::uint64_t i = 0; i < rows.size(); ++i) {
        rows[i].form = formNumbered;
        rows[i].key.words[0] = i;
        rows[i].image = 1;
    }
    // Four late rows on top of one old row, with room for three: late3, late2 and late1 stay,
    // while late0 and the old row fall off the end.
    list->insertLateOnTop(std::move(rows), 3);
    EXPECT_EQ(list->getItemCount(), 3);
    EXPECT_EQ(list->getItemText(0, 0), "late3");
    EXPECT_EQ(list->getItemImage(0), 1);
    // Reading the count and the image forms nothing; the one call comes from reading the text of
    // row 0.
    EXPECT_EQ(g_formed, 1) << "one row read";
    // The third column holds 0 for late3, 1 for late1 and 2 for late2, so ascending order puts
    // late1 before late2. The sort has to read this column in the two rows not yet formed, which
    // brings the count from 1 to 3.
    list->sortItemsByColumnText(2, true);
    EXPECT_EQ(column(0), (std::vector<std::string>{"late3", "late1", "late2"}));
    EXPECT_EQ(g_formed, 3) << "the sort formed the others, each once; the old row and late0 went unformed";
    std::string dump;
    list->dumpText(dump, 0);
    EXPECT_NE(dump.find("| late1 | l | 1"), std::string::npos) << dump;
    // The dump reads texts that are already there, so forming happens once per row and not once
    // per read.
    EXPECT_EQ(g_formed, 3);
}

// A log deletes its last row at every entry: a current index there goes with
// the row instead of moving on to the new last row; a selected row moves down
// with its text while rows come on top.
TEST_F(ListTest, CurrentIndexGoesWithItsDeletedRow) {
    auto* view = qobject_cast<QAbstractItemView*>(list->widget());
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 4; ++i) addOnTop("row" + std::to_string(i), "", "");
    // The rows are row3, row2, row1, row0 from the top, so this selects the oldest one, "row0".
    ASSERT_TRUE(list->selectItem(3));
    ASSERT_EQ(view->currentIndex().row(), 3);
    EXPECT_TRUE(list->deleteItem(3));
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_EQ(list->getSelectedItem(), -1);

    ASSERT_TRUE(list->selectItem(0));   // "row3"
    // Room for three rows: "row1" falls off the end and the list becomes top, row3, row2, which
    // moves the selected "row3" from 0 to 1.
    list->insertOnTop({{{"top", "", ""}, -1, 0}}, 3);
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_EQ(list->getItemText(list->getSelectedItem(), 0), "row3");
    EXPECT_TRUE(list->deleteItem(2));   // another row: the current index stays
    EXPECT_EQ(view->currentIndex().row(), 1);
    // The list is top, row3 by now. Two more rows on top with room for three push out "row3", and
    // the selection has to go with it rather than pass to "top".
    list->insertOnTop({{{"a", "", ""}, -1, 0}, {{"b", "", ""}, -1, 0}}, 3);
    EXPECT_EQ(column(0), (std::vector<std::string>{"b", "a", "top"}));
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_EQ(list->getSelectedItem(), -1);
}

// Collects the regions the view paints on screen.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        // Adds up the regions of several paint events, because one change may be painted in
        // pieces. Returning false afterwards lets the view paint as usual.
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// A replaced cell text reaches the screen by the next passes of the event
// loop, also when the view painted the cell in between or its rows moved.
TEST_F(ListTest, ReplacedTextIsRepainted) {
    auto* view = qobject_cast<QAbstractItemView*>(list->widget());
    ASSERT_NE(view, nullptr);
    using Steps = std::function<void()>;
    // before sets up what is already on screen, steps makes the change under test, and row and col
    // say where the changed cell stands afterwards.
    struct Case {
        const char* what;
        Steps before;  // runs before the recording starts
        Steps steps;
        int row, col;  // the cell that must be repainted
    };
    const std::vector<Case> cases = {
        {"replaced", [] {}, [&] { list->setItemText(1, 1, "x"); }, 1, 1},
        {"painted with a text that is then replaced by its old one",
         [&] {
             list->setItemText(1, 1, "x");
             // Paints "x" at once, before the recording starts. The step then restores "b", the
             // text from the start, which still has to be painted because the screen shows "x".
             view->viewport()->repaint();
         },
         [&] { list->setItemText(1, 1, "b"); }, 1, 1},
        {"a row above deleted",
         [] {},
         [&] {
             // The text goes to row 2, then the deletion of row 0 moves that row up, so the cell
             // to look for is in row 1.
             list->setItemText(2, 1, "x");
             list->deleteItem(0);
         },
         1, 1},
        {"re-sorted",
         [] {},
         [&] {
             // Row 2 is the one named "c"; descending order brings it to the top, so its cell is
             // looked for in row 0.
             list->setItemText(2, 1, "x");
             list->sortItemsByColumnText(0, false);
         },
         0, 1},
    };
    PaintRecorder recorder;
    // The filter sits on the viewport because a Qt item view receives the paint events for its
    // cells there.
    view->viewport()->installEventFilter(&recorder);
    const auto settle = [] {
        // Several passes, since handling one event can post another, such as a layout that then
        // asks for a repaint.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->deleteAllItems();
        addOnTop("c", "c", "");
        addOnTop("b", "b", "");
        addOnTop("a", "a", "");
        // Lets the painting caused by filling the list finish first; otherwise it would be
        // recorded and could hide a missing repaint.
        settle();
        c.before();
        recorder.painted = QRegion();
        c.steps();
        settle();
        // Asked for after the steps, so the rectangle is the cell's final place, in the viewport
        // coordinates that the paint regions use too.
        const QRect cell = view->visualRect(view->model()->index(c.row, c.col));
        // What is left of the cell after taking away the painted area must be empty: a cell
        // painted only in part fails.
        EXPECT_TRUE(QRegion(cell).subtracted(recorder.painted).isEmpty()) << list->getItemText(c.row, c.col);
    }
}

TEST_F(ListTest, SortsByColumnTextCaseInsensitivelyAndStably) {
    addOnTop("beta", "x", "2");
    addOnTop("Alpha", "y", "10");
    addOnTop("alpha", "z", "1");
    addOnTop("_under", "w", "3");
    list->setColumnWidth(1, 123);
    list->selectItem(3);  // "beta"
    list->sortItemsByColumnText(0, true);
    EXPECT_EQ(list->getColumnWidth(1), 123) << "sorting keeps the columns";
    // '_' (0x5F) sorts before lower-case letters, after upper case: folded
    // comparison puts it before 'a' (0x61). Equal names keep their order.
    EXPECT_EQ(column(0), (std::vector<std::string>{"_under", "alpha", "Alpha", "beta"}));
    list->sortItemsByColumnText(0, false);
    // The two equal names stand as they did before, "alpha" above "Alpha", so descending order is
    // not just the ascending list turned round.
    EXPECT_EQ(column(0), (std::vector<std::string>{"beta", "alpha", "Alpha", "_under"}));
    EXPECT_EQ(list->getSelectedItem(), 0) << "the selection moves with its row";
    // Numbers sort as text: 10 before 2.
    list->sortItemsByColumnText(2, true);
    EXPECT_EQ(column(2), (std::vector<std::string>{"1", "10", "2", "3"}));
    // New rows still go on top.
    addOnTop("zeta", "q", "0");
    // The sort is a single act and not a lasting state: "zeta" stays at index 0 although its ID
    // "0" is not what put it there.
    EXPECT_EQ(list->getItemText(0, 0), "zeta");
}

TEST_F(ListTest, SubItemHitTestFindsRowAndColumn) {
    for (int i = 0; i < 3; ++i) addOnTop("n" + std::to_string(i), "t" + std::to_string(i), std::to_string(i));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const kit::Rect r = list->getItemRect(row, col);
            kit::LvHitTestInfo info;
            // Aims at the middle of the cell, away from borders shared with its neighbours.
            info.pt = {r.left + r.width() / 2, r.top + r.height() / 2};
            EXPECT_EQ(list->subItemHitTest(info), row);
            EXPECT_EQ(info.item, row);
            EXPECT_EQ(info.subItem, col);
        }
    // Below the rows and on the header: no row.
    const kit::Rect last = list->getItemRect(2);
    EXPECT_EQ(list->hitTest({last.left + 5, last.bottom + 20}), -1);
    const kit::Rect head = list->getHeaderItemRect(0);
    EXPECT_EQ(list->hitTest({head.left + 5, head.top + 2}), -1);
}

TEST_F(ListTest, ClicksNotifyTheParentWithTheRow) {
    addOnTop("a", "", "");
    addOnTop("b", "", "");
    kit::test::doubleClickRow(*list, 1);
    // Used up before the next click, which adds notes and may move the log's storage. Row 1 is
    // "a", the first one added.
    const auto* dbl = host.last(kit::NmDblClk);
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(dbl->item, 1);
    EXPECT_EQ(list->getSelectedItem(), 1);
    const kit::Rect r = list->getItemRect(0);
    kit::test::rightClick(*list, {r.left + 5, r.top + 3});
    const auto* rc = host.last(kit::NmRClick);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->item, 0);
    kit::test::rightClick(*list, {r.left + 5, r.bottom + 60});
    EXPECT_EQ(host.last(kit::NmRClick)->item, -1) << "right click below the rows";
}

TEST_F(ListTest, HeaderClicksReportColumnAndButton) {
    addOnTop("a", "", "");
    kit::test::clickHeader(*list, 1, kit::LeftButton);
    ASSERT_EQ(host.count(kit::HdnItemClick), 1);
    // For a header notification item holds the column, not a row.
    EXPECT_EQ(host.last(kit::HdnItemClick)->item, 1);
    EXPECT_EQ(host.last(kit::HdnItemClick)->button, kit::LeftButton);
    // Right button: the header's own menu comes first; nothing chosen keeps
    // the header's direction (none yet, which counts as ascending).
    {
        // The hook answers in place of a user, with 0 for nothing chosen. Its scope ends before
        // the checks, so the next block can set a hook of its own.
        kit::test::ScopedPopupMenuHook hook([](const kit::Menu&, kit::Point) { return 0; });
        kit::test::clickHeader(*list, 2, kit::RightButton);
    }
    ASSERT_EQ(host.count(kit::HdnItemClick), 2);
    EXPECT_EQ(host.last(kit::HdnItemClick)->item, 2);
    EXPECT_EQ(host.last(kit::HdnItemClick)->button, kit::RightButton);
    EXPECT_TRUE(list->getHeaderCtrl().getAscending());
    EXPECT_EQ(list->getSortOrder(), kit::SortOrder::None);
    // Choosing "Sort Descending" there sets the header's arrow before the click reaches the owner.
    std::string items;
    {
        kit::test::ScopedPopupMenuHook hook([&](const kit::Menu& m, kit::Point) {
            items = m.dump();
            // Returns the id of the entry at position 1, as if the user had picked it; the header
            // then sorts on the clicked column, 0, in descending order.
            return int(m.getMenuItemID(1));
        });
        kit::test::clickHeader(*list, 0, kit::RightButton);
    }
    EXPECT_NE(items.find("Sort Descending"), std::string::npos);
    EXPECT_FALSE(list->getHeaderCtrl().getAscending());
    EXPECT_EQ(list->getHeaderCtrl().getSortedCol(), 0);
    // The choice in the menu does not use up the click: the owner still gets its notification, the
    // third in this test.
    EXPECT_EQ(host.count(kit::HdnItemClick), 3);
}

TEST_F(ListTest, AutoSizeTakesTheWiderOfContentsAndHeader) {
    addOnTop("x", "a much longer type text than the header", "1");
    // Both widths start out wrong in opposite directions, so column 0 has to shrink to its header
    // and column 1 has to grow to its contents.
    list->setColumnWidth(0, 300);
    list->setColumnWidth(1, 10);
    list->autoSizeColumns();
    const int nameWidth = list->getColumnWidth(0);
    const int typeWidth = list->getColumnWidth(1);
    EXPECT_LT(nameWidth, 100) << "header 'Name' is wider than 'x' but far below 300";
    EXPECT_GT(nameWidth, 20);
    EXPECT_GT(typeWidth, 150);
}

TEST_F(ListTest, DumpShowsColumnsAndCells) {
    addOnTop("PCF8574", "I/O", "0");
    const std::string d = [&] {
        std::string s;
        list->dumpText(s, 0);
        return s;
    }();
    EXPECT_NE(d.find("columns: | Name | Type | ID"), std::string::npos) << d;
    EXPECT_NE(d.find("0: | PCF8574 | I/O | 0"), std::string::npos) << d;
}

}  // namespace
