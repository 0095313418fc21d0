// Report list view with a flat header: columns, rows of cell texts with an
// image in column 0, insertion at any index (cheap at both ends: rows live in
// a deque behind a Qt model), sorting by a column's text, hit tests, a sort
// arrow and automatic column sizing.
//
// Notifications to the parent (OnNotify with this control's id):
//   NmClick / NmDblClk / NmRClick  (data.item = row or -1, data.subItem, data.pt)
//   HdnItemClick                   (data.item = column, data.button: LeftButton,
//                                   RightButton, MiddleButton)
//   NmSetFocus / NmKillFocus, LvnItemChanged (selection changed)
// A right click on the header first opens the header's own menu ("Sort
// Ascending", "Sort Descending"); a choice there sets the header's sort arrow
// on that column, then HdnItemClick with RightButton follows.
//
// Client coordinates of hit tests and mouse handlers: the control's area,
// header included (rows start below the header).
#pragma once

#include "kit/Window.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class QHeaderView;
class QObject;

namespace kit {

class ListCtrl;

// Hit test flags.
namespace lvht {
constexpr unsigned Nowhere = 0x1;
constexpr unsigned OnItemIcon = 0x2;
constexpr unsigned OnItemLabel = 0x4;
constexpr unsigned OnItem = 0x6;
constexpr unsigned Above = 0x8;
constexpr unsigned Below = 0x10;
}  // namespace lvht

struct LvHitTestInfo {
    Point pt;
    unsigned flags = 0;
    int item = -1;
    int subItem = -1;
};

enum class SortOrder { None, Ascending, Descending };

// The flat header of a list view, as a handle: attach it to a list, then set
// and read the sort arrow through it.
class HeaderCtrl {
public:
    bool attach(ListCtrl& list);
    bool isAttached() const { return list_ != nullptr; }
    // Shows the sort arrow on column col (col -1: none).
    void setSortImage(int col, bool ascending);
    int getSortedCol() const;
    // True unless the header shows a descending arrow.
    bool getAscending() const;
    SortOrder getSortOrder() const;
    int getItemCount() const;

private:
    ListCtrl* list_ = nullptr;
};

class ListCtrl : public Window {
public:
    ListCtrl();
    ~ListCtrl() override;

    // --- columns ---
    int insertColumn(int col, const std::string& heading, int format = lvcfmt::Left,
                     int width = -1);
    bool deleteColumn(int col);
    int getColumnCount() const { return int(columns_.size()); }
    bool setColumnWidth(int col, int width);
    int getColumnWidth(int col) const;
    std::string getColumnHeading(int col) const;
    // Sizes a column (or every column for -1) to the wider of its contents
    // and its header text.
    void autoSizeColumns(int col = -1);

    // --- rows ---
    // Inserts a row at index (clamped to 0..count); returns its index.
    int insertItem(int index, const std::string& text, int image = -1);
    bool deleteItem(int index);
    struct Row;
    struct LateRow;
    // A log's refresh in one step: each of rows lands on top of the one
    // before it (the last ends on top), then only the top `keep` rows stay,
    // as inserting them one by one and deleting the last row would leave
    // them. The view hears of one removal at the bottom and one insertion on
    // top instead of one of each per row.
    void insertOnTop(std::vector<Row> rows, int keep);
    // The same with rows whose texts may be formed when first read.
    void insertLateOnTop(std::vector<LateRow> rows, int keep);
    bool deleteAllItems();
    int getItemCount() const { return int(rows_.size()); }
    bool setItemText(int item, int subItem, const std::string& text);
    std::string getItemText(int item, int subItem) const;
    bool setItemImage(int item, int image);
    int getItemImage(int item) const;
    bool setItemData(int item, std::uintptr_t data);
    std::uintptr_t getItemData(int item) const;

    // --- selection and view ---
    int getSelectedItem() const;  // -1 for none
    bool selectItem(int item);    // -1 clears
    bool ensureVisible(int item);
    int getTopIndex() const;
    // Row rectangle (subItem -1: whole row) in client coordinates.
    Rect getItemRect(int item, int subItem = -1) const;

    // --- hit tests (client coordinates) ---
    int hitTest(Point pt, unsigned* flags = nullptr) const;
    int subItemHitTest(LvHitTestInfo& info) const;

    // --- looks ---
    void setImageList(const ImageList* images);
    const ImageList* getImageList() const { return images_; }
    void setExtendedStyle(unsigned exStyle);
    unsigned getExtendedStyle() const { return lvExStyle_; }

    // --- sorting (the kit's list sorter) ---
    // Sorts the rows by the texts of a column, case-insensitively like the C
    // library (ASCII letters folded, bytes compared), stable.
    void sortItemsByColumnText(int col, bool ascending);
    // The header's sort arrow.
    void setSortImage(int col, bool ascending);
    int getSortedColumn() const { return sortCol_; }
    SortOrder getSortOrder() const { return sortOrder_; }
    HeaderCtrl& getHeaderCtrl() { return header_; }
    // Header section rectangle of a column, in client coordinates.
    Rect getHeaderItemRect(int col) const;

    void OnLButtonDown(unsigned flags, Point pt) override;
    void OnLButtonDblClk(unsigned flags, Point pt) override;
    void OnRButtonDown(unsigned flags, Point pt) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    std::string kindName() const override { return "list view"; }
    void dumpText(std::string& out, int indent) const override;

    // Row storage.
    struct Row {
        std::vector<std::string> texts;
        int image = -1;
        std::uintptr_t data = 0;
    };
    // A row whose texts are formed when first read (painted, measured,
    // sorted, dumped) rather than when it is inserted: `form` makes them from
    // `key`, a value the owner fills. A log puts thousands of rows into a
    // view of which a few are ever seen.
    struct RowKey {
        std::uint64_t words[4] = {};
    };
    using RowForm = void (*)(const RowKey& key, std::vector<std::string>& texts);
    struct LateRow : Row {
        RowForm form = nullptr;   // set while the texts are not formed yet
        RowKey key;
    };
    // A cell's text without a copy (empty past the row's texts).
    const std::string& itemTextRef(int item, int subItem) const;
    // Counts the changes of the rows and their texts (insertions, deletions,
    // sorting, column insertions and deletions, text writes): a cache of
    // cell texts is current while the count stays.
    std::uint64_t changeCount() const { return changeCount_; }

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void afterCreate() override;
    void releaseWidget() override;

private:
    friend class ListCtrlModel;
    friend class HeaderCtrl;
    friend class ListHeaderHook;
    struct Column {
        std::string heading;
        int format = lvcfmt::Left;
        int width = 100;
    };
    void headerClicked(int col, int button);
    NotifyData rowNotify(Point pt) const;
    QHeaderView* headerView() const;
    void dropCurrentIndexAt(int index);
    // The row with its texts formed.
    LateRow& formed(std::size_t index) const;

    std::vector<Column> columns_;
    mutable std::deque<LateRow> rows_;   // texts formed on first read
    const ImageList* images_ = nullptr;
    unsigned lvExStyle_ = 0;
    int sortCol_ = -1;
    SortOrder sortOrder_ = SortOrder::None;
    HeaderCtrl header_;
    void* model_ = nullptr;
    QObject* headerHook_ = nullptr;
    std::uint64_t changeCount_ = 0;
};

}  // namespace kit
