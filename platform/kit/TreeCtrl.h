// Tree view with buttons and lines (tvs::HasButtons, tvs::HasLines,
// tvs::LinesAtRoot). Items are opaque handles.
//
// Notifications to the parent (OnNotify with this control's id): NmClick
// (from the default processing of a left button press: the tree selects the
// item, toggles it on its button, then notifies), NmDblClk, NmRClick,
// NmSetFocus, NmKillFocus, TvnSelChanged (data.treeItem).
#pragma once

#include "kit/Window.h"

#include <string>

namespace kit {

struct TreeNode;
using TreeItem = TreeNode*;
inline TreeItem const TviRoot = nullptr;
extern TreeItem const TviLast;
extern TreeItem const TviFirst;

// Hit test flags.
namespace tvht {
constexpr unsigned Nowhere = 0x1;
constexpr unsigned OnItemIcon = 0x2;
constexpr unsigned OnItemLabel = 0x4;
constexpr unsigned OnItem = 0x46;
constexpr unsigned OnItemIndent = 0x8;
constexpr unsigned OnItemButton = 0x10;
constexpr unsigned OnItemRight = 0x20;
constexpr unsigned Below = 0x200;
}  // namespace tvht

// Expand codes.
namespace tve {
constexpr unsigned Collapse = 0x1;
constexpr unsigned Expand = 0x2;
constexpr unsigned Toggle = 0x3;
}  // namespace tve

class TreeCtrl : public Window {
public:
    TreeCtrl();
    ~TreeCtrl() override;

    // Inserts an item under parent (TviRoot for a root item) after `after`
    // (TviLast: at the end, TviFirst: at the front). nullptr on failure.
    TreeItem insertItem(const std::string& text, TreeItem parent = TviRoot,
                        TreeItem after = TviLast);
    bool deleteItem(TreeItem item);
    bool deleteAllItems();
    int getCount() const;
    std::string getItemText(TreeItem item) const;
    bool setItemText(TreeItem item, const std::string& text);
    bool itemHasChildren(TreeItem item) const;
    TreeItem getRootItem() const;
    TreeItem getChildItem(TreeItem item) const;
    TreeItem getNextSiblingItem(TreeItem item) const;
    TreeItem getParentItem(TreeItem item) const;
    TreeItem getSelectedItem() const;
    bool selectItem(TreeItem item);
    bool expand(TreeItem item, unsigned code);
    bool isExpanded(TreeItem item) const;
    // The item whose row holds the point (client coordinates), or nullptr.
    // flags: tvht:: where on the row (button, indent, label, right of it).
    TreeItem hitTest(Point pt, unsigned* flags = nullptr) const;
    // Row rectangle (textOnly: the label only), client coordinates.
    Rect getItemRect(TreeItem item, bool textOnly = false) const;

    void OnLButtonDown(unsigned flags, Point pt) override;
    void OnLButtonDblClk(unsigned flags, Point pt) override;
    void OnRButtonDown(unsigned flags, Point pt) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    std::string kindName() const override { return "tree view"; }
    void dumpText(std::string& out, int indent) const override;

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void afterCreate() override;
    void releaseWidget() override;

private:
    void* model_ = nullptr;
};

}  // namespace kit
