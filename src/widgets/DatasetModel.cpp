/*
 * Serves a Dataset's rows to a Qt view as a table model, building each cell's text, alignment,
 * colours and tooltip on request from the dataset and per-column flags. bindFields resolves every
 * grid column to a field index and caches whether it is an empty-date, amount or amount-text
 * column. Each setter that changes those inputs rebinds and then signals a reset or a data change.
 * When a row feed is set, rowCount reports only shown_ rows, and fetchMore and readMore grow that
 * count in parts. Column sums and row colours are cached and dropped whenever values change, and
 * edits go back into the dataset through setData.
 */
#include "widgets/DatasetModel.h"

#include "data/AppState.h"
#include "data/PubUnit.h"
#include "widgets/MoneyEdit.h"

#include <QBrush>

namespace {
// Text a true Bool cell shows; a false one shows empty.
const QString kCheckMark = QStringLiteral("√");

// Converts an editor's value to the field's kind before it is stored. A blank Integer or Real text
// stores null, and other kinds keep the input as given.
QVariant valueForField(const FieldInfo& f, const QVariant& input)
{
    if (input.isNull()) return {};
    const QString text = input.toString().trimmed();
    switch (f.kind) {
    case FieldKind::Integer: {
        if (text.isEmpty()) return {};
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(qint64(text.toDouble()));
    }
    case FieldKind::Real: return text.isEmpty() ? QVariant() : QVariant(text.toDouble());
    case FieldKind::Bool: return QVariant(input.toBool());
    default: return input;
    }
}
}

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

namespace {
// Rows read at a time when the view reaches the end of those shown.
constexpr int kFetchRows = 2000;
}

// Drops the row feed and any known field sums along with the old dataset, since both describe its
// rows; fed_ false makes rowCount follow the dataset's own count again.
void DatasetModel::setDataset(Dataset* ds)
{
    beginResetModel();
    ds_ = ds;
    feed_ = nullptr;
    fed_ = false;
    fieldSums_.clear();
    bindFields();
    endResetModel();
}

// An empty list switches to automatic columns, one per field, which bindFields rebuilds each time
// it runs.
void DatasetModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    autoColumns_ = columns.isEmpty();
    bindFields();
    endResetModel();
}

// Rebinds only this column's cached flags, as bindFields does for every column, and signals header
// and data changes instead of a reset. Out-of-range indexes are ignored.
void DatasetModel::updateColumn(int col, const GridColumn& column)
{
    if (col < 0 || col >= columns_.size()) return;
    columns_[col] = column;
    fieldOfColumn_[col] = ds_ ? ds_->fieldIndex(column.fieldName) : -1;
    emptyDateColumn_[col] = isEmptyDateField(column.fieldName);
    amountColumn_[col] = fieldOfColumn_[col] >= 0 && ds_->field(fieldOfColumn_[col]).isNumeric()
        && IsAmountField(column.fieldName);
    amountTextColumn_[col] = amountTextFields_.contains(column.fieldName.trimmed().toLower());
    sumValid_[col] = false;
    emit headerDataChanged(Qt::Horizontal, col, col);
    if (rowCount() > 0) emit dataChanged(index(0, col), index(rowCount() - 1, col));
}

// Names are stored trimmed and lower case so the lookup in isEmptyDateField ignores case and
// surrounding spaces; only display text is repainted.
void DatasetModel::setEmptyDateFields(const QStringList& fieldNames)
{
    emptyDateFields_.clear();
    for (const QString& f : fieldNames) emptyDateFields_.insert(f.trimmed().toLower());
    bindFields();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

bool DatasetModel::isEmptyDateField(const QString& fieldName) const
{
    // Every date column of the schema is named "…date": each shows a date
    // before 1901-08-14 as empty, named here or not.
    const QString name = fieldName.trimmed().toLower();
    return name.endsWith(QLatin1String("date")) || emptyDateFields_.contains(name);
}

void DatasetModel::setRowColor(RowColor callback)
{
    // Setting colorRow_ to -1 discards the colours cached for the last row, so the new callback is
    // asked again.
    rowColor_ = std::move(callback);
    colorRow_ = -1;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

void DatasetModel::setEditable(bool on) { editable_ = on; }

void DatasetModel::reload()
{
    beginResetModel();
    bindFields();
    endResetModel();
}

void DatasetModel::setRowFeed(RowFeed feed)
{
    // From here on rowCount reports shown_, starting at the rows the dataset already holds; later
    // parts are added by readMore.
    feed_ = std::move(feed);
    fed_ = true;
    shown_ = ds_ ? ds_->rowCount() : 0;
}

// Runs the feed, rebinds when a part changed any field kind, then inserts the rows between shown_
// and the dataset's count: with 2000 shown and 3500 held, rows 2000 to 3499 are inserted. Returns
// false with no feed or no dataset.
bool DatasetModel::readMore(int maxRows)
{
    if (!feed_ || !ds_) return false;
    // The feed is dropped before it runs: a failing read ends the list where it is.
    RowFeed feed = std::move(feed_);
    feed_ = nullptr;
    const bool more = feed(maxRows);
    // Only a feed that reports rows remaining is kept, so canFetchMore turns false after the last
    // part.
    if (more) feed_ = std::move(feed);
    const int rows = ds_->rowCount();
    bool kindsSettled = false;
    // True when any field's kind now differs from the kind recorded at the last bind.
    for (int f = 0; f < kinds_.size() && f < ds_->fieldCount(); ++f) kindsSettled |= kinds_[f] != ds_->field(f).kind;
    if (kindsSettled) {
        // Formats and alignment follow the kinds: bound again, the rows shown kept.
        const int shown = shown_;
        bindFields();
        // bindFields sets shown_ to the dataset's full count; restoring it leaves the new rows for
        // the insert below.
        shown_ = shown;
        if (shown_ > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
    }
    if (rows > shown_) {
        beginInsertRows({}, shown_, rows - 1);
        shown_ = rows;
        endInsertRows();
        // The cached sums covered fewer rows, so every column is summed again when next asked.
        sumValid_.fill(false);
        emit valuesChanged();
    }
    return more;
}

void DatasetModel::setFieldSums(const QHash<QString, double>& sums)
{
    fieldSums_.clear();
    // Keys are lowered so columnSum can match trimmed, lowered column field names.
    for (auto it = sums.begin(); it != sums.end(); ++it) fieldSums_.insert(it.key().toLower(), it.value());
    sumValid_.fill(false);
    emit valuesChanged();
}

// Only the top level has rows; it can fetch more while a feed remains.
bool DatasetModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && feed_; }

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid()) readMore(kFetchRows);
}

void DatasetModel::rowChanged(int row)
{
    // Cached colours and every sum are dropped because any cell of the row may have changed; a row
    // outside the shown range still signals valuesChanged.
    colorRow_ = -1;
    sumValid_.fill(false);
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit valuesChanged();
}

// Must run after any change to the dataset, the columns or the field-name sets: data reads the
// per-column vectors below by column without bounds checks.
void DatasetModel::bindFields()
{
    if (autoColumns_) {
        columns_.clear();
        if (ds_)
            for (const FieldInfo& f : ds_->fields()) {
                GridColumn c;
                c.fieldName = f.name;
                c.title = f.name;
                columns_.append(c);
            }
    }
    fieldOfColumn_.resize(columns_.size());
    emptyDateColumn_.resize(columns_.size());
    amountColumn_.resize(columns_.size());
    amountTextColumn_.resize(columns_.size());
    for (int c = 0; c < columns_.size(); ++c) {
        // A field name the dataset lacks binds to -1; such a column shows empty cells and sums to
        // zero.
        fieldOfColumn_[c] = ds_ ? ds_->fieldIndex(columns_[c].fieldName) : -1;
        emptyDateColumn_[c] = isEmptyDateField(columns_[c].fieldName);
        amountColumn_[c] = fieldOfColumn_[c] >= 0 && ds_->field(fieldOfColumn_[c]).isNumeric()
            && IsAmountField(columns_[c].fieldName);
        amountTextColumn_[c] = amountTextFields_.contains(columns_[c].fieldName.trimmed().toLower());
    }
    kinds_.clear();
    if (ds_)
        for (const FieldInfo& f : ds_->fields()) kinds_.append(f.kind);
    if (ds_) shown_ = ds_->rowCount();
    colorRow_ = -1;
    // Every sum restarts at zero and is marked stale, sized to the new column count.
    sums_.fill(0.0, columns_.size());
    sumValid_.fill(false, columns_.size());
}

int DatasetModel::fieldOf(int col) const { return col >= 0 && col < fieldOfColumn_.size() ? fieldOfColumn_[col] : -1; }

QString DatasetModel::cellText(const Dataset& ds, int row, int field, const QString& displayFormat, bool emptyDate)
{
    // Null cells, unbound fields and rows outside the dataset read as empty.
    if (field < 0 || row < 0 || row >= ds.rowCount() || ds.isNull(row, field)) return {};
    const FieldInfo& f = ds.field(field);
    switch (f.kind) {
    case FieldKind::Bool: return ds.integer(row, field) != 0 ? kCheckMark : QString();
    case FieldKind::Integer:
    case FieldKind::Real:
        // A non-blank format routes the numeric value through FormatFloat; otherwise the dataset's
        // own text shows.
        if (!displayFormat.trimmed().isEmpty()) return FormatFloat(displayFormat, ds.number(row, field));
        return ds.text(row, field);
    case FieldKind::Blob: return {};
    default: break;
    }
    QString t = ds.text(row, field);
    // Only text kinds reach this test; numbers and Bools have already returned.
    if (emptyDate && IsEmptyDate(t)) return {};
    if (f.kind == FieldKind::Memo || t.contains(QLatin1Char('\n'))) {
        // A cell is one line: line breaks of a memo read as blanks.
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return t;
}

// Tries three rules in order. An amount-text column on a row isAmountRow accepts shows MoneyText
// when MoneyEdit::parse reads the text, else the raw text. A non-null numeric field whose title
// IsRateTitle accepts shows PercentText. Every other cell goes through cellText with the column's
// number format.
QString DatasetModel::displayText(int row, int col) const
{
    if (!ds_ || col < 0 || col >= columns_.size()) return {};
    if (amountTextColumn_[col] && isAmountRow_ && fieldOfColumn_[col] >= 0 && row >= 0 && row < ds_->rowCount()
        && isAmountRow_(row)) {
        double v = 0;
        const QString t = ds_->text(row, fieldOfColumn_[col]);
        if (!t.trimmed().isEmpty() && MoneyEdit::parse(t, &v)) return MoneyText(v);
        return t;
    }
    const int field = fieldOfColumn_[col];
    if (field >= 0 && ds_->field(field).isNumeric() && IsRateTitle(columns_[col].title) && row >= 0
        && row < ds_->rowCount() && !ds_->isNull(row, field))
        return PercentText(ds_->number(row, field));
    return cellText(*ds_, row, field, numberFormat(col), emptyDateColumn_[col]);
}

bool DatasetModel::isAmountColumn(int col) const { return col >= 0 && col < amountColumn_.size() && amountColumn_[col]; }

QString DatasetModel::numberFormat(int col) const
{
    // An amount column takes the application's MoneyFormat over the column's own displayFormat.
    if (isAmountColumn(col)) return AppState().MoneyFormat;
    return col >= 0 && col < columns_.size() ? columns_[col].displayFormat : QString();
}

void DatasetModel::setAmountTextRows(const QStringList& fieldNames, std::function<bool(int row)> isAmountRow)
{
    amountTextFields_.clear();
    for (const QString& f : fieldNames) amountTextFields_.insert(f.trimmed().toLower());
    isAmountRow_ = std::move(isAmountRow);
    // Rebinding refreshes amountTextColumn_ for the new names before the repaint.
    bindFields();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int DatasetModel::effectiveAlignment(int col) const
{
    if (col < 0 || col >= columns_.size()) return 0;
    const int a = columns_[col].alignment;
    // A column alignment from 0 to 2 wins; otherwise numbers go right, Bool centre, and everything
    // else left, including columns bound to no field.
    if (a >= 0 && a <= 2) return a;
    const int field = fieldOf(col);
    if (field < 0) return 0;
    const FieldInfo& f = ds_->field(field);
    if (f.isNumeric()) return 2;
    if (f.kind == FieldKind::Bool) return 1;
    return 0;
}

double DatasetModel::columnSum(int col) const
{
    if (col < 0 || col >= columns_.size()) return 0;
    // A cached sum stays until sumValid_ is cleared by a bind, a new part, new field sums or a row
    // change.
    if (sumValid_[col]) return sums_[col];
    double sum = 0;
    const int field = fieldOf(col);
    const auto known = fieldSums_.constFind(columns_[col].fieldName.trimmed().toLower());
    // A sum from setFieldSums takes precedence; otherwise null cells are skipped and the loop
    // covers every row the dataset holds, not only the rows shown.
    if (known != fieldSums_.constEnd()) sum = *known;
    else if (field >= 0)
        for (int r = 0, n = ds_->rowCount(); r < n; ++r)
            if (!ds_->isNull(r, field)) sum += ds_->number(r, field);
    sums_[col] = sum;
    sumValid_[col] = true;
    return sum;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !ds_) return 0;
    // With a feed the view sees only shown_ rows, even when the dataset holds more.
    return fed_ ? shown_ : ds_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_.size();
}

bool DatasetModel::rowColors(int row, QColor& text, QColor& background) const
{
    if (!rowColor_) return false;
    // The callback is asked only when the row differs from the last one asked, so the cells of one
    // row share one call; both colours start invalid for each call.
    if (row != colorRow_) {
        colorRow_ = row;
        colorText_ = QColor();
        colorBack_ = QColor();
        colorSet_ = rowColor_(row, colorText_, colorBack_);
    }
    text = colorText_;
    background = colorBack_;
    return colorSet_;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!ds_ || !index.isValid()) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole: return displayText(row, col);
    case Qt::EditRole: {
        const int field = fieldOf(col);
        if (field < 0) return {};
        const QVariant v = ds_->value(row, field);
        // Byte arrays are not handed to editors.
        return v.typeId() == QMetaType::QByteArray ? QVariant() : v;
    }
    case Qt::TextAlignmentRole: {
        static const Qt::Alignment by[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        int a = effectiveAlignment(col);
        // Amounts held as text line up with the other amounts.
        if (amountTextColumn_[col] && columns_[col].alignment < 0 && isAmountRow_ && isAmountRow_(row)) a = 2;
        return QVariant::fromValue(by[a] | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        QColor text, back;
        if (!rowColors(row, text, back)) return {};
        const QColor& c = role == Qt::ForegroundRole ? text : back;
        // A colour the callback left invalid gives no brush, so the view's default applies.
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::ToolTipRole: {
        // Memos are cut to one line in the cell; the whole text shows on hover.
        const int field = fieldOf(col);
        if (field >= 0 && ds_->field(field).kind == FieldKind::Memo) return ds_->text(row, field);
        return {};
    }
    default: return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) return {};
    if (section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    // Titles are centred whatever the column's own alignment.
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    // Editable only when the model allows editing, the column is not read-only, it is bound to a
    // field and that field is not a Blob.
    if (editable_ && col < columns_.size() && !columns_[col].readOnly && fieldOf(col) >= 0
        && ds_->field(fieldOf(col)).kind != FieldKind::Blob)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Checking flags() again keeps read-only and unbound columns from being written through a
    // direct call.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int field = fieldOf(index.column());
    ds_->setValue(index.row(), field, valueForField(ds_->field(field), value));
    // Refreshes the row's colours and drops the cached footer sums.
    rowChanged(index.row());
    return true;
}
