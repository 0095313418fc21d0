/*
 * Shows the strings in items_ through a QListView. The ListBox owns the items; the model reads
 * them in place, and the delegate either paints them in Qt's style or hands each row to DrawItem.
 * Inserting and erasing is bracketed by the model's begin and end calls, which keeps the view's
 * rows in step. Items can exist without a widget, but the selection and scroll position live in
 * the view alone. Notifications go to the parent only under the Notify style.
 */
#include "kit/ListBox.h"

#include "kit/Private.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace kit {

namespace {

using detail::compareNoCase;
using detail::fold;

// An empty prefix matches every text.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (fold(text[i]) != fold(prefix[i])) return false;
    return true;
}

}  // namespace

// Keeps no copy of the items, only a pointer to the ListBox, so it must not be used after its
// owner is gone.
class ListBoxModel : public QAbstractListModel {
public:
    explicit ListBoxModel(ListBox* owner, QObject* parent) : QAbstractListModel(parent), owner_(owner) {}
    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: only the invisible root has rows, and an item reports no children.
        return parent.isValid() ? 0 : int(owner_->items_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(owner_->items_.size())) return {};
        if (role == Qt::DisplayRole) return detail::qs(owner_->items_[std::size_t(index.row())].text);
        if (role == Qt::SizeHintRole) return QSize(10, owner_->itemHeight_);
        return {};
    }
    // Must be called before items_ changes, and endInsert after it; the same goes for the remove
    // and reset pairs. First and last row are inclusive, so passing row twice means one row.
    void beginInsert(int row) { beginInsertRows({}, row, row); }
    void endInsert() { endInsertRows(); }
    void beginRemove(int row) { beginRemoveRows({}, row, row); }
    void endRemove() { endRemoveRows(); }
    void beginResetAll() { beginResetModel(); }
    void endResetAll() { endResetModel(); }
    void changed() { emit layoutChanged(); }

private:
    ListBox* owner_;
};

class ListBoxDelegate : public QStyledItemDelegate {
public:
    ListBoxDelegate(ListBox* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!(owner_->getStyle() & lbs::OwnerDrawFixed)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Saved and restored around DrawItem so that pens, clips or fonts set by an override do
        // not leak into the next row.
        painter->save();
        Dc dc(painter);
        dc.selectFont(option.font);
        DrawItemStruct dis;
        dis.itemID = index.row();
        dis.itemAction = oda::DrawEntire;
        // The states are combined, so a selected row with the focus carries both flags.
        if (option.state & QStyle::State_Selected) dis.itemState |= ods::Selected;
        if (option.state & QStyle::State_HasFocus) dis.itemState |= ods::Focus;
        if (!(option.state & QStyle::State_Enabled)) dis.itemState |= ods::Disabled;
        dis.control = owner_;
        dis.dc = &dc;
        dis.rcItem = fromQRect(option.rect);
        dis.itemData = owner_->getItemData(index.row());
        owner_->DrawItem(dis);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Overrides the style's height with the list's own, which setItemHeight or MeasureItem may
        // have changed.
        s.setHeight(owner_->itemHeight_);
        return s;
    }

private:
    ListBox* owner_;
};

// Null while the list has no widget; callers test for that before touching the view.
static QListView* listView(const ListBox& lb) { return qobject_cast<QListView*>(lb.widget()); }
static ListBoxModel* modelOf(const ListBox& lb, void* m) {
    (void)lb;
    // A null pointer stays null, which lets the item functions skip the model calls when there is
    // no view.
    return static_cast<ListBoxModel*>(m);
}

ListBox::~ListBox() {
    // Done here because a virtual call made from the base class destructor would no longer reach
    // ListBox's overrides.
    destroyWindow();
    delete static_cast<ListBoxModel*>(model_);
}

// The view may outlive this object briefly (deferred deletion).
void ListBox::releaseWidget() {
    if (QListView* v = listView(*this)) {
        // Model and delegate both point back to this object, so the view is cut off from them
        // before it can paint again. The delegate is the view's child and is deleted with it.
        v->setModel(nullptr);
        v->setItemDelegate(nullptr);
        v->hide();
    }
    delete static_cast<ListBoxModel*>(model_);
    // Later changes to items_ must see that there is no model; the destructor's delete then has no
    // effect.
    model_ = nullptr;
}

QWidget* ListBox::createWidget(QWidget* parentWidget) {
    auto* v = new QListView(parentWidget);
    // Creating the widget again replaces any model left from before; the items themselves stay and
    // show up in the new view.
    delete static_cast<ListBoxModel*>(model_);
    auto* m = new ListBoxModel(this, nullptr);  // ours, not the view's
    model_ = m;
    v->setModel(m);
    v->setItemDelegate(new ListBoxDelegate(this, v));
    // Lets the view measure one row for all, which holds because every row has the height
    // itemHeight_.
    v->setUniformItemSizes(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setVerticalScrollBarPolicy((getStyle() & ws::VScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setFrameShape((getStyle() & ws::Border) ? QFrame::StyledPanel : QFrame::NoFrame);
    return v;
}

void ListBox::afterCreate() {
    QListView* v = listView(*this);
    if (!v) return;
    // In a Qt scroll area mouse events arrive at the viewport, not at the view itself.
    addInputSurface(v->viewport());
    int h = itemHeight_;
    // An override may change the height it is given; zero or a negative result is ignored and the
    // old height stays.
    MeasureItem(h);
    if (h > 0) itemHeight_ = h;
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v, [this] {
        // Despite its name, userSelecting_ is true while setCurSel is changing the selection, so
        // this reports changes that do not come from there.
        if (!userSelecting_ && (getStyle() & lbs::Notify)) notifyParent(LbnSelChange);
    });
}

int ListBox::addString(const std::string& text) {
    int index = int(items_.size());
    if (getStyle() & lbs::Sort) {
        // Goes after items that compare equal: adding "b" to "a", "B" gives index 2. The binary
        // search relies on the items being in order already, which insertString with a chosen
        // index does not ensure.
        auto it = std::upper_bound(items_.begin(), items_.end(), text,
                                   [](const std::string& t, const Item& i) { return compareNoCase(t, i.text) < 0; });
        index = int(it - items_.begin());
    }
    return insertString(index, text);
}

int ListBox::insertString(int index, const std::string& text) {
    // Any index out of range, -1 included, appends.
    if (index < 0 || index > int(items_.size())) index = int(items_.size());
    auto* m = modelOf(*this, model_);
    if (m) m->beginInsert(index);
    items_.insert(items_.begin() + index, Item{text, 0});
    if (m) m->endInsert();
    return index;
}

int ListBox::deleteString(int index) {
    if (index < 0 || index >= int(items_.size())) return LbErr;
    auto* m = modelOf(*this, model_);
    if (m) m->beginRemove(index);
    items_.erase(items_.begin() + index);
    if (m) m->endRemove();
    // The result is the number of items left, not an index: deleting one of three gives 2.
    return int(items_.size());
}

void ListBox::resetContent() {
    auto* m = modelOf(*this, model_);
    if (m) m->beginResetAll();
    items_.clear();
    if (m) m->endResetAll();
}

int ListBox::getCount() const { return int(items_.size()); }

std::string ListBox::getText(int index) const {
    if (index < 0 || index >= int(items_.size())) return {};
    return items_[std::size_t(index)].text;
}

int ListBox::getTextLen(int index) const {
    if (index < 0 || index >= int(items_.size())) return LbErr;
    return int(items_[std::size_t(index)].text.size());
}

int ListBox::setItemData(int index, std::uintptr_t data) {
    if (index < 0 || index >= int(items_.size())) return LbErr;
    items_[std::size_t(index)].data = data;
    return 0;
}

std::uintptr_t ListBox::getItemData(int index) const {
    // The error value is also a possible item value, so a caller storing it cannot tell the two
    // apart.
    if (index < 0 || index >= int(items_.size())) return std::uintptr_t(-1);
    return items_[std::size_t(index)].data;
}

int ListBox::getCurSel() const {
    QListView* v = listView(*this);
    if (!v) return LbErr;
    // The view allows a single selection, so the first row is the selected one.
    const auto rows = v->selectionModel()->selectedRows();
    return rows.isEmpty() ? LbErr : rows.front().row();
}

int ListBox::setCurSel(int index) {
    QListView* v = listView(*this);
    if (!v) return LbErr;
    if (index >= int(items_.size())) return LbErr;
    // Holds back LbnSelChange for both branches below; it must be reset before returning, or later
    // selections would go unreported.
    userSelecting_ = true;
    if (index < 0) {
        v->selectionModel()->clearSelection();
    } else {
        const QModelIndex mi = v->model()->index(index, 0);
        // Moves the current item along with the selection, so arrow keys carry on from this row.
        v->selectionModel()->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect);
        v->scrollTo(mi);
    }
    userSelecting_ = false;
    // Clearing the selection also returns LbErr, although it worked.
    return index < 0 ? LbErr : index;
}

int ListBox::getTopIndex() const {
    QListView* v = listView(*this);
    if (!v || items_.empty()) return 0;
    // Probes just inside the viewport's corner, so a row partly scrolled off the top still counts
    // as the top one.
    const QModelIndex mi = v->indexAt(QPoint(1, 1));
    return mi.isValid() ? mi.row() : 0;
}

int ListBox::setTopIndex(int index) {
    QListView* v = listView(*this);
    if (!v || index < 0 || index >= int(items_.size())) return LbErr;
    v->scrollTo(v->model()->index(index, 0), QAbstractItemView::PositionAtTop);
    return 0;
}

int ListBox::findString(int startAfter, const std::string& prefix) const {
    const int n = int(items_.size());
    if (n == 0) return LbErr;
    // The search starts behind startAfter and wraps round, trying that item last: with 4 items and
    // startAfter 2 the order is 3, 0, 1, 2. For startAfter 3, first is 4 and the modulo brings it
    // to 0.
    const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (startsWithNoCase(items_[std::size_t(i)].text, prefix)) return i;
    }
    return LbErr;
}

int ListBox::findStringExact(int startAfter, const std::string& text) const {
    const int n = int(items_.size());
    if (n == 0) return LbErr;
    const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        // Compares the whole text, still without regard to case; the order of search is that of
        // findString.
        if (compareNoCase(items_[std::size_t(i)].text, text) == 0) return i;
    }
    return LbErr;
}

int ListBox::setItemHeight(int, int height) {
    // The index is ignored: one height from 1 to 255 applies to all rows.
    if (height <= 0 || height > 255) return LbErr;
    itemHeight_ = height;
    // Makes the view lay out its rows again with the new height.
    if (auto* m = modelOf(*this, model_)) m->changed();
    return 0;
}

int ListBox::getItemHeight(int) const { return itemHeight_; }

Rect ListBox::getItemRect(int index) const {
    QListView* v = listView(*this);
    if (!v || index < 0 || index >= int(items_.size())) return {};
    QRect r = v->visualRect(v->model()->index(index, 0));
    // visualRect answers in viewport coordinates; this shifts the result to the control's own,
    // which include the frame. itemFromPoint maps the other way.
    r.moveTopLeft(v->viewport()->mapTo(v, r.topLeft()));
    return fromQRect(r);
}

int ListBox::itemFromPoint(Point pt) const {
    QListView* v = listView(*this);
    if (!v) return LbErr;
    const QModelIndex mi = v->indexAt(v->viewport()->mapFrom(v, toQPoint(pt)));
    return mi.isValid() ? mi.row() : LbErr;
}

// The default for owner-drawn lists without an override of their own; it draws selection and text
// but no focus mark.
void ListBox::DrawItem(DrawItemStruct& dis) {
    if (dis.itemID < 0 || !dis.dc) return;
    const bool selected = dis.itemState & ods::Selected;
    if (selected) dis.dc->fillSolidRect(dis.rcItem, sysColor(ColorHighlight));
    dis.dc->setTransparent(true);
    dis.dc->setTextColor(sysColor(selected ? ColorHighlightText : ColorWindowText));
    Rect r = dis.rcItem;
    r.left += 2;
    // NoPrefix shows '&' in an item as it is instead of underlining the next character.
    dis.dc->drawText(getText(dis.itemID), r, dt::SingleLine | dt::VCenter | dt::NoPrefix);
}

// Leaves the height alone, so afterCreate keeps the current value.
void ListBox::MeasureItem(int&) {}

void ListBox::OnLButtonDblClk(unsigned flags, Point pt) {
    Window::OnLButtonDblClk(flags, pt);
    // Sent for a double click anywhere in the list, even below the last item; the parent can check
    // getCurSel.
    if (getStyle() & lbs::Notify) notifyParent(LbnDblClk);
}

void ListBox::OnSetFocus() {
    if (getStyle() & lbs::Notify) notifyParent(LbnSetFocus);
}

void ListBox::OnKillFocus() {
    if (getStyle() & lbs::Notify) notifyParent(LbnKillFocus);
}

void ListBox::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    out += " items=" + std::to_string(items_.size());
    // Without a widget this is LbErr, so the items are listed but no selection is shown.
    const int sel = getCurSel();
    if (sel >= 0) out += " selected=" + std::to_string(sel);
    out += '\n';
    for (const auto& it : items_) {
        out.append(std::size_t(indent + 2), ' ');
        out += it.text;
        out += '\n';
    }
}

}  // namespace kit
