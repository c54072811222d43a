#pragma once
#include "widgets/DataGrid.h"
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QVector>
#include <functional>

// A table model over a Dataset snapshot (not owned). It keeps no text per cell:
// the strings a view asks for are made from the dataset when a cell is painted,
// so a 100,000-row list costs only the dataset itself. Columns are grid columns
// bound to fields by name; with no columns set, every field of the dataset is
// shown under its own name.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using RowColor = DataGrid::RowColor;

    explicit DatasetModel(QObject* parent = nullptr);

    void setDataset(Dataset* ds);  // resets the model
    Dataset* dataset() const { return ds_; }
    void setColumns(const QVector<GridColumn>& columns);  // resets the model; empty: every field
    // Changes one column's title, format, alignment or read-only flag in place
    // (no reset: the current row and the selection stay).
    void updateColumn(int col, const GridColumn& column);
    const QVector<GridColumn>& columns() const { return columns_; }
    void setEmptyDateFields(const QStringList& fieldNames);
    bool isEmptyDateField(const QString& fieldName) const;
    void setRowColor(RowColor callback);
    void setEditable(bool on);
    bool editable() const { return editable_; }

    // A list read in parts. The dataset holds the rows read so far; the feed
    // reads up to maxRows more into it (0: all that remain) and returns whether
    // rows remain. The view asks for more at the end of what it shows, and
    // anything that needs every row (sorting, the last row) reads the rest
    // first. Replacing the dataset drops the feed.
    using RowFeed = std::function<bool(int maxRows)>;
    void setRowFeed(RowFeed feed);
    bool rowsPending() const { return bool(feed_); }
    // Reads the next part (0: the rest) and shows it; returns whether rows remain.
    bool readMore(int maxRows);
    void readAll() { readMore(0); }
    // Sums over every row of the list, read yet or not, by field name: the
    // footer shows these instead of the sums of the rows read.
    void setFieldSums(const QHash<QString, double>& sums);

    // The dataset was reopened or re-sorted: drops every cached value.
    void reload();
    void rowChanged(int row);

    // The dataset field of a model column, -1 when the dataset lacks it.
    int fieldOf(int col) const;
    // The text a cell shows; the same rules for every list and for export.
    QString displayText(int row, int col) const;
    // 0 left, 1 centre, 2 right: the column's own or, by default, by field kind.
    int effectiveAlignment(int col) const;
    // The sum of a column over every row (cached until the data changes).
    double columnSum(int col) const;
    // Whether a column shows an amount: a number field named "…price". Its
    // cells and footer always read as MoneyText, whatever format a stored
    // layout carries, so one amount reads the same in every list.
    bool isAmountColumn(int col) const;
    // The display format a column's numbers and footer are shown in.
    QString numberFormat(int col) const;
    // Text fields that hold amounts on some rows (the before and after values
    // of a change of the contract amount): those rows show them as MoneyText.
    void setAmountTextRows(const QStringList& fieldNames, std::function<bool(int row)> isAmountRow);

    // Cell text by the display rules, for callers without a model.
    static QString cellText(const Dataset& ds, int row, int field, const QString& displayFormat,
                            bool emptyDate);

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void valuesChanged();  // an edit or a row refresh changed values (footer sums follow)

private:
    void bindFields();
    bool rowColors(int row, QColor& text, QColor& background) const;

    Dataset* ds_ = nullptr;
    QVector<GridColumn> columns_;
    bool autoColumns_ = true;  // no columns given: one per dataset field
    QVector<int> fieldOfColumn_;
    QVector<bool> emptyDateColumn_;
    QVector<bool> amountColumn_;
    QVector<bool> amountTextColumn_;
    QSet<QString> amountTextFields_;  // lower case
    std::function<bool(int)> isAmountRow_;
    QSet<QString> emptyDateFields_;  // lower case
    RowColor rowColor_;
    bool editable_ = false;
    RowFeed feed_;
    bool fed_ = false;  // rows come in parts: the view sees shown_ of them
    int shown_ = 0;
    QVector<FieldKind> kinds_;  // as bound: a part may settle a kind the first left open
    QHash<QString, double> fieldSums_;  // lower case

    // Painting asks for foreground and background of every cell of a row in turn:
    // the row's colours are asked of the callback once.
    mutable int colorRow_ = -1;
    mutable bool colorSet_ = false;
    mutable QColor colorText_, colorBack_;
    mutable QVector<double> sums_;
    mutable QVector<bool> sumValid_;
};
