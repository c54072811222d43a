/*
 * Holds the fixed table of change items, pairing each displayed text with the Contract column it
 * changes, its input page, pick aid and code list type, plus lookups over it.
 * ChangeRecord::fromRow reads a t_BGrec row. ChangeStore reads a contract's current value for an
 * item, saves change records through RecordSave, optionally writing the after value into the
 * contract as that save's afterWrite step, and records approvals. Column names reach SQL only from
 * the table; every value is bound.
 */
#include "details/ChangeStore.h"

#include "data/PubUnit.h"
#include "platform/db/Connection.h"
#include "widgets/DataGrid.h"

#include <array>

namespace ChangeItems {
namespace {
using P = Page;
using A = Aid;
// The order is the order of the item list; the column names are never user text.
constexpr std::array<Item, kCount> kItems{{
    {"合同名称", "F_name", P::Text, A::None, nullptr},
    {"合同类型", "F_type", P::Text, A::ContractType, nullptr},
    {"业务员", "F_empName", P::Selection, A::None, "empname"},
    {"签订日期", "F_date", P::Date, A::None, nullptr},
    {"所属部门", "F_dept", P::Selection, A::None, "dept"},
    {"合同金额", "F_totalprice", P::Number, A::None, nullptr},
    {"币种", "F_priceUnit", P::Selection, A::None, "priceunit"},
    {"合同开始日期", "F_beginDate", P::Date, A::None, nullptr},
    {"合同截止日期", "F_endDate", P::Date, A::None, nullptr},
    {"甲方单位", "F_client1", P::Text, A::Client, nullptr},
    {"乙方单位", "F_client2", P::Text, A::Client, nullptr},
    {"合同主要内容", "F_memo1", P::Text, A::None, nullptr},
}};
}

// std::array::at throws std::out_of_range for an index outside 0 to kCount-1, so callers test for
// -1 first.
const Item& at(int index) { return kItems.at(static_cast<size_t>(index)); }

int indexOf(const QString& text)
{
    // Stored texts are matched after trimming: " 币种 " gives 6; any text not in the table gives -1.
    const QString t = text.trimmed();
    for (int i = 0; i < kCount; ++i)
        if (t == QString::fromUtf8(kItems[static_cast<size_t>(i)].text)) return i;
    return -1;
}

QStringList texts()
{
    QStringList out;
    for (const Item& i : kItems) out << QString::fromUtf8(i.text);
    return out;
}

void showAmountsInList(DataGrid* grid)
{
    grid->setAmountTextRows({QStringLiteral("F_BGbegin"), QStringLiteral("F_BGend")}, [grid](int row) {
        const Dataset* ds = grid->dataset();
        // Without a dataset or an F_BGitem column no row counts as an amount row.
        const int item = ds ? ds->fieldIndex(QStringLiteral("F_BGitem")) : -1;
        // Only rows whose item is the contract amount show their before and after as amounts;
        // other items keep plain text.
        return item >= 0 && indexOf(ds->text(row, item)) == kAmount;
    });
}

QString amountText(double value)
{
    // Four places, then trailing zeros and a bare point are dropped: 1234.5 gives "1234.5000",
    // then "1234.5"; 100 gives "100".
    QString s = QString::number(value, 'f', 4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A tiny negative such as -0.00001 rounds to "-0.0000" and trims to "-0", which becomes "0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}
}

ChangeRecord ChangeRecord::fromRow(const Dataset& ds, int row)
{
    ChangeRecord r;
    if (row < 0 || row >= ds.rowCount()) return r;
    auto text = [&](const char* field) {
        const int col = ds.fieldIndex(QLatin1String(field));
        // A column the dataset lacks reads as empty text, so narrower queries still load.
        return col < 0 ? QString() : ds.text(row, col);
    };
    r.stDate = text("F_STdate").left(10);
    r.item = text("F_BGitem");
    r.before = text("F_BGbegin");
    r.after = text("F_BGend");
    r.reason = text("F_BGreason");
    r.stEmp = text("F_STemp");
    r.memo1 = text("F_memo1");
    r.operName = text("F_operName");
    r.editDate = text("F_editDate").left(10);
    r.bgDate = text("F_BGdate").left(10);
    r.pzEmp = text("F_PZemp");
    return r;
}

namespace ChangeStore {
namespace {
QString column(int item) { return QString::fromLatin1(ChangeItems::at(item).column); }

// The after text as the contract's column takes it: the amount as a number.
QVariant contractBound(int item, const QString& after)
{
    if (item == ChangeItems::kAmount) return after.trimmed().isEmpty() ? 0.0 : after.trimmed().toDouble();
    return after.trimmed();
}
}

QVariant contractValue(Connection& c, qint64 cltId, int item)
{
    // An out-of-range item answers like a missing contract, with a null value.
    if (item < 0 || item >= ChangeItems::kCount) return {};
    const Dataset ds = c.query(QStringLiteral("select %1 as f_name from Contract where F_cltID = ?").arg(column(item)),
                               {cltId});
    if (ds.isEmpty()) return {};
    const QVariant v = ds.value(0, 0);
    // A null column is an empty value, not a missing contract.
    return v.isNull() ? QVariant(QString()) : v;
}

SaveResult save(Connection& c, const SaveRequest& q, qint64* savedId)
{
    const ChangeRecord& r = q.record;
    RecordSave::RecordWrite w;
    w.table = QStringLiteral("t_BGrec");
    w.cltId = q.contract.cltId;
    w.id = q.id;
    w.moveContract = q.fromManager;
    // The code and name are copied on insert, and by the manager's editor (which may move the record) on change.
    if (q.id == 0 || q.fromManager) {
        w.columns << QStringLiteral("F_HTcode") << QStringLiteral("F_HTname");
        w.values << q.contract.code.trimmed() << q.contract.name.trimmed();
    }
    w.columns << QStringLiteral("F_STdate") << QStringLiteral("F_BGitem") << QStringLiteral("F_BGbegin")
              << QStringLiteral("F_BGend") << QStringLiteral("F_BGreason") << QStringLiteral("F_STemp")
              << QStringLiteral("F_memo1") << QStringLiteral("F_PZdate") << QStringLiteral("F_operName")
              << QStringLiteral("F_editDate") << QStringLiteral("F_BGdate");
    w.values << r.stDate << r.item.trimmed() << r.before.trimmed() << r.after.trimmed() << r.reason.trimmed()
             << r.stEmp.trimmed() << r.memo1.trimmed() << kEmptyDate << r.operName.trimmed() << r.editDate << r.bgDate;
    // A new record starts unapproved; a changed one keeps its approver.
    if (q.id == 0) {
        w.columns << QStringLiteral("F_PZemp");
        w.values << QString();
    }
    // The item comes from the record's text; a text outside the table gives -1.
    const int item = ChangeItems::indexOf(r.item);
    if (q.applyToContract) {
        w.afterWrite = [item, after = r.after, cltId = q.contract.cltId](Connection& cn, qint64) {
            // With no known item there is no column to write, reported as ContractGone.
            if (item < 0) return SaveResult::ContractGone;
            cn.exec(QStringLiteral("update Contract set %1 = ? where F_cltID = ?").arg(column(item)),
                    {contractBound(item, after), cltId});
            // No matching contract row changes nothing and gives ContractGone.
            return cn.changes() == 1 ? SaveResult::Saved : SaveResult::ContractGone;
        };
    }
    return RecordSave::save(c, w, savedId);
}

SaveResult setApproval(Connection& c, qint64 id, const QString& approver, const QString& date)
{
    c.exec(QStringLiteral("update t_BGrec set F_PZemp = ?, F_PZdate = ? where F_ID = ?"), {approver, date, id});
    // No record with that id changes nothing and gives RecordGone.
    return c.changes() == 1 ? SaveResult::Saved : SaveResult::RecordGone;
}
}
