/*
 * Shows rows kept by the ListCtrl itself in a Qt tree view used as a flat table: the model holds
 * no data of its own and reads the control's rows and columns on demand. Changes to the rows or
 * columns are made inside the model's begin and end calls, so the view learns of them in step;
 * without a widget there is no model and only the stored data changes. Some rows arrive late, with
 * a function that fills in their texts when these are first needed, so code that touches texts
 * goes through formed(). Single-line text changes skip the model's immediate signal and are
 * gathered in the view for one queued repaint. Mouse, header, focus and selection events go out to
 * the parent as notifications.
 */
#include "kit/ListCtrl.h"

#include "kit/Private.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <map>
#include <utility>

namespace kit {

namespace {

using detail::compareNoCase;

// Only the two low bits of format count, so other flags set beside the alignment don't disturb it;
// a value that is neither Right nor Center falls back to left.
Qt::Alignment alignmentOf(int format) {
    switch (format & 3) {
    case lvcfmt::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case lvcfmt::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// Adapter between the control's containers and Qt. It keeps a bare pointer to its owner and reads
// it on every call, so the view has to lose the model before the owner's rows go. Qt's begin and
// end functions are protected, hence the public forwards further down.
class ListCtrlModel : public QAbstractTableModel {
public:
    ListCtrlModel(ListCtrl* owner, QObject* parent) : QAbstractTableModel(parent), owner_(owner) {}

    // A valid parent means a child level is being asked for. Answering 0 there keeps the tree
    // flat; otherwise each row would seem to contain the whole list again.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(owner_->rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(owner_->columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int r = index.row(), c = index.column();
        // An invalid index has row and column -1, so this check covers it as well as positions
        // beyond the stored rows and columns.
        if (r < 0 || r >= int(owner_->rows_.size()) || c < 0 || c >= int(owner_->columns_.size())) return {};
        switch (role) {
        // Asking for the text may form a late row. As the view asks mainly for what it shows, rows
        // never scrolled into sight can stay unformed until other code wants their texts.
        case Qt::DisplayRole: return detail::qs(owner_->itemTextRef(r, c));
        case Qt::DecorationRole: {
            const int image = owner_->rows_[std::size_t(r)].image;
            // Images belong to the first column only. The check of images_ also guards pixmap(),
            // which dereferences it without asking.
            if (c == 0 && owner_->images_ && image >= 0) return pixmap(image);
            return {};
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(owner_->columns_[std::size_t(c)].format));
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= int(owner_->columns_.size())) return {};
        if (role == Qt::DisplayRole) return detail::qs(owner_->columns_[std::size_t(section)].heading);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignmentOf(owner_->columns_[std::size_t(section)].format));
        return {};
    }
    // Keeps the image list's pixmaps so that painting doesn't fetch them each time. A differing
    // count is the only change noticed here: a list grown from 3 to 4 images is fetched anew,
    // while a switch to another list of equal length needs clearCache(). An index past the end
    // gives a null pixmap; a negative one must be kept out by the caller.
    QPixmap pixmap(int image) const {
        if (cache_.size() != std::size_t(owner_->images_->count())) {
            cache_.clear();
            for (int i = 0; i < owner_->images_->count(); ++i) cache_.push_back(owner_->images_->pixmap(i));
        }
        return image < int(cache_.size()) ? cache_[std::size_t(image)] : QPixmap();
    }
    void clearCache() { cache_.clear(); }

    // Each begin call must come before the container changes and its end call after, since Qt
    // compares the row counts around them. The end calls take no range, so endInsertRow() and
    // endRemoveRow() also close the range versions, whose last row is inclusive.
    void beginInsertRow(int r) { beginInsertRows({}, r, r); }
    void endInsertRow() { endInsertRows(); }
    void beginRemoveRow(int r) { beginRemoveRows({}, r, r); }
    void endRemoveRow() { endRemoveRows(); }
    void beginInsertRange(int first, int last) { beginInsertRows({}, first, last); }
    void beginRemoveRange(int first, int last) { beginRemoveRows({}, first, last); }
    void beginInsertColumn(int c) { beginInsertColumns({}, c, c); }
    void endInsertColumn() { endInsertColumns(); }
    void beginRemoveColumn(int c) { beginRemoveColumns({}, c, c); }
    void endRemoveColumn() { endRemoveColumns(); }
    void beginResetAll() { beginResetModel(); }
    void endResetAll() { endResetModel(); }
    // Used for reordering only: between the two signals the persistent indexes have to be remapped
    // with movePersistent(), or the selection would stay at the old row numbers and so mark other
    // items.
    void beginLayoutChange() { emit layoutAboutToBeChanged(); }
    void endLayoutChange() { emit layoutChanged(); }
    // Moves persistent indexes (selection, current row) with their rows.
    void movePersistent(const std::vector<int>& newRow) {
        // newRow is indexed by the old row and holds the new one. With newRow = {1, 2, 0} a
        // selection on row 2 moves to row 0 in the same column. Indexes outside the table become
        // invalid.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        for (const QModelIndex& i : from)
            to << (i.row() >= 0 && std::size_t(i.row()) < newRow.size() ? index(newRow[std::size_t(i.row())], i.column())
                                                                     : QModelIndex());
        changePersistentIndexList(from, to);
    }
    void cellChanged(int r, int c) { emit dataChanged(index(r, c), index(r, c)); }
    void headerChanged(int c) { emit headerDataChanged(Qt::Horizontal, c, c); }

private:
    ListCtrl* owner_;
    mutable std::vector<QPixmap> cache_;
};

namespace {

// Draws the grid lines over the normally painted cell. The style is read at each paint, so
// switching it needs no more than a repaint.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(ListCtrl* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        if (owner_->getExtendedStyle() & lvs::ExGridLines) {
            p->save();
            p->setPen(QColor(208, 208, 208));
            // Only the bottom and right edges are drawn: the neighbours above and to the left
            // supply the other two, which keeps the lines single.
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->drawLine(option.rect.topRight(), option.rect.bottomRight());
            p->restore();
        }
    }

private:
    ListCtrl* owner_;
};

// Rows have one height (the first row's); a new single-line text in place
// of another keeps it, so such a change only repaints its cell instead of
// measuring the first row again. That repaint waits for the event loop: a
// cell rewritten many times in between (a device's state at every bus edge)
// is repainted once, and not at all when it holds the text it shows again.
class ListView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Before a cell's single-line text is replaced by another: shown is the
    // text it holds now.
    void textReplacing(int row, int col, const std::string& shown) {
        // One queued call serves all cells replaced until it runs, so it is posted only for the
        // first. If the list was dropped in between, a second call may be posted; whichever runs
        // later finds nothing to do.
        if (replaced_.empty())
            QMetaObject::invokeMethod(this, [this] { repaintReplaced(); }, Qt::QueuedConnection);
        // try_emplace leaves an existing entry alone, so the text kept is the one from before the
        // first change. A cell going from A to B and back to A compares equal to A in the end and
        // isn't repainted.
        replaced_.try_emplace({row, col}, Replaced{detail::qs(shown), false});
    }
    // Pending cells refer to the old model by row and column, so they are forgotten before the
    // change. A null model is accepted and gets no connections; a repaint still queued then meets
    // an empty map and never touches model().
    void setModel(QAbstractItemModel* m) override {
        replaced_.clear();
        QTreeView::setModel(m);
        if (!m) return;
        // Rows that move or go take their cells' places with them: every row is
        // repainted instead.
        const auto drop = [this] { dropReplaced(); };
        connect(m, &QAbstractItemModel::rowsInserted, this, drop);
        connect(m, &QAbstractItemModel::rowsRemoved, this, drop);
        connect(m, &QAbstractItemModel::columnsInserted, this, drop);
        connect(m, &QAbstractItemModel::columnsRemoved, this, drop);
        connect(m, &QAbstractItemModel::layoutChanged, this, drop);
        connect(m, &QAbstractItemModel::modelReset, this, drop);
    }

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        // The short way skips QTreeView's own handling, which would measure the row. It is taken
        // only for a single cell and only while repaintReplaced() is emitting; other changes, such
        // as a new image, take the full route.
        if (keepsHeight_ && topLeft == bottomRight) QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        else QTreeView::dataChanged(topLeft, bottomRight, roles);
    }
    // A paint before the repaint may have shown a newer text: the replaced
    // cells are then repainted whatever they hold.
    void paintEvent(QPaintEvent* e) override {
        QTreeView::paintEvent(e);
        // The event may cover just part of the view, yet all cells are marked: which of them were
        // really drawn isn't tracked, and one repaint too many does no harm while a missed one
        // leaves an old text standing.
        for (auto& cell : replaced_) cell.second.painted = true;
    }

private:
    struct Replaced {
        QString shown;
        bool painted;
    };
    // Takes the whole map first, so a text replaced while the signals below are handled starts a
    // new round instead of altering the map being walked.
    void repaintReplaced() {
        const auto cells = std::move(replaced_);
        replaced_.clear();
        for (const auto& [at, cell] : cells) {
            const QModelIndex index = model()->index(at.first, at.second);
            // Skips a cell that no longer exists and one whose text is back to what it was, unless
            // a paint came in between: that paint may have shown the intermediate text.
            if (!index.isValid() || (!cell.painted && index.data(Qt::DisplayRole).toString() == cell.shown)) continue;
            // The flag is up just for the emit. The view is connected directly, so its
            // dataChanged() runs inside that statement and sees it set.
            keepsHeight_ = true;
            emit model()->dataChanged(index, index, {Qt::DisplayRole});
            keepsHeight_ = false;
        }
    }
    // The stored places may now name other cells, so they can't be repainted singly. With nothing
    // pending the full repaint is spared, as the model's own change already reaches the view.
    void dropReplaced() {
        if (replaced_.empty()) return;
        replaced_.clear();
        viewport()->update();
    }

    std::map<std::pair<int, int>, Replaced> replaced_;
    bool keepsHeight_ = false;
};

// Empty text doesn't count as one line, so filling or emptying a cell goes through the ordinary
// change signal, which lets the view check the row height.
bool isOneLine(const std::string& text) { return !text.empty() && text.find_first_of("\r\n") == std::string::npos; }

// The flat header: sections as Qt draws them, plus the kit's sort arrow.
class FlatHeader : public QHeaderView {
public:
    FlatHeader(ListCtrl* owner, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), owner_(owner) {}
    // The view and its header can outlive the control for a while; from here on sections are
    // painted without asking the owner for a sort arrow.
    void detach() { owner_ = nullptr; }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override {
        p->save();
        QHeaderView::paintSection(p, rect, logicalIndex);
        p->restore();
        // Sections narrower than 16 pixels get no arrow, as it would cover most of what is left of
        // them.
        if (!owner_ || owner_->getSortedColumn() != logicalIndex || rect.width() < 16) return;
        const bool up = owner_->getSortOrder() == SortOrder::Ascending;
        const int cx = rect.right() - 8, cy = rect.center().y();
        const int d = up ? 1 : -1;  // ascending: the point upwards
        // The point lies 3 pixels from the centre line and the base 2 on the other side. With cy =
        // 10, ascending gives the base at y 12 and the point at 7; descending gives 8 and 13.
        const QPointF tri[3] = {QPointF(cx - 4, cy + 2 * d), QPointF(cx + 4, cy + 2 * d), QPointF(cx, cy - 3 * d)};
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(palette().color(QPalette::ButtonText));
        p->drawPolygon(tri, 3);
        p->restore();
    }

private:
    ListCtrl* owner_;
};

}  // namespace

// Header clicks with either button; a right click first offers the sort
// direction in the header's own menu.
class ListHeaderHook : public QObject {
public:
    ListHeaderHook(ListCtrl* owner, QHeaderView* header) : QObject(header), owner_(owner), header_(header) {}

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            pressSection_ = header_->logicalIndexAt(me->position().toPoint());
            // The section sizes are noted at the press to tell a click from a drag on a divider. A
            // right press is swallowed; other presses go on to the header, which needs them for
            // resizing.
            pressSizes_ = sizes();
            if (me->button() == Qt::RightButton) return true;
            return false;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            const int col = header_->logicalIndexAt(me->position().toPoint());
            // A click must end in the section where it began, outside of no section (-1), and with
            // all sizes unchanged. Pressing column 1 and dragging its edge from 80 to 95 pixels is
            // thus a resize, even if released over column 1.
            const bool click = col >= 0 && col == pressSection_ && sizes() == pressSizes_;
            pressSection_ = -1;
            // Any button other than right or middle is reported as the left one.
            const int button = me->button() == Qt::RightButton ? RightButton
                               : me->button() == Qt::MiddleButton ? MiddleButton : LeftButton;
            if (click) {
                QPointer<QHeaderView> alive(header_);
                // The menu comes before the notification, so by the time the parent hears of the
                // right click the direction chosen there is already set.
                if (button == RightButton) rightMenu(col, me->globalPosition().toPoint());
                if (alive) owner_->headerClicked(col, button);
            }
            return button == RightButton;
        }
        // The right button is fully handled at its release; swallowing this event keeps a second
        // menu from opening.
        if (e->type() == QEvent::ContextMenu) return true;
        return false;
    }

private:
    std::vector<int> sizes() const {
        std::vector<int> s;
        for (int i = 0; i < header_->count(); ++i) s.push_back(header_->sectionSize(i));
        return s;
    }
    // trackPopupMenu returns the chosen command's number. Leaving the menu without a choice gives
    // neither 1 nor 2 and the sort arrow stays as it was.
    void rightMenu(int col, QPoint global) {
        Menu m;
        m.appendMenu(mf::String, 1, "Sort Ascending");
        m.appendMenu(mf::String, 2, "Sort Descending");
        const int id = m.trackPopupMenu(tpm::ReturnCmd, global.x(), global.y(), owner_);
        if (id == 1 || id == 2) owner_->setSortImage(col, id == 1);
    }

    ListCtrl* owner_;
    QHeaderView* header_;
    int pressSection_ = -1;
    std::vector<int> pressSizes_;
};

// ListView has no Q_OBJECT, so qobject_cast can only find the QTreeView. The static_cast is valid
// because createWidget() makes no other kind of view. Null without a widget, which callers have to
// check.
static ListView* viewOf(const ListCtrl& l) { return static_cast<ListView*>(qobject_cast<QTreeView*>(l.widget())); }

static ListCtrlModel* modelOf(void* m) { return static_cast<ListCtrlModel*>(m); }

ListCtrl::ListCtrl() = default;
ListCtrl::~ListCtrl() {
    // Done here and not left to the base destructor, since virtual calls still reach this class's
    // overrides only while its own destructor runs. model_ may be null afterwards, and deleting
    // null does nothing.
    destroyWindow();
    delete modelOf(model_);
}

// The view may outlive this object briefly (deferred deletion): it loses the
// model and the hooks that call back here.
void ListCtrl::releaseWidget() {
    if (ListView* v = viewOf(*this)) {
        // Has to precede the deletion of the model below: the view must not be left reading it.
        // ListView::setModel() also discards the cells waiting for a repaint.
        v->setModel(nullptr);
        delete headerHook_;
        if (auto* h = dynamic_cast<FlatHeader*>(v->header())) h->detach();
        v->hide();
    }
    headerHook_ = nullptr;
    delete modelOf(model_);
    model_ = nullptr;
}

// Builds the view and a fresh model. The model gets no Qt parent because releaseWidget() and the
// destructor delete it; the header and the delegate belong to the view.
QWidget* ListCtrl::createWidget(QWidget* parentWidget) {
    auto* v = new ListView(parentWidget);
    delete modelOf(model_);
    auto* m = new ListCtrlModel(this, nullptr);  // ours, not the view's
    model_ = m;
    v->setModel(m);
    v->setHeader(new FlatHeader(this, v));
    v->setItemDelegate(new GridDelegate(this, v));
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    // All rows take the first row's height, which spares measuring each one. setItemText() checks
    // this setting before it uses the queued repaint.
    v->setUniformRowHeights(true);
    v->setSortingEnabled(false);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode((getStyle() & lvs::SingleSel) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    v->setAllColumnsShowFocus(true);
    v->setIconSize(QSize(16, 16));
    v->setFrameShape((getStyle() & ws::Border) ? QFrame::StyledPanel : QFrame::NoFrame);
    QHeaderView* h = v->header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    // Allows columns of width 0, which setColumnWidth() accepts; a larger minimum would keep them
    // visible.
    h->setMinimumSectionSize(0);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return v;
}

void ListCtrl::afterCreate() {
    ListView* v = viewOf(*this);
    if (!v) return;
    addInputSurface(v->viewport());
    QHeaderView* h = v->header();
    headerHook_ = new ListHeaderHook(this, h);
    h->viewport()->installEventFilter(headerHook_);
    header_.attach(*this);
    // Connected only now, since the view gets a new selection model with each setModel(). The item
    // reported is the one selected after the change, -1 for none.
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v, [this] {
        NotifyData d;
        d.item = getSelectedItem();
        notifyParent(LvnItemChanged, d);
    });
}

QHeaderView* ListCtrl::headerView() const {
    ListView* v = viewOf(*this);
    return v ? v->header() : nullptr;
}


// --- columns ---

int ListCtrl::insertColumn(int col, const std::string& heading, int format, int width) {
    // An index out of range, negative ones included, means append. A negative width stands for the
    // default of 100.
    if (col < 0 || col > int(columns_.size())) col = int(columns_.size());
    auto* m = modelOf(model_);
    if (m) m->beginInsertColumn(col);
    columns_.insert(columns_.begin() + col, Column{heading, format, width < 0 ? 100 : width});
    ++changeCount_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Late rows are formed before the shift: texts filled in afterwards would lack the gap and
        // sit one column off. Rows shorter than col need nothing, as missing cells read as empty.
        // Texts {a, b} become {a, "", b} for col 1 and stay as they are for col 2.
        LateRow& r = formed(i);
        if (std::size_t(col) < r.texts.size()) r.texts.insert(r.texts.begin() + col, std::string());
    }
    if (m) m->endInsertColumn();
    // The header has a section for the new column only after endInsertColumn(), so the width is
    // set last.
    if (QHeaderView* h = headerView()) h->resizeSection(col, columns_[std::size_t(col)].width);
    return col;
}

bool ListCtrl::deleteColumn(int col) {
    if (col < 0 || col >= int(columns_.size())) return false;
    auto* m = modelOf(model_);
    if (m) m->beginRemoveColumn(col);
    columns_.erase(columns_.begin() + col);
    ++changeCount_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // As in insertColumn(), a late row is formed first so that its texts lose the same column
        // as the others. A row too short to have this cell is left alone.
        LateRow& r = formed(i);
        if (std::size_t(col) < r.texts.size()) r.texts.erase(r.texts.begin() + col);
    }
    if (m) m->endRemoveColumn();
    return true;
}

bool ListCtrl::setColumnWidth(int col, int width) {
    if (col < 0 || col >= int(columns_.size())) return false;
    columns_[std::size_t(col)].width = std::max(width, 0);
    if (QHeaderView* h = headerView()) h->resizeSection(col, columns_[std::size_t(col)].width);
    return true;
}

int ListCtrl::getColumnWidth(int col) const {
    if (col < 0 || col >= int(columns_.size())) return 0;
    // The user can drag the sections, so with a header its current size is the answer; the stored
    // width serves only while there is no widget.
    if (QHeaderView* h = headerView()) return h->sectionSize(col);
    return columns_[std::size_t(col)].width;
}

std::string ListCtrl::getColumnHeading(int col) const {
    if (col < 0 || col >= int(columns_.size())) return {};
    return columns_[std::size_t(col)].heading;
}

// Fits one column, or all of them for a negative col, to the widest of heading and cells. Every
// row is measured and therefore formed, which costs time on long lists. Without a view there are
// no fonts and nothing happens.
void ListCtrl::autoSizeColumns(int col) {
    ListView* v = viewOf(*this);
    if (!v) return;
    const QFontMetrics fm(v->font());
    const QFontMetrics hfm(v->header()->font());
    const int first = col < 0 ? 0 : col;
    const int last = col < 0 ? int(columns_.size()) - 1 : col;
    for (int c = first; c <= last && c < int(columns_.size()); ++c) {
        // A heading 40 pixels wide asks for 56, or 68 in the sorted column, where the arrow needs
        // room. A cell text of 60 asks for 72, and that wins as the larger.
        int w = hfm.horizontalAdvance(detail::qs(columns_[std::size_t(c)].heading)) + 16;
        if (c == sortCol_) w += 12;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const LateRow& r = formed(i);
            if (std::size_t(c) >= r.texts.size()) continue;
            int tw = fm.horizontalAdvance(detail::qs(r.texts[std::size_t(c)])) + 12;
            if (c == 0 && images_ && r.image >= 0) tw += images_->width() + 4;
            w = std::max(w, tw);
        }
        setColumnWidth(c, w);
    }
}

// --- rows ---

int ListCtrl::insertItem(int index, const std::string& text, int image) {
    // Unlike insertColumn(), a negative index means the top here; one past the end means append.
    // The return value is the place actually used.
    index = std::clamp(index, 0, int(rows_.size()));
    auto* m = modelOf(model_);
    if (m) m->beginInsertRow(index);
    LateRow r;
    r.texts.push_back(text);
    r.image = image;
    rows_.insert(rows_.begin() + index, std::move(r));
    ++changeCount_;
    if (m) m->endInsertRow();
    return index;
}

bool ListCtrl::deleteItem(int index) {
    if (index < 0 || index >= int(rows_.size())) return false;
    // Must happen before beginRemoveRow(), during which the view would move the current index to a
    // neighbouring row.
    dropCurrentIndexAt(index);
    auto* m = modelOf(model_);
    if (m) m->beginRemoveRow(index);
    rows_.erase(rows_.begin() + index);
    ++changeCount_;
    if (m) m->endRemoveRow();
    return true;
}

// Takes rows whose texts are ready: each is moved into the Row part of a LateRow, and the shared
// insertion below does the rest.
void ListCtrl::insertOnTop(std::vector<Row> rows, int keep) {
    std::vector<LateRow> late(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) static_cast<Row&>(late[i]) = std::move(rows[i]);
    insertLateOnTop(std::move(late), keep);
}

// Puts rows on top, the last one given ending up at row 0, and keeps at most `keep` rows in all by
// dropping from the bottom. With 5 old rows, 3 new and keep 6, two old ones go. The limits are
// clamped, so a negative keep empties the list and a large one drops nothing.
void ListCtrl::insertLateOnTop(std::vector<LateRow> rows, int keep) {
    const int old = int(rows_.size());
    const int added = int(rows.size());
    keep = std::clamp(keep, 0, old + added);
    const int dropOld = std::min(old, old + added - keep);
    // New rows are dropped only once all old ones are gone. With 2 old, 5 new and keep 3, dropOld
    // is 2 and dropNew is 2: rows 0 and 1 of the new ones are skipped and rows 2 to 4 remain, 4 on
    // top.
    const int dropNew = old + added - keep - dropOld;   // arrived and pushed out at once
    auto* m = modelOf(model_);
    // The removal is finished and announced before the insertion starts, as Qt allows only one
    // such change at a time. An empty range must not be announced, hence the tests here and at
    // `shown`.
    if (dropOld > 0) {
        for (int r = old - dropOld; r < old; ++r) dropCurrentIndexAt(r);
        if (m) m->beginRemoveRange(old - dropOld, old - 1);
        rows_.erase(rows_.end() - dropOld, rows_.end());
        ++changeCount_;
        if (m) m->endRemoveRow();
    }
    const int shown = added - dropNew;
    if (shown <= 0) return;
    if (m) m->beginInsertRange(0, shown - 1);
    for (int i = dropNew; i < added; ++i) rows_.push_front(std::move(rows[std::size_t(i)]));
    ++changeCount_;
    if (m) m->endInsertRow();
}

// The current index of a deleted row goes with it rather than on to a
// neighbour: a log deletes its last row at every entry, and a current index
// dragged to the new last row makes the view scroll and lay out every row
// again at each delete.
void ListCtrl::dropCurrentIndexAt(int index) {
    // NoUpdate below moves only the current index and leaves the selection to the row removal
    // itself.
    ListView* v = viewOf(*this);
    if (!v) return;
    QItemSelectionModel* s = v->selectionModel();
    if (s->currentIndex().isValid() && s->currentIndex().row() == index)
        s->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool ListCtrl::deleteAllItems() {
    auto* m = modelOf(model_);
    if (m) m->beginResetAll();
    rows_.clear();
    ++changeCount_;
    if (m) m->endResetAll();
    return true;
}

// Replaces one cell's text, widening the row's texts if needed. Column 0 is accepted even before
// any column exists, matching insertItem(), which stores a text there.
bool ListCtrl::setItemText(int item, int subItem, const std::string& text) {
    if (item < 0 || item >= int(rows_.size()) || subItem < 0 || subItem >= std::max(1, int(columns_.size())))
        return false;
    auto& texts = formed(std::size_t(item)).texts;
    if (texts.size() <= std::size_t(subItem)) texts.resize(std::size_t(subItem) + 1);
    const bool sameHeight = isOneLine(texts[std::size_t(subItem)]) && isOneLine(text);
    ListView* v = viewOf(*this);
    const bool keepsHeight = v && sameHeight && v->uniformRowHeights();
    // Has to come before the assignment, because the view needs the text that is still on screen.
    // It will send the change signal itself later, so cellChanged() is called only for the other
    // cases, such as a text of several lines.
    if (keepsHeight) v->textReplacing(item, subItem, texts[std::size_t(subItem)]);
    texts[std::size_t(subItem)] = text;
    ++changeCount_;
    if (auto* m = modelOf(model_); m && !keepsHeight) m->cellChanged(item, subItem);
    return true;
}

std::string ListCtrl::getItemText(int item, int subItem) const { return itemTextRef(item, subItem); }

// Returns a reference to avoid a copy; it holds only until the row's texts change or the row goes.
// Cells out of range or never filled refer to a shared empty string.
const std::string& ListCtrl::itemTextRef(int item, int subItem) const {
    static const std::string none;
    if (item < 0 || item >= int(rows_.size()) || subItem < 0) return none;
    const auto& texts = formed(std::size_t(item)).texts;
    return std::size_t(subItem) < texts.size() ? texts[std::size_t(subItem)] : none;
}

// Fills in a late row's texts at first use and clears form, so this happens once per row. It works
// in const methods too, and sends no signal, since the row's content as seen from outside doesn't
// change. The index isn't checked: callers must pass a valid one.
ListCtrl::LateRow& ListCtrl::formed(std::size_t index) const {
    LateRow& row = rows_[index];
    if (row.form) {
        row.form(row.key, row.texts);
        row.form = nullptr;
    }
    return row;
}

bool ListCtrl::setItemImage(int item, int image) {
    if (item < 0 || item >= int(rows_.size())) return false;
    rows_[std::size_t(item)].image = image;
    // The image is shown in the first column, so only that cell is reported as changed.
    if (auto* m = modelOf(model_)) m->cellChanged(item, 0);
    return true;
}

int ListCtrl::getItemImage(int item) const {
    if (item < 0 || item >= int(rows_.size())) return -1;
    return rows_[std::size_t(item)].image;
}

bool ListCtrl::setItemData(int item, std::uintptr_t data) {
    if (item < 0 || item >= int(rows_.size())) return false;
    rows_[std::size_t(item)].data = data;
    return true;
}

std::uintptr_t ListCtrl::getItemData(int item) const {
    // 0 is also a value that can be stored, so it doesn't prove that the item is missing.
    if (item < 0 || item >= int(rows_.size())) return 0;
    return rows_[std::size_t(item)].data;
}

// --- selection and view ---

int ListCtrl::getSelectedItem() const {
    ListView* v = viewOf(*this);
    if (!v) return -1;
    const auto rows = v->selectionModel()->selectedRows();
    // With several rows selected this is the first one the selection model lists, which need not
    // be the topmost.
    return rows.isEmpty() ? -1 : rows.front().row();
}

bool ListCtrl::selectItem(int item) {
    ListView* v = viewOf(*this);
    if (!v) return false;
    // Clearing removes the selection but leaves the current index, and with it the keyboard
    // position, where it is.
    if (item < 0) {
        v->selectionModel()->clearSelection();
        return true;
    }
    if (item >= int(rows_.size())) return false;
    v->selectionModel()->setCurrentIndex(v->model()->index(item, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool ListCtrl::ensureVisible(int item) {
    ListView* v = viewOf(*this);
    if (!v || item < 0 || item >= int(rows_.size())) return false;
    v->scrollTo(v->model()->index(item, 0));
    return true;
}

int ListCtrl::getTopIndex() const {
    ListView* v = viewOf(*this);
    if (!v || rows_.empty()) return 0;
    // Asks for the row under a point just inside the viewport's corner. Where no row lies there
    // the answer is 0, the same as for an empty list.
    const QModelIndex mi = v->indexAt(QPoint(1, 1));
    return mi.isValid() ? mi.row() : 0;
}

Rect ListCtrl::getItemRect(int item, int subItem) const {
    ListView* v = viewOf(*this);
    if (!v || item < 0 || item >= int(rows_.size()) || columns_.empty()) return {};
    QRect r;
    if (subItem >= 0) {
        r = v->visualRect(v->model()->index(item, subItem));
    } else {
        // A negative subItem stands for the whole row, so the cells' rectangles are joined.
        for (int c = 0; c < int(columns_.size()); ++c) r = r.united(v->visualRect(v->model()->index(item, c)));
    }
    // Qt gives cell rectangles relative to the viewport, which starts below the header. They are
    // moved to the control's own coordinates, the ones subItemHitTest() expects.
    r.moveTopLeft(v->viewport()->mapTo(v, r.topLeft()));
    return fromQRect(r);
}

Rect ListCtrl::getHeaderItemRect(int col) const {
    ListView* v = viewOf(*this);
    if (!v || col < 0 || col >= int(columns_.size())) return {};
    QHeaderView* h = v->header();
    QRect r(h->sectionViewportPosition(col), 0, h->sectionSize(col), h->height());
    r.moveTopLeft(h->viewport()->mapTo(v, r.topLeft()));
    return fromQRect(r);
}

// --- hit tests ---

int ListCtrl::subItemHitTest(LvHitTestInfo& info) const {
    // The results are reset first, so each early return leaves a complete "nowhere" answer. A
    // point over the header counts as Above, one under the last row as Below, and one beside the
    // rows stays Nowhere.
    info.item = -1;
    info.subItem = -1;
    info.flags = lvht::Nowhere;
    ListView* v = viewOf(*this);
    if (!v) return -1;
    const QPoint vp = v->viewport()->mapFrom(v, toQPoint(info.pt));
    if (vp.y() < 0) {
        info.flags = lvht::Above;
        return -1;
    }
    const QModelIndex mi = v->indexAt(vp);
    if (!mi.isValid()) {
        if (vp.y() >= 0 && !rows_.empty()) {
            const QRect last = v->visualRect(v->model()->index(int(rows_.size()) - 1, 0));
            if (vp.y() > last.bottom()) info.flags = lvht::Below;
        }
        return -1;
    }
    info.item = mi.row();
    info.subItem = mi.column();
    info.flags = lvht::OnItemLabel;
    if (mi.column() == 0 && images_ && rows_[std::size_t(mi.row())].image >= 0) {
        const QRect cell = v->visualRect(mi);
        // The icon's zone is its width plus 4 pixels: with 16-pixel icons the first 20 pixels of
        // the cell count as icon, the rest as label.
        if (vp.x() < cell.left() + v->iconSize().width() + 4) info.flags = lvht::OnItemIcon;
    }
    return info.item;
}

int ListCtrl::hitTest(Point pt, unsigned* flags) const {
    LvHitTestInfo info;
    info.pt = pt;
    subItemHitTest(info);
    if (flags) *flags = info.flags;
    return info.item;
}

// --- looks ---

void ListCtrl::setImageList(const ImageList* images) {
    // Only the pointer is kept, so the image list must live as long as it is set here. The cache
    // is cleared because a new list of the same length would go unnoticed. Null takes the images
    // away but leaves the icon size.
    images_ = images;
    if (auto* m = modelOf(model_)) m->clearCache();
    if (ListView* v = viewOf(*this)) {
        if (images) v->setIconSize(QSize(images->width(), images->height()));
        v->viewport()->update();
    }
}

void ListCtrl::setExtendedStyle(unsigned exStyle) {
    lvExStyle_ = exStyle;
    if (ListView* v = viewOf(*this)) v->viewport()->update();
}

// --- sorting ---

void ListCtrl::sortItemsByColumnText(int col, bool ascending) {
    if (col < 0 || rows_.size() < 2) return;
    static const std::string empty;
    auto key = [&](std::size_t i) -> const std::string& {
        const auto& t = formed(i).texts;
        return std::size_t(col) < t.size() ? t[std::size_t(col)] : empty;
    };
    std::vector<std::size_t> order(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts row numbers, not rows, so the texts stay in place while they are compared. Descending
    // turns the comparison round instead of reversing the result, so equal rows keep their order
    // both ways.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = compareNoCase(key(a), key(b));
        return ascending ? c < 0 : c > 0;
    });
    auto* m = modelOf(model_);
    if (m) m->beginLayoutChange();
    std::deque<LateRow> sorted;
    for (std::size_t i : order) sorted.push_back(std::move(rows_[i]));
    rows_.swap(sorted);
    ++changeCount_;
    if (m) {
        std::vector<int> newRow(order.size());
        // order tells which old row comes to each place; newRow is its inverse. For texts c, a, b
        // the order is {1, 2, 0} and newRow is {2, 0, 1}: old row 0 is now row 2.
        for (std::size_t n = 0; n < order.size(); ++n) newRow[order[n]] = int(n);
        m->movePersistent(newRow);
        m->endLayoutChange();
    }
}

// Records the column and direction and repaints the header; the rows aren't sorted. A negative col
// removes the arrow whatever ascending says.
void ListCtrl::setSortImage(int col, bool ascending) {
    sortCol_ = col;
    sortOrder_ = col < 0 ? SortOrder::None : ascending ? SortOrder::Ascending : SortOrder::Descending;
    if (QHeaderView* h = headerView()) h->viewport()->update();
}

void ListCtrl::headerClicked(int col, int button) {
    NotifyData d;
    d.item = col;
    d.button = button;
    notifyParent(HdnItemClick, d);
}

// --- mouse and focus ---

NotifyData ListCtrl::rowNotify(Point pt) const {
    LvHitTestInfo info;
    info.pt = pt;
    subItemHitTest(info);
    NotifyData d;
    d.item = info.item;
    d.subItem = info.subItem;
    d.pt = pt;
    return d;
}

void ListCtrl::OnLButtonDown(unsigned flags, Point pt) {
    Window::OnLButtonDown(flags, pt);
    // The base class handles the press first; the parent is told only if the window still exists
    // after that.
    if (isCreated()) notifyParent(NmClick, rowNotify(pt));
}

void ListCtrl::OnLButtonDblClk(unsigned flags, Point pt) {
    Window::OnLButtonDblClk(flags, pt);
    if (isCreated()) notifyParent(NmDblClk, rowNotify(pt));
}

void ListCtrl::OnRButtonDown(unsigned flags, Point pt) {
    Window::OnRButtonDown(flags, pt);
    if (isCreated()) notifyParent(NmRClick, rowNotify(pt));
}

void ListCtrl::OnSetFocus() { notifyParent(NmSetFocus, NotifyData{}); }
void ListCtrl::OnKillFocus() { notifyParent(NmKillFocus, NotifyData{}); }

// Writes a header line, the column headings and one line per row, such as "0: | a | b". Reading
// the texts forms late rows. Without columns the first text of each row is still written.
void ListCtrl::dumpText(std::string& out, int indent) const {
    out.append(std::size_t(indent), ' ');
    out += dumpHeader();
    out += " rows=" + std::to_string(rows_.size()) + '\n';
    out.append(std::size_t(indent + 2), ' ');
    out += "columns:";
    for (const auto& c : columns_) out += " | " + c.heading;
    out += '\n';
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        out.append(std::size_t(indent + 2), ' ');
        out += std::to_string(i) + ":";
        for (std::size_t c = 0; c < std::max<std::size_t>(columns_.size(), 1); ++c)
            out += " | " + itemTextRef(int(i), int(c));
        out += '\n';
    }
}

// --- HeaderCtrl ---

bool HeaderCtrl::attach(ListCtrl& list) {
    list_ = &list;
    return true;
}

void HeaderCtrl::setSortImage(int col, bool ascending) {
    if (list_) list_->setSortImage(col, ascending);
}

int HeaderCtrl::getSortedCol() const { return list_ ? list_->getSortedColumn() : -1; }

// True also when nothing is sorted or no list is attached; getSortOrder() tells these cases from a
// real ascending sort.
bool HeaderCtrl::getAscending() const { return getSortOrder() != SortOrder::Descending; }

SortOrder HeaderCtrl::getSortOrder() const { return list_ ? list_->getSortOrder() : SortOrder::None; }

int HeaderCtrl::getItemCount() const { return list_ ? list_->getColumnCount() : 0; }

}  // namespace kit
