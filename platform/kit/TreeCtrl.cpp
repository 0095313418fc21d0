/*
 * Implements a tree control on a QTreeView and a QStandardItemModel, with the address of a
 * QStandardItem serving as the TreeItem handle. The addresses of existing items are kept in a set,
 * and a handle passed in is looked up there before it is dereferenced. Items live only from
 * createWidget to releaseWidget; without a model, insertItem fails. Edits go to the model, which
 * updates the view, while selection changes, clicks and focus changes go to the parent as
 * notifications. Points and rectangles are in the view's coordinates and are converted to and from
 * its viewport.
 */
#include "kit/TreeCtrl.h"

#include "kit/ClassicStyle.h"

#include "kit/Private.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdint>
#include <unordered_set>

namespace kit {

// Marker values for insertItem's after argument, compared but not dereferenced. They are never in
// the live set, so as a parent or item they are refused.
TreeItem const TviLast = reinterpret_cast<TreeItem>(std::uintptr_t(0xFFFF0002u));
TreeItem const TviFirst = reinterpret_cast<TreeItem>(std::uintptr_t(0xFFFF0001u));

namespace {

// live must hold exactly the items in model, at every level but without the invisible root; code
// that adds or removes items has to change both. model is null while there is no widget.
struct TreeModel {
    QStandardItemModel* model = nullptr;
    std::unordered_set<QStandardItem*> live;
};

QStandardItem* itemOf(TreeItem t) { return reinterpret_cast<QStandardItem*>(t); }
TreeItem handleOf(QStandardItem* i) { return reinterpret_cast<TreeItem>(i); }

// Takes the item and all below it out of the live set without deleting them. It must run before
// the row is removed, since it walks the children.
void forget(TreeModel& tm, QStandardItem* it) {
    for (int r = 0; r < it->rowCount(); ++r)
        if (QStandardItem* c = it->child(r)) forget(tm, c);
    tm.live.erase(it);
}

}  // namespace

static TreeModel* tmOf(void* m) { return static_cast<TreeModel*>(m); }
static QTreeView* viewOf(const TreeCtrl& t) { return qobject_cast<QTreeView*>(t.widget()); }

TreeCtrl::TreeCtrl() : model_(new TreeModel) {}
TreeCtrl::~TreeCtrl() {
    // The window goes first, while model_ still exists. If releaseWidget has already deleted the
    // model, the pointer is null and the delete below does nothing.
    destroyWindow();
    auto* tm = tmOf(model_);
    delete tm->model;
    delete tm;
}

// The view may outlive this object briefly (deferred deletion); the items go
// with the window.
void TreeCtrl::releaseWidget() {
    if (QTreeView* v = viewOf(*this)) {
        // The view doesn't own the model, so it is detached before the model is deleted. The null
        // pointer left behind makes later calls fail instead of using freed items.
        v->setModel(nullptr);
        v->hide();
    }
    auto* tm = tmOf(model_);
    tm->live.clear();
    delete tm->model;
    tm->model = nullptr;
}

QWidget* TreeCtrl::createWidget(QWidget* parentWidget) {
    auto* v = new QTreeView(parentWidget);
    auto* tm = tmOf(model_);
    // Creating the widget again starts with an empty tree; handles from before are no longer
    // valid.
    tm->live.clear();
    delete tm->model;
    tm->model = new QStandardItemModel();  // ours, not the view's
    v->setModel(tm->model);
    v->setHeaderHidden(true);
    // Texts are shown whole; a tree wider than the view scrolls sideways.
    v->setTextElideMode(Qt::ElideNone);
    // A stretched last section would be fitted to the view. Sized to its contents, the single
    // column can grow past the view's width and be scrolled.
    v->header()->setStretchLastSection(false);
    v->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    v->setStyle(detail::classicStyle());
    detail::setTreeLines(v, (getStyle() & tvs::HasLines) != 0);
    v->setRootIsDecorated((getStyle() & tvs::LinesAtRoot) != 0);
    v->setItemsExpandable(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt then takes one row's height for all rows, which holds only while items don't differ in
    // height.
    v->setUniformRowHeights(true);
    v->setFrameShape((getStyle() & ws::Border) ? QFrame::StyledPanel : QFrame::NoFrame);
    return v;
}

void TreeCtrl::afterCreate() {
    QTreeView* v = viewOf(*this);
    if (!v) return;
    // A scroll area gets its mouse input on the viewport, not on the view itself.
    addInputSurface(v->viewport());
    // Must follow setModel, which creates the selection model. With v as context the connection
    // ends with the view. Qt updates the selection before it emits currentChanged from
    // setCurrentIndex, so getSelectedItem() gives the new item there.
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, v, [this] {
        NotifyData d;
        d.treeItem = getSelectedItem();
        notifyParent(TvnSelChanged, d);
    });
}

// Looks up the address only, so a handle to a deleted item is refused without being read.
static bool validItem(void* m, TreeItem t) {
    auto* tm = tmOf(m);
    return t && tm->model && tm->live.count(itemOf(t));
}

TreeItem TreeCtrl::insertItem(const std::string& text, TreeItem parent, TreeItem after) {
    auto* tm = tmOf(model_);
    if (!tm->model) return nullptr;
    // A null parent means top level, but an unknown parent fails rather than falling back to it.
    QStandardItem* p = parent ? (validItem(model_, parent) ? itemOf(parent) : nullptr) : tm->model->invisibleRootItem();
    if (!p) return nullptr;
    auto* it = new QStandardItem(detail::qs(text));
    it->setEditable(false);
    int row = p->rowCount();
    // The default is to append. After a sibling at row 2 the new item gets row 3; an unknown item,
    // or one under another parent, is ignored and the new item goes last. Top-level items report a
    // null parent(), not the invisible root, hence the mapping in the comparison.
    if (after == TviFirst) {
        row = 0;
    } else if (after && after != TviLast && validItem(model_, after) && itemOf(after)->parent() ==
                                                                          (p == tm->model->invisibleRootItem() ? nullptr : p)) {
        row = itemOf(after)->row() + 1;
    }
    p->insertRow(row, it);
    tm->live.insert(it);
    return handleOf(it);
}

bool TreeCtrl::deleteItem(TreeItem item) {
    auto* tm = tmOf(model_);
    if (!validItem(model_, item)) return false;
    QStandardItem* it = itemOf(item);
    // removeRow deletes the item and its children, so their handles are dropped first.
    forget(*tm, it);
    QStandardItem* p = it->parent() ? it->parent() : tm->model->invisibleRootItem();
    p->removeRow(it->row());
    return true;
}

// The model object stays attached to the view, so items can be inserted again at once.
bool TreeCtrl::deleteAllItems() {
    auto* tm = tmOf(model_);
    if (!tm->model) return false;
    tm->live.clear();
    tm->model->clear();
    return true;
}

// Counts items at every level, shown or hidden under closed parents.
int TreeCtrl::getCount() const { return int(tmOf(model_)->live.size()); }

std::string TreeCtrl::getItemText(TreeItem item) const {
    if (!validItem(model_, item)) return {};
    return detail::ss(itemOf(item)->text());
}

bool TreeCtrl::setItemText(TreeItem item, const std::string& text) {
    if (!validItem(model_, item)) return false;
    itemOf(item)->setText(detail::qs(text));
    return true;
}

bool TreeCtrl::itemHasChildren(TreeItem item) const {
    return validItem(model_, item) && itemOf(item)->rowCount() > 0;
}

TreeItem TreeCtrl::getRootItem() const {
    auto* tm = tmOf(model_);
    if (!tm->model || tm->model->rowCount() == 0) return nullptr;
    return handleOf(tm->model->item(0));
}

// A null item gives the first top-level item, so a walk can start from null.
TreeItem TreeCtrl::getChildItem(TreeItem item) const {
    if (!item) return getRootItem();
    if (!validItem(model_, item) || itemOf(item)->rowCount() == 0) return nullptr;
    return handleOf(itemOf(item)->child(0));
}

TreeItem TreeCtrl::getNextSiblingItem(TreeItem item) const {
    if (!validItem(model_, item)) return nullptr;
    QStandardItem* it = itemOf(item);
    QStandardItem* p = it->parent() ? it->parent() : tmOf(model_)->model->invisibleRootItem();
    return it->row() + 1 < p->rowCount() ? handleOf(p->child(it->row() + 1)) : nullptr;
}

// Null for a top-level item too, since Qt doesn't report the invisible root as a parent.
TreeItem TreeCtrl::getParentItem(TreeItem item) const {
    if (!validItem(model_, item)) return nullptr;
    return handleOf(itemOf(item)->parent());
}

TreeItem TreeCtrl::getSelectedItem() const {
    QTreeView* v = viewOf(*this);
    auto* tm = tmOf(model_);
    if (!v || !tm->model) return nullptr;
    const auto rows = v->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return nullptr;
    return handleOf(tm->model->itemFromIndex(rows.front()));
}

bool TreeCtrl::selectItem(TreeItem item) {
    QTreeView* v = viewOf(*this);
    if (!v) return false;
    // Null clears the selection and succeeds, while an unknown item fails.
    if (!item) {
        v->selectionModel()->clearSelection();
        return true;
    }
    if (!validItem(model_, item)) return false;
    const QModelIndex mi = itemOf(item)->index();
    // This raises currentChanged when the current item changes, so the parent is notified as for a
    // click. scrollTo also opens closed parents of the item.
    v->selectionModel()->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect);
    v->scrollTo(mi);
    return true;
}

// A code other than Expand or Toggle closes the item. True means the item was found, not that its
// state changed.
bool TreeCtrl::expand(TreeItem item, unsigned code) {
    QTreeView* v = viewOf(*this);
    if (!v || !validItem(model_, item)) return false;
    const QModelIndex mi = itemOf(item)->index();
    const bool open = code == tve::Expand || (code == tve::Toggle && !v->isExpanded(mi));
    v->setExpanded(mi, open);
    return true;
}

bool TreeCtrl::isExpanded(TreeItem item) const {
    QTreeView* v = viewOf(*this);
    return v && validItem(model_, item) && v->isExpanded(itemOf(item)->index());
}

TreeItem TreeCtrl::hitTest(Point pt, unsigned* flags) const {
    // Set first, so that the early returns leave a defined value.
    if (flags) *flags = tvht::Nowhere;
    QTreeView* v = viewOf(*this);
    auto* tm = tmOf(model_);
    if (!v || !tm->model) return nullptr;
    const QPoint vp = v->viewport()->mapFrom(v, toQPoint(pt));
    if (!v->viewport()->rect().contains(vp)) return nullptr;
    QModelIndex mi = v->indexAt(vp);
    if (!mi.isValid()) {
        // indexAt may miss the indentation: look along the row.
        mi = v->indexAt(QPoint(v->viewport()->width() - 1, vp.y()));
        if (!mi.isValid()) {
            if (flags) *flags = tvht::Below;
            return nullptr;
        }
    }
    QStandardItem* it = tm->model->itemFromIndex(mi);
    if (flags) {
        // r starts at the item's cell, right of the indentation. With r.left() 40, indentation 20
        // and text width 50 + 6 = 56: x 10 is indent, x 25 the button if there are children, x 60
        // the label (below 96), x 100 right of it. getItemRect uses the same text width, so change
        // both together.
        const QRect r = v->visualRect(mi);
        const int textWidth = QFontMetrics(v->font()).horizontalAdvance(it->text()) + 6;
        if (vp.x() < r.left() - v->indentation()) *flags = tvht::OnItemIndent;
        else if (vp.x() < r.left()) *flags = it->rowCount() ? tvht::OnItemButton : tvht::OnItemIndent;
        else if (vp.x() < r.left() + textWidth) *flags = tvht::OnItemLabel;
        else *flags = tvht::OnItemRight;
    }
    return handleOf(it);
}

Rect TreeCtrl::getItemRect(TreeItem item, bool textOnly) const {
    QTreeView* v = viewOf(*this);
    if (!v || !validItem(model_, item)) return {};
    QRect r = v->visualRect(itemOf(item)->index());
    // Qt gives an empty rectangle for an item under a closed parent.
    if (r.isEmpty()) return {};
    // Text only keeps the left edge and narrows the width, never beyond the cell. Otherwise the
    // left edge moves to 0 and the right edge stays, so the indentation is included.
    if (textOnly) r.setWidth(std::min(r.width(), QFontMetrics(v->font()).horizontalAdvance(itemOf(item)->text()) + 6));
    else r.setLeft(0);
    r.moveTopLeft(v->viewport()->mapTo(v, r.topLeft()));
    return fromQRect(r);
}

void TreeCtrl::OnLButtonDown(unsigned flags, Point pt) {
    Window::OnLButtonDown(flags, pt);
    // Handling the press may have destroyed the window, and then nothing is left to test or
    // notify. treeItem is null when the click met no row.
    if (!isCreated()) return;
    NotifyData d;
    d.pt = pt;
    d.treeItem = hitTest(pt);
    notifyParent(NmClick, d);
}

void TreeCtrl::OnLButtonDblClk(unsigned flags, Point pt) {
    Window::OnLButtonDblClk(flags, pt);
    if (!isCreated()) return;
    NotifyData d;
    d.pt = pt;
    d.treeItem = hitTest(pt);
    notifyParent(NmDblClk, d);
}

void TreeCtrl::OnRButtonDown(unsigned flags, Point pt) {
    Window::OnRButtonDown(flags, pt);
    if (!isCreated()) return;
    NotifyData d;
    d.pt = pt;
    d.treeItem = hitTest(pt);
    notifyParent(NmRClick, d);
}

void TreeCtrl::OnSetFocus() { notifyParent(NmSetFocus, NotifyData{}); }
void TreeCtrl::OnKillFocus() { notifyParent(NmKillFocus, NotifyData{}); }

namespace {
// Goes depth first, two spaces deeper per level. It reads the model and not the view, so items
// under closed parents are listed too.
void dumpItems(const QStandardItem* p, std::string& out, int indent) {
    for (int r = 0; r < p->rowCount(); ++r) {
        const QStandardItem* c = p->child(r);
        if (!c) continue;
        out.append(std::size_t(indent), ' ');
        out += detail::ss(c->text());
        out += '\n';
        dumpItems(c, out, indent + 2);
    }
}
}  // namespace

// With indent 0 the header line starts at column 0, top-level items at 2 and their children at 4.
// Without a model only the header line is written, with items=0.
void TreeCtrl::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    out += " items=" + std::to_string(getCount()) + '\n';
    auto* tm = tmOf(model_);
    if (tm->model) dumpItems(tm->model->invisibleRootItem(), out, indent + 2);
}

}  // namespace kit
