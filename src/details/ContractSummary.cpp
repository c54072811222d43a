/*
 * Formats one contract row as labelled lines for the detail editors' read-only summary box;
 * ContractSummary feeds it the list's current row.
 */
#include "details/ContractSummary.h"

#include "data/PubUnit.h"
#include "platform/db/Dataset.h"
#include "widgets/MoneyEdit.h"

#include <QPlainTextEdit>

QString ContractSummaryText(const Dataset& contracts, int row)
{
    if (row < 0 || row >= contracts.rowCount()) return {};
    // date marks the lines left out when their value is an empty date.
    struct Line { const char* label; const char* field; bool date; };
    static const Line lines[] = {
        {"  合同编号:", "F_code", false},     {"  合同名称:", "F_name", false},      {"  合同类型:", "F_type", false},
        {"  业 务 员:", "F_empName", false},  {"  签订日期:", "F_date", false},      {"  合同金额:", "F_totalprice", false},
        {"  币种:", "F_priceUnit", false},    {"  开始日期:", "F_beginDate", true},  {"  截止日期:", "F_endDate", true},
        {"  甲方单位:", "F_client1", false},  {"  乙方单位:", "F_client2", false},   {"  合同状态:", "F_status", false},
    };
    QStringList out;
    for (const Line& l : lines) {
        const int col = contracts.fieldIndex(QLatin1String(l.field));
        QString value = col < 0 ? QString() : contracts.text(row, col);
        // An amount field holding a value is shown through MoneyText; a null amount keeps its
        // plain text.
        if (col >= 0 && IsAmountField(QLatin1String(l.field)) && !contracts.isNull(row, col))
            value = MoneyText(contracts.number(row, col));
        // Only the begin and end dates are flagged, so the signing date line stays even when
        // empty.
        if (l.date && IsEmptyDate(value)) continue;
        out << QString::fromUtf8(l.label) + value;
    }
    return out.join(QLatin1Char('\n'));
}

void ContractSummary(QPlainTextEdit* box, const Dataset& contracts)
{
    if (!box) return;
    box->clear();
    box->setReadOnly(true);
    // An empty or exhausted list leaves the box cleared.
    if (!contracts.eof()) box->setPlainText(ContractSummaryText(contracts, contracts.recNo()));
}
