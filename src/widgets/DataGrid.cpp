/*
 * Wraps a QTableView over a DatasetModel into one list widget, with sort marks in the header, a
 * footer row of labels or sums, and a horizontal scroll bar placed below that footer. The grid
 * keeps its own column list in shown order, index for index with the header's sections. While the
 * flag syncing is set, header changes made by the grid itself are not taken for user resizes or
 * moves, and while quiet is set, current-row moves made during a rebuild are not reported.
 * setColumns leads to columnsChanged and setDataset leads to refresh; both end by updating footer
 * visibility and stretching one text column into the free width. Every sort reads all rows of a
 * part-read model before sorting the dataset.
 */
#include "widgets/DataGrid.h"

#include "widgets/DatasetModel.h"
#include "data/PubUnit.h"
#include "widgets/MoneyEdit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Held per column in Private::marks, at the same index as the column list; a title click leaves
// one mark, setSortSpec may leave several.
enum Mark { MarkNone = 0, MarkAsc = 1, MarkDesc = 2 };

// Memo columns are those whose field name contains "mem" in any case, e.g. F_memo1 or F_ZXmem; a
// title click on one sets the mark but does not sort.
bool isMemoField(const QString& fieldName) { return fieldName.toLower().contains(QLatin1String("mem")); }

// Shown instead of a number, date or code too wide for its cell: a cut value
// could be mistaken for another one.
const QString kTooWide = QStringLiteral("###");
constexpr int kCellPadding = 8;  // the view's text margins on both sides

// Cells of whole-value columns show their text complete or "###", never cut.
class WholeValueDelegate : public QStyledItemDelegate {
public:
    WholeValueDelegate(const DataGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only whole-value columns are checked; other text is left to the base delegate, which
        // elides it.
        if (!grid_->isWholeValueColumn(index.column())) return;
        // Example: a 90-pixel cell leaves 82 pixels for text, so a date drawn 85 pixels wide shows
        // as ###.
        if (option->fontMetrics.horizontalAdvance(option->text) > option->rect.width() - kCellPadding)
            option->text = kTooWide;
    }

private:
    const DataGrid* grid_;
};

// The list's table view: Home and End go to the first and last row (not column),
// Enter activates the current row.
class GridView : public QTableView {
public:
    std::function<void(int)> onActivate;

    // Ends the open cell editor, taking its text into the model or dropping it.
    void finishEditing(bool keep)
    {
        // Only an editor at the current index is found; with none open the call does nothing.
        QWidget* editor = indexWidget(currentIndex());
        if (!editor) return;
        if (keep) commitData(editor);
        // RevertModelCache drops the edited text; NoHint just closes the editor after commitData
        // has written it.
        closeEditor(editor, keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // The last row of a list read in parts is the last of all its rows.
        if (action == MoveEnd)
            if (auto* m = qobject_cast<DatasetModel*>(model())) m->readAll();
        // Home and End jump to the first or last row and keep the column; other actions, and any
        // action on an empty model, get QTableView's own handling.
        const int rows = model() ? model()->rowCount() : 0;
        if (rows > 0 && (action == MoveHome || action == MoveEnd)) {
            // With no current cell the first unhidden column is used, so a hidden first column is
            // skipped.
            const int col = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
            return model()->index(action == MoveHome ? 0 : rows - 1, col);
        }
        return QTableView::moveCursor(action, modifiers);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter while a cell is being edited is left to the view and its editor; otherwise the key
        // is consumed and the row goes to onActivate, which DataGrid sets to emit rowActivated.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState
            && currentIndex().isValid()) {
            if (onActivate) onActivate(currentIndex().row());
            e->accept();
            return;
        }
        QTableView::keyPressEvent(e);
    }

private:
    int firstVisibleColumn() const
    {
        for (int c = 0; model() && c < model()->columnCount(); ++c)
            if (!isColumnHidden(c)) return c;
        // Returns 0 when there is no model or every column is hidden.
        return 0;
    }
};

// Column titles with the sort marks of the grid drawn at their right end.
class SortHeader : public QHeaderView {
public:
    // The marks vector lives in DataGrid::Private and is read through this pointer on each paint,
    // so moves and sorts made by the grid show without telling the header.
    explicit SortHeader(const QVector<int>* marks) : QHeaderView(Qt::Horizontal), marks_(marks) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        // Saving and restoring around the base painting keeps its painter state from reaching the
        // triangle.
        p->save();
        QHeaderView::paintSection(p, rect, logical);
        p->restore();
        // A section past the end of the marks vector, as before columnsChanged resizes it, draws
        // no mark.
        const int mark = logical < marks_->size() ? (*marks_)[logical] : MarkNone;
        // Sections under 14 pixels wide get no mark, as the triangle would cover the title.
        if (mark == MarkNone || rect.width() < 14) return;
        // The triangle is centred 7 pixels from the right edge, 8 pixels wide and 5 high: apex up
        // for ascending, down for descending.
        const int cx = rect.right() - 7, cy = rect.center().y();
        QPolygon tri;
        if (mark == MarkAsc) tri << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
        else tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(palette().color(QPalette::ButtonText));
        p->drawPolygon(tri);
        p->restore();
    }

private:
    const QVector<int>* marks_;
};

// The footer row: one cell under each visible column, following the column
// widths, order and horizontal scrolling of the view above it.
class FooterStrip : public QWidget {
public:
    FooterStrip(DataGrid* grid, QTableView* view) : grid_(grid), view_(view)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }
    // One text line plus 8 pixels high; the width is only a hint, as the layout stretches the
    // strip.
    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QHeaderView* h = view_->horizontalHeader();
        // origin is the viewport's left edge in the strip's own coordinates, so footer cells line
        // up with the columns above whatever the view's frame width.
        const int origin = view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        const int right = origin + view_->viewport()->width();
        p.setClipRect(QRect(origin, 0, right - origin, height()));
        const QColor line = palette().color(QPalette::Mid);
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            // sectionViewportPosition already takes off the horizontal scroll offset, so a column
            // scrolled away gets a negative x and is skipped by the next test.
            const int x = origin + h->sectionViewportPosition(c);
            const int w = h->sectionSize(c);
            if (x + w < origin || x > right) continue;
            const QRect cell(x, 0, w, height());
            p.setPen(line);
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = grid_->footerText(c);
            if (text.isEmpty()) continue;
            // footerAlignment indexes this table, so it has to return 0, 1 or 2.
            static const Qt::Alignment by[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            const int a = grid_->footerAlignment(c);
            p.setPen(palette().color(QPalette::ButtonText));
            const QRect inner = cell.adjusted(3, 0, -4, 0);
            // Text too wide for its cell shows ### in whole-value columns, as in their cells; in
            // other columns it is cut with an ellipsis.
            const bool fits = fontMetrics().horizontalAdvance(text) <= inner.width();
            p.drawText(inner, by[a] | Qt::AlignVCenter,
                       fits ? text
                            : grid_->isWholeValueColumn(c) ? kTooWide
                                                            : fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        }
        p.setPen(line);
        // The top border spans only the viewport's width, like the cells.
        p.drawLine(origin, 0, right, 0);
    }

private:
    DataGrid* grid_;
    QTableView* view_;
};
}

struct DataGrid::Private {
    // Kept in shown order, so index c is both the c-th column on screen and the header's logical
    // section c; the sectionMoved handler keeps this true.
    QVector<GridColumn> columns;
    bool autoColumns = true;
    QVector<int> marks;
    // The grid never deletes the dataset; the form that passes it keeps it alive.
    Dataset* ds = nullptr;
    DatasetModel* model = nullptr;
    GridView* view = nullptr;
    SortHeader* header = nullptr;
    FooterStrip* footer = nullptr;
    QScrollBar* hbar = nullptr;
    int footerMode = -1;  // -1 when some column has a footer, 0 never, 1 always
    bool titleClickSort = true;
    bool syncing = false;  // header changes made by the grid itself
    bool quiet = false;    // current-row moves made while rebuilding
    // The row last reported through currentRowChanged, so a move to the same row is not reported
    // twice.
    int lastRow = -1;
    bool layoutStored = false;   // widths came from a stored layout: kept as they are
    QVector<bool> userSized;     // columns the user has dragged to a width of their own
    int stretchCol = -1;         // the name column taking the free width, -1 none
    int stretchBase = 0;         // its own width, kept when the grid is narrow
};

namespace {
// The column that took the free width goes back to its own width.
template <class Private>
void releaseStretch(Private* d)
{
    // The stretch column is forgotten even where its width is kept, so the next stretchNameColumn
    // picks one afresh.
    const int col = d->stretchCol;
    d->stretchCol = -1;
    // A column the user has sized keeps that width, and an index past the column list is just
    // dropped.
    if (col < 0 || col >= d->columns.size() || d->userSized.value(col)) return;
    d->syncing = true;
    d->header->resizeSection(col, d->stretchBase);
    d->syncing = false;
}
}

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), d(new Private)
{
    d->model = new DatasetModel(this);
    d->view = new GridView;
    d->view->setObjectName(QStringLiteral("gridView"));
    d->header = new SortHeader(&d->marks);
    d->view->setHorizontalHeader(d->header);
    d->view->setModel(d->model);
    d->view->setItemDelegate(new WholeValueDelegate(this, d->view));
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is read-only until setEditable turns edit triggers on.
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own bar is switched off; hbar, below the footer, stands in for it, so the footer
    // sits between the rows and the scroll bar.
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->view->setWordWrap(false);
    d->view->setAlternatingRowColors(false);
    d->view->verticalHeader()->hide();
    d->view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 pixels.
    d->view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    d->header->setSectionsClickable(true);
    d->header->setSectionsMovable(true);
    d->header->setHighlightSections(false);
    d->header->setDefaultAlignment(Qt::AlignCenter);
    d->header->setMinimumSectionSize(8);
    // The header stretches no section itself; stretchNameColumn chooses the column that takes the
    // free width.
    d->header->setStretchLastSection(false);
    d->view->onActivate = [this](int row) { emit rowActivated(row); };

    d->footer = new FooterStrip(this, d->view);
    d->footer->setObjectName(QStringLiteral("gridFooter"));
    d->hbar = new QScrollBar(Qt::Horizontal);
    d->hbar->setObjectName(QStringLiteral("gridHScroll"));
    d->hbar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->view, 1);
    layout->addWidget(d->footer);
    layout->addWidget(d->hbar);
    // The footer starts hidden until updateFooterVisibility finds a column with something to show.
    d->footer->hide();
    // Viewport resizes reach eventFilter, which stretches the name column again.
    d->view->viewport()->installEventFilter(this);

    // The view's own horizontal bar stays hidden; the one below the footer drives it.
    QScrollBar* inner = d->view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        d->hbar->setRange(min, max);
        d->hbar->setPageStep(inner->pageStep());
        d->hbar->setSingleStep(inner->singleStep());
        // hbar is shown only while there is something to scroll.
        d->hbar->setVisible(max > min);
        d->footer->update();
    });
    connect(inner, &QScrollBar::valueChanged, this, [this](int v) {
        d->hbar->setValue(v);
        d->footer->update();
    });
    // setValue with an unchanged value emits nothing, so the two bars do not drive each other in a
    // loop.
    connect(d->hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(d->header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Only user drags are recorded: resizes made under syncing do not mark a column as
        // user-sized, and a zero size from hiding is not stored as its width.
        if (!d->syncing && size > 0 && logical < d->columns.size()) {
            d->columns[logical].width = size;
            if (logical < d->userSized.size()) d->userSized[logical] = true;
        }
        d->footer->update();
    });
    connect(d->header, &QHeaderView::geometriesChanged, d->footer, qOverload<>(&QWidget::update));
    connect(d->header, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (d->syncing) return;
        // Keep the column list in shown order: put the section back and move the column instead.
        d->syncing = true;
        // Moving the section back under syncing keeps visual and logical order equal;
        // columnsChanged then rebuilds the model with the columns in their new order.
        d->header->moveSection(to, from);
        d->syncing = false;
        d->columns.move(from, to);
        d->marks.move(from, to);
        // A moved column list is no longer taken from the dataset's fields, or the next refresh
        // would bring back the old order.
        d->autoColumns = false;
        columnsChanged();
    });
    connect(d->header, &QHeaderView::sectionClicked, this, [this](int col) {
        emit titleClicked(col);
        // titleClicked is emitted even when sorting by click is off or the click is outside the
        // column list.
        if (!d->titleClickSort || col < 0 || col >= d->columns.size()) return;
        // No mark or descending becomes ascending; ascending becomes descending.
        const int next = d->marks.value(col) == MarkAsc ? MarkDesc : MarkAsc;
        // After a click only one column is marked, even if setSortSpec had marked several.
        d->marks.fill(MarkNone);
        d->marks[col] = next;
        d->header->viewport()->update();
        const QString field = d->columns[col].fieldName;
        if (!d->ds || isMemoField(field)) return;
        // All rows are sorted, not only those read so far.
        d->model->readAll();
        // For example, a second click on the F_code title sorts with "F_code DESC".
        d->ds->sort(next == MarkNone ? QString() : field + (next == MarkAsc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
        // The row is read from the dataset after sorting and selected again once the model is
        // reloaded; quiet keeps the reload's own moves unreported, and setCurrentRow reports the
        // final row if it differs.
        const int row = d->ds->recNo();
        d->quiet = true;
        d->model->reload();
        d->quiet = false;
        setCurrentRow(row);
    });
    connect(d->view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit rowActivated(index.row());
    });
    connect(d->model, &DatasetModel::valuesChanged, d->footer, qOverload<>(&QWidget::update));
    connect(d->model, &QAbstractItemModel::modelReset, d->footer, qOverload<>(&QWidget::update));
    connect(d->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int row = current.isValid() ? current.row() : -1;
                // The dataset's record follows the view's current row even during quiet rebuilds;
                // only the signal is held back.
                if (d->ds && row >= 0) d->ds->setRecNo(row);
                if (d->quiet || row == d->lastRow) return;
                d->lastRow = row;
                emit currentRowChanged(row);
            });
}

DataGrid::~DataGrid()
{
    delete d;
}

// --- columns ---

void DataGrid::setColumns(const QVector<GridColumn>& columns)
{
    // An empty list turns on automatic columns, taken from the model's fields at each refresh; the
    // stored-layout flag, user sizes and marks belonged to the old columns and are reset.
    d->columns = columns;
    d->layoutStored = false;
    d->userSized.fill(false, columns.size());
    d->autoColumns = columns.isEmpty();
    d->marks.fill(MarkNone, columns.size());
    columnsChanged();
}

const QVector<GridColumn>& DataGrid::columns() const { return d->columns; }

GridColumn& DataGrid::column(int i) { return d->columns[i]; }

void DataGrid::columnsChanged()
{
    // The current row is saved here and set again afterwards if it is still within the dataset.
    const int row = currentRow();
    d->quiet = true;
    d->model->setColumns(d->autoColumns ? QVector<GridColumn>() : d->columns);
    if (d->autoColumns) d->columns = d->model->columns();
    d->marks.resize(d->columns.size());
    d->userSized.resize(d->columns.size());
    d->syncing = true;
    for (int c = 0; c < d->columns.size(); ++c) {
        // A column with no width gets 80 pixels; syncing keeps these resizes from counting as user
        // drags.
        d->header->resizeSection(c, d->columns[c].width > 0 ? d->columns[c].width : 80);
        d->view->setColumnHidden(c, !d->columns[c].visible);
    }
    d->syncing = false;
    // The stretch column is dropped without restoring its width, since the loop above has just set
    // every section from the column list.
    d->stretchCol = -1;
    if (row >= 0 && d->ds && row < d->ds->rowCount())
        d->view->setCurrentIndex(d->model->index(row, 0));
    d->quiet = false;
    updateFooterVisibility();
    stretchNameColumn();
    d->footer->update();
}

int DataGrid::columnCount() const { return d->columns.size(); }

// Field names match in any case; the first match wins, and -1 means no column shows the field.
int DataGrid::columnOfField(const QString& fieldName) const
{
    for (int c = 0; c < d->columns.size(); ++c)
        if (d->columns[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void DataGrid::setColumnTitle(int i, const QString& title)
{
    if (i < 0 || i >= d->columns.size()) return;
    d->columns[i].title = title;
    d->model->updateColumn(i, d->columns[i]);
}

void DataGrid::setColumnVisible(int i, bool visible)
{
    if (i < 0 || i >= d->columns.size()) return;
    d->columns[i].visible = visible;
    d->syncing = true;
    d->view->setColumnHidden(i, !visible);
    // A column that was hidden may have a zero-size section; it gets its stored width back, or 80
    // pixels.
    if (visible && d->header->sectionSize(i) <= 0) d->header->resizeSection(i, d->columns[i].width > 0 ? d->columns[i].width : 80);
    d->syncing = false;
    updateFooterVisibility();
    // The free width is shared out again among the columns now shown.
    releaseStretch(d);
    stretchNameColumn();
    d->footer->update();
}

int DataGrid::columnWidth(int i) const
{
    if (i < 0 || i >= d->columns.size()) return 0;
    // A hidden or zero-size column reports its stored width, e.g. a hidden 110-pixel code column
    // gives 110.
    const int shown = d->view->isColumnHidden(i) ? 0 : d->header->sectionSize(i);
    return shown > 0 ? shown : d->columns[i].width;
}

// --- data ---

void DataGrid::setDataset(Dataset* ds)
{
    d->ds = ds;
    d->model->setDataset(ds);
    refresh();
}

Dataset* DataGrid::dataset() const { return d->ds; }

void DataGrid::refresh()
{
    // quiet keeps the reload's row moves from being reported until the current row is set below.
    d->quiet = true;
    d->model->reload();
    // With automatic columns the list is rebuilt from the new dataset's fields; columnsChanged
    // clears quiet, so it is set again for the steps that follow.
    if (d->autoColumns) {
        d->columns = d->model->columns();
        columnsChanged();
        d->quiet = true;
    }
    // A reopened dataset comes in the statement's order: the marks go with the sort.
    if (!d->ds || d->ds->sortSpec().isEmpty()) d->marks.fill(MarkNone, d->columns.size());
    d->header->viewport()->update();
    // A record number below 0 becomes row 0; a missing or empty dataset has no current row, -1.
    const int row = d->ds && !d->ds->isEmpty() ? qMax(0, d->ds->recNo()) : -1;
    if (row >= 0) d->view->setCurrentIndex(d->model->index(row, 0));
    d->quiet = false;
    d->lastRow = row;
    // Whole-value columns are widened to their content unless the widths came from a stored
    // layout.
    if (!d->layoutStored) fitWholeValueColumns();
    updateFooterVisibility();
    // New rows may cut another column most: the free width goes to it.
    releaseStretch(d);
    stretchNameColumn();
    d->footer->update();
    // Emitted even when the row number is the same as before.
    emit currentRowChanged(row);
}

void DataGrid::markLayoutStored()
{
    // From here on widths are left as stored: the stretched column goes back to its stored width,
    // and no column stretches again until setColumns clears the flag.
    d->layoutStored = true;
    if (d->stretchCol >= 0 && d->stretchCol < d->columns.size()) {
        d->syncing = true;
        d->header->resizeSection(d->stretchCol, d->columns[d->stretchCol].width);
        d->syncing = false;
    }
    d->stretchCol = -1;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->view->viewport() && event->type() == QEvent::Resize) stretchNameColumn();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::stretchNameColumn()
{
    // Names take the width the other columns leave free, so that they are not
    // cut beside empty space. A stored layout keeps its widths as stored, and
    // a name column the user has sized keeps that size.
    if (d->layoutStored || d->syncing) return;
    // An index left over from a longer column list is dropped.
    if (d->stretchCol >= d->columns.size()) d->stretchCol = -1;
    // A stretch column the user has sized keeps its width, and no other column takes its place.
    if (d->stretchCol >= 0 && d->userSized.value(d->stretchCol)) return;
    if (d->stretchCol < 0) {
        // The contract's name where the list has one, else the text cut most
        // (the last text column when none is cut).
        int byName = -1, mostCut = -1, cutBy = 0, last = -1;
        for (int c = 0; c < d->columns.size(); ++c) {
            // Hidden, user-sized and whole-value columns are never picked.
            if (!d->columns[c].visible || d->userSized.value(c) || isWholeValueColumn(c)) continue;
            const QString f = d->columns[c].fieldName.toLower();
            // F_name or F_htname in any case; the first such column wins.
            if (byName < 0 && (f == QLatin1String("f_name") || f == QLatin1String("f_htname"))) byName = c;
            // Example: a 160-pixel column whose longest sampled text needs 230 pixels with padding
            // is cut by 70, and the column cut most wins.
            const int cut = contentWidth(c) - d->header->sectionSize(c);
            if (cut > cutBy) {
                cutBy = cut;
                mostCut = c;
            }
            last = c;
        }
        d->stretchCol = byName >= 0 ? byName : mostCut >= 0 ? mostCut : last;
        if (d->stretchCol < 0) return;
        // The base is the column's stored width, or 80 if it has none, and it stays the floor when
        // the view is narrow.
        d->stretchBase = d->columns[d->stretchCol].width > 0 ? d->columns[d->stretchCol].width : 80;
    }
    const int col = d->stretchCol;
    if (!d->columns[col].visible) return;
    int others = 0;
    for (int c = 0; c < d->columns.size(); ++c)
        if (c != col && !d->view->isColumnHidden(c)) others += d->header->sectionSize(c);
    // Example: a 1200-pixel viewport with 900 pixels of other columns gives the name column 300;
    // with 1100 pixels of others, a base of 160 stays and the bar scrolls.
    const int width = qMax(d->stretchBase, d->view->viewport()->width() - others);
    // No resize is made when the width is already right, so no sectionResized signal follows.
    if (width == d->header->sectionSize(col)) return;
    d->syncing = true;
    d->header->resizeSection(col, width);
    d->syncing = false;
}

void DataGrid::finishEditing(bool keep) { d->view->finishEditing(keep); }

bool DataGrid::isWholeValueColumn(int col) const
{
    if (col < 0 || col >= d->columns.size()) return false;
    const QString name = d->columns[col].fieldName.toLower();
    // Matching by name: F_code, F_oldcode and F_ysDate are whole-value columns whatever their
    // field types.
    for (const char* part : {"code", "phone", "fax"})
        if (name.contains(QLatin1String(part))) return true;
    // Dates read as text (an imported sheet, a query's alias) are dates all the same.
    if (name.endsWith(QLatin1String("date")) || IsAmountField(name)) return true;
    // Other columns count by the dataset's field type, numeric or date.
    const int field = d->ds ? d->ds->fieldIndex(d->columns[col].fieldName) : -1;
    // A column without a matching field, or a grid without a dataset, counts as text.
    if (field < 0) return false;
    const FieldInfo& f = d->ds->field(field);
    return f.isNumeric() || f.isDate();
}

int DataGrid::contentWidth(int col) const
{
    // A sample of the rows is enough to start from: a wider value met later
    // shows as "###", never as a smaller number.
    constexpr int kSample = 500;
    const QFontMetrics fm = d->view->fontMetrics();
    // The footer text counts too, so a sum wider than every sampled row still fits.
    int widest = fm.horizontalAdvance(footerText(col));
    const int rows = d->ds ? qMin(d->ds->rowCount(), kSample) : 0;
    int longest = -1, longestLength = -1;
    // Only the text with the most characters among the first 500 rows is measured, with one width
    // call rather than one per row.
    for (int r = 0; r < rows; ++r) {
        const int length = d->model->displayText(r, col).size();
        if (length > longestLength) {
            longestLength = length;
            longest = r;
        }
    }
    if (longest >= 0) widest = qMax(widest, fm.horizontalAdvance(d->model->displayText(longest, col)));
    // Adds the 8 pixels of view margins plus 4 to spare, e.g. text 60 pixels wide needs 72.
    return widest + kCellPadding + 4;
}

void DataGrid::fitWholeValueColumns()
{
    // syncing keeps this widening from counting as a user resize.
    d->syncing = true;
    for (int c = 0; c < d->columns.size(); ++c) {
        if (!d->columns[c].visible || d->userSized.value(c) || !isWholeValueColumn(c)) continue;
        const int needed = contentWidth(c);
        // Columns only grow here; a stored width wider than the content is never shrunk.
        if (needed > d->header->sectionSize(c)) {
            d->header->resizeSection(c, needed);
            // The new width is stored so that columnsChanged sets the same width again.
            d->columns[c].width = needed;
        }
    }
    d->syncing = false;
}

void DataGrid::refreshRow(int row) { d->model->rowChanged(row); }

int DataGrid::currentRow() const
{
    // With no dataset, or an empty one, there is no current row, even if the view still holds an
    // index.
    if (!d->ds || d->ds->isEmpty()) return -1;
    const QModelIndex i = d->view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (!d->ds || d->ds->isEmpty()) return;
    // Clamped: row 50 in a 20-row dataset goes to 19, and -3 goes to 0.
    row = qBound(0, row, d->ds->rowCount() - 1);
    d->ds->setRecNo(row);
    const int col = d->view->currentIndex().isValid() ? d->view->currentIndex().column() : 0;
    const QModelIndex target = d->model->index(row, col);
    // In multi-select mode a move within the current row keeps the selection; otherwise the target
    // row is selected alone.
    if (d->view->selectionMode() == QAbstractItemView::SingleSelection || d->view->currentIndex().row() != row)
        d->view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->scrollTo(target);
    if (d->lastRow != row) {
        // Moves made while the model was being rebuilt still count as moves.
        d->lastRow = row;
        emit currentRowChanged(row);
    }
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList list = d->view->selectionModel()->selectedRows();
    for (const QModelIndex& i : list) rows << i.row();
    // Rows come back in ascending order whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::setMultiSelect(bool on)
{
    d->view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DataGrid::setEditable(bool on)
{
    d->model->setEditable(on);
    // Editing starts by the edit key, by typing, or by clicking a cell already selected; turning
    // it off restores NoEditTriggers.
    d->view->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                      | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
}

// --- display ---

QString DataGrid::displayText(int row, int col) const { return d->model->displayText(row, col); }

QString DataGrid::footerText(int col) const
{
    if (col < 0 || col >= d->columns.size()) return {};
    const GridColumn& c = d->columns[col];
    // Type 1 shows fixed text, such as the total label in the first column; type 2, or a default
    // sum, shows the model's column sum in the column's number format.
    if (c.footerType == 1) return c.footerValue;
    if (c.footerType == 2 || sumsByDefault(col)) return FormatFloat(d->model->numberFormat(col), d->model->columnSum(col));
    return {};
}

bool DataGrid::sumsByDefault(int col) const
{
    // A grid that carries a footer row sums its amounts unless a column says otherwise.
    if (d->footerMode != 1 || col < 0 || col >= d->columns.size()) return false;
    return d->columns[col].footerType == 0 && d->model->isAmountColumn(col);
}

bool DataGrid::hasFooter(int col) const
{
    if (col < 0 || col >= d->columns.size() || !d->columns[col].visible) return false;
    const GridColumn& c = d->columns[col];
    // A type-1 footer made only of spaces counts as none.
    if (c.footerType == 1) return !c.footerValue.trimmed().isEmpty();
    return c.footerType == 2 || sumsByDefault(col);
}

// FooterStrip uses this as an index into its left, centre and right alignments.
int DataGrid::footerAlignment(int col) const { return d->model->effectiveAlignment(col); }

int DataGrid::effectiveAlignment(int col) const { return d->model->effectiveAlignment(col); }

void DataGrid::setEmptyDateFields(const QStringList& fieldNames) { d->model->setEmptyDateFields(fieldNames); }

bool DataGrid::isEmptyDateField(const QString& fieldName) const { return d->model->isEmptyDateField(fieldName); }

void DataGrid::setAmountTextRows(const QStringList& fieldNames, std::function<bool(int row)> isAmountRow)
{
    d->model->setAmountTextRows(fieldNames, std::move(isAmountRow));
    d->footer->update();
}

void DataGrid::setRowColor(RowColor callback) { d->model->setRowColor(std::move(callback)); }

bool DataGrid::footerShown() const { return !d->footer->isHidden(); }

void DataGrid::setFooterVisible(int mode)
{
    d->footerMode = mode;
    updateFooterVisibility();
}

void DataGrid::updateFooterVisibility()
{
    // A footer row with nothing in it is not shown.
    bool any = false;
    for (int c = 0; c < d->columns.size() && !any; ++c) any = hasFooter(c);
    // Mode 0 always hides the footer; otherwise it shows only when some visible column has a label
    // or a sum to show.
    d->footer->setVisible(d->footerMode != 0 && any);
}

// --- sorting ---

void DataGrid::setSortSpec(const QString& spec)
{
    d->marks.fill(MarkNone, d->columns.size());
    // A spec such as "F_date DESC, F_code" marks the column of each part's field: DESC in any case
    // gives a descending mark, anything else ascending, and unknown fields or columns already
    // marked are skipped.
    for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        const int col = columnOfField(words[0]);
        if (col < 0 || d->marks[col] != MarkNone) continue;
        const bool desc = words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        d->marks[col] = desc ? MarkDesc : MarkAsc;
    }
    d->header->viewport()->update();
    if (!d->ds) return;
    // Every row is read before sorting, and the whole spec goes to the dataset, including parts
    // that match no column.
    d->model->readAll();
    d->ds->sort(spec);
    const int row = d->ds->recNo();
    d->quiet = true;
    d->model->reload();
    d->quiet = false;
    setCurrentRow(row);
}

QString DataGrid::sortSpec() const { return d->ds ? d->ds->sortSpec() : QString(); }

void DataGrid::setTitleClickSort(bool on) { d->titleClickSort = on; }

// A column outside the marks vector gives no mark.
int DataGrid::sortMark(int col) const { return d->marks.value(col, MarkNone); }

QTableView* DataGrid::view() const { return d->view; }

DatasetModel* DataGrid::model() const { return d->model; }

// --- ColumnTitles ---

int DataGrid::titleCount() const { return columnCount(); }

// An index outside the column list gives an empty name.
QString DataGrid::titleFieldName(int i) const { return i >= 0 && i < d->columns.size() ? d->columns[i].fieldName : QString(); }

void DataGrid::setTitleText(int i, const QString& title) { setColumnTitle(i, title); }
