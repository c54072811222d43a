/*
 * Reads contract facts from list rows, builds the picker's statement from a filter, narrows an
 * already read list in memory by the same search texts and runs the picker dialog. The filter's
 * scope comes from the signed-in operator through forOperator; ContractPickerQuery turns scope,
 * search texts and grouping into a statement with bound values. NarrowContractPicks repeats the
 * text matches on a list read without them. PickContract returns new facts and a key only when the
 * dialog is accepted with a contract chosen.
 */
#include "details/ContractPicker.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/PubUnit.h"
#include "details/TDlgContractXz.h"
#include "platform/Messages.h"

ContractFacts ContractFacts::fromRow(const Dataset& ds, int row, const QString& dateField)
{
    ContractFacts f;
    // An out-of-range row yields the default facts with key -1.
    if (row < 0 || row >= ds.rowCount()) return f;
    auto text = [&](const QString& field) {
        const int col = ds.fieldIndex(field);
        return col < 0 ? QString() : ds.text(row, col);
    };
    auto date = [&](const QString& field) {
        const QString t = text(field);
        return IsEmptyDate(t) ? QString() : t;
    };
    const int key = ds.fieldIndex(QStringLiteral("F_cltID"));
    // A missing or null link column gives key 0, not -1: a row was read but it carries no link,
    // which requireContract refuses with its own message.
    f.cltId = key < 0 || ds.isNull(row, key) ? 0 : ds.integer(row, key);
    f.code = text(QStringLiteral("F_code"));
    f.name = text(QStringLiteral("F_name"));
    f.type = text(QStringLiteral("F_type"));
    f.date = date(dateField);
    const int price = ds.fieldIndex(QStringLiteral("F_totalPrice"));
    f.totalPrice = price < 0 ? 0.0 : ds.number(row, price);
    f.priceUnit = text(QStringLiteral("F_priceUnit"));
    f.beginDate = date(QStringLiteral("F_beginDate"));
    f.endDate = date(QStringLiteral("F_endDate"));
    f.dept = text(QStringLiteral("F_dept"));
    f.status = text(QStringLiteral("F_status"));
    f.empName = text(QStringLiteral("F_empName"));
    return f;
}

ContractPickFilter ContractPickFilter::forOperator()
{
    ContractPickFilter f;
    // Admins get scope 0 whatever ScopeFlag holds.
    f.scope = AppState().isAdmin() ? 0 : AppState().ScopeFlag;
    f.operName = AppState().OperName;
    f.deptList = AppState().DeptList;
    return f;
}

SqlWithParams ContractPickerQuery(const ContractPickFilter& f)
{
    SqlWithParams q;
    q.sql = QStringLiteral("select * from contract where (1=1) ");
    if (f.scope == 1) {
        q.sql += QStringLiteral("and (F_empName = ?) ");
        q.params << f.operName;
    } else if (f.scope == 2) {
        // Scope 2 turns the stored department list into one bound placeholder per name.
        const QStringList depts = TdmData::deptNames(f.deptList);
        q.sql += QStringLiteral("and (F_dept in (%1)) ").arg(TdmData::placeholders(static_cast<int>(depts.size())));
        for (const QString& d : depts) q.params << d;
    }
    const struct { const QString& text; const char* column; } searches[] = {
        {f.name, "F_name"}, {f.code, "F_code"}, {f.content, "F_memo1"}};
    for (const auto& s : searches) {
        if (s.text.isEmpty()) continue;
        // Each non-empty text adds one and-joined like-term with backslash as escape character;
        // LikeAnywhere builds its pattern so the text is matched anywhere in the column.
        q.sql += QStringLiteral("and %1 like ? ESCAPE '\\' ").arg(QLatin1String(s.column));
        q.params << LikeAnywhere(s.text);
    }
    if (!f.groupValue.isEmpty()) {
        static const char* const kColumns[] = {"F_status", "F_empName", "F_dept"};
        // groupType outside 0 to 2 is clamped, so 5 filters on F_dept and -1 on F_status.
        q.sql += QStringLiteral("and %1 = ? ").arg(QLatin1String(kColumns[qBound(0, f.groupType, 2)]));
        q.params << f.groupValue;
    }
    q.sql += QStringLiteral("order by f_code");
    return q;
}

void NarrowContractPicks(Dataset& list, const ContractPickFilter& f)
{
    struct Term {
        int col;
        QByteArray text;
    };
    // Only non-empty texts become terms, and a row stays only when every term matches, as with the
    // and-joined like-terms of the statement.
    std::vector<Term> terms;
    const struct { const QString& text; const char* column; } searches[] = {
        {f.name, "F_name"}, {f.code, "F_code"}, {f.content, "F_memo1"}};
    for (const auto& s : searches)
        if (!s.text.isEmpty()) terms.push_back({list.fieldIndex(QLatin1String(s.column)), s.text.toUtf8()});
    list.narrow([&list, &terms](int stored) {
        for (const Term& t : terms)
            if (!list.storedContains(stored, t.col, t.text)) return false;
        return true;
    });
}

qint64 PickContract(qint64 key, PickTarget target, ContractFacts* facts, QWidget* parent)
{
    Q_UNUSED(target);  // every target editor takes the same facts
    TDlgContractXz dlg(parent);
    dlg.Prepare();
    // A rejected dialog returns the given key unchanged and leaves *facts as it was.
    if (execModal(&dlg) != QDialog::Accepted) return key;
    ContractFacts chosen;
    if (!dlg.chosen(&chosen)) return key;
    // facts may be null; the chosen key is returned either way.
    if (facts) *facts = chosen;
    return chosen.cltId;
}
