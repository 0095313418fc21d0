// List box: strings with item data, optionally sorted (lbs::Sort,
// case-insensitive), optionally owner-drawn with a fixed item height
// (lbs::OwnerDrawFixed: the control's virtual DrawItem paints each item).
// With lbs::Notify a double click sends LbnDblClk and a selection change by
// the user LbnSelChange.
#pragma once

#include "kit/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

constexpr int LbErr = -1;

// Owner-draw actions (oda) and item states (ods).
namespace oda {
constexpr unsigned DrawEntire = 0x1;
constexpr unsigned Select = 0x2;
constexpr unsigned Focus = 0x4;
}  // namespace oda
namespace ods {
constexpr unsigned Selected = 0x1;
constexpr unsigned Grayed = 0x2;
constexpr unsigned Disabled = 0x4;
constexpr unsigned Focus = 0x10;
}  // namespace ods

struct DrawItemStruct {
    int itemID = -1;          // -1 for an empty list (focus only)
    unsigned itemAction = oda::DrawEntire;
    unsigned itemState = 0;
    Window* control = nullptr;
    Dc* dc = nullptr;
    Rect rcItem;              // in the control's client coordinates
    std::uintptr_t itemData = 0;
};

class ListBox : public Window {
public:
    ListBox() = default;
    ~ListBox() override;
    // Adds a string: at its sorted place with lbs::Sort, else at the end.
    // Returns its index.
    int addString(const std::string& text);
    int insertString(int index, const std::string& text);  // -1: at the end
    int deleteString(int index);  // remaining count, or LbErr
    void resetContent();
    int getCount() const;
    std::string getText(int index) const;  // empty when out of range
    int getTextLen(int index) const;       // LbErr when out of range
    int setItemData(int index, std::uintptr_t data);  // LbErr when out of range
    std::uintptr_t getItemData(int index) const;      // (uintptr_t)-1 when out of range
    int getCurSel() const;                 // LbErr for none
    int setCurSel(int index);              // -1 clears; LbErr when out of range
    int getTopIndex() const;
    int setTopIndex(int index);
    // First item, after `startAfter` (-1: from the first item) and wrapping
    // round, whose text begins with prefix, case-insensitively; LbErr if none.
    int findString(int startAfter, const std::string& prefix) const;
    int findStringExact(int startAfter, const std::string& text) const;
    int setItemHeight(int index, int height);
    int getItemHeight(int index) const;
    Rect getItemRect(int index) const;
    // Index of the item at a client point, or LbErr.
    int itemFromPoint(Point pt) const;

    // Paints one item (owner-drawn lists). The default draws the text.
    virtual void DrawItem(DrawItemStruct& dis);
    // Asks for the fixed item height (default: keeps the given one).
    virtual void MeasureItem(int& height);

    void OnLButtonDblClk(unsigned flags, Point pt) override;
    std::string kindName() const override { return "list box"; }
    void dumpText(std::string& out, int indent) const override;
    void OnSetFocus() override;
    void OnKillFocus() override;

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void afterCreate() override;
    void releaseWidget() override;

private:
    friend class ListBoxModel;
    friend class ListBoxDelegate;
    struct Item {
        std::string text;
        std::uintptr_t data = 0;
    };
    std::vector<Item> items_;
    int itemHeight_ = 16;
    void* model_ = nullptr;
    bool userSelecting_ = false;
};

}  // namespace kit
