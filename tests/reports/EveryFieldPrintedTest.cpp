#include "reports/ReportTestSupport.h"

#include "contracts/ContractBrowser.h"
#include "contracts/ContractQuery.h"
#include "contracts/ContractReports.h"
#include "data/AppState.h"
#include "data/ReportServices.h"
#include "data/Schema.h"
#include "data/PubUnit.h"
#include "platform/report/ReportFiles.h"

#include <QFile>

// One contract whose every column, and one row of each detail list, holds a
// value of its own, printed through every contract template as the main
// window offers it: with no filter, with a search and with a category chosen
// (whose statements spell the columns in lower case).
namespace {

const char* const kContractTemplates[] = {"frHtXianqing", "frHtShouKuan", "frHtZhiXing", "frHtBianGeng", "frHtList",
                                          "frHTreport1", "frHTreport2", "frHTreport3", "frHTreport4"};
// The dataset each template section reads, and its table.
const QMap<QString, QString> kTableOfSource = {
    {QStringLiteral("frxMain"), QStringLiteral("Contract")},     {QStringLiteral("frxDetail1"), QStringLiteral("t_SKrec")},
    {QStringLiteral("frxDetail2"), QStringLiteral("t_ZXrec")},   {QStringLiteral("frxDetail3"), QStringLiteral("t_TXrec")},
    {QStringLiteral("frxDetail4"), QStringLiteral("t_BGrec")},   {QStringLiteral("frxDetail5"), QStringLiteral("t_TPrec")},
    {QStringLiteral("frxDetail6"), QStringLiteral("t_FJrec")}};

enum class Filter { None, Search, Category };
struct Case {
    const char* name;
    Filter filter;
};
const Case kCases[] = {{"NoFilter", Filter::None}, {"Search", Filter::Search}, {"Category", Filter::Category}};

// The fields a template prints inside a dataset's rows or current row: (dataset, field).
QVector<QPair<QString, QString>> printedFields(const QString& text)
{
    QVector<QPair<QString, QString>> out;
    QStringList sections;
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*([#^/&]?)\\s*([^}]*?)\\s*\\}?\\}\\}"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString sigil = m.captured(1), name = m.captured(2);
        if (sigil == QLatin1String("#") || sigil == QLatin1String("^")) sections << sigil + name;
        else if (sigil == QLatin1String("/")) sections.removeLast();
        else if (!name.contains(QLatin1Char('.')) && !name.startsWith(QLatin1Char('_')))
            for (qsizetype i = sections.size() - 1; i >= 0; --i)
                if (sections[i].startsWith(QLatin1Char('#'))
                    && (sections[i].endsWith(QLatin1String(".rows")) || sections[i].endsWith(QLatin1String(".current")))) {
                    out.append({sections[i].mid(1).section(QLatin1Char('.'), 0, 0), name});
                    break;
                }
    }
    return out;
}

class EveryFieldPrinted : public ReportTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (IsSkipped()) return;
        AppState().CompanyName = QStringLiteral("示例贸易有限公司");
        fill(QStringLiteral("Contract"));
        for (const QString& t : kTableOfSource) if (t != QLatin1String("Contract")) fill(t);
        contractId_ = db().scalar(QStringLiteral("select F_ID from Contract")).toLongLong();
        db().exec(QStringLiteral("insert into t_treecode(F_code,F_name,F_likecode,F_flag) values('Zt','类别',?,'type')"),
                  {type_});
    }

    // A row of the table where each column holds its own value; the texts a
    // report may print for it, by folded column name.
    void fill(const QString& table)
    {
        QStringList cols;
        QVariantList values;
        for (const Schema::Table& t : Schema::tables()) {
            if (QString::fromLatin1(t.name) != table) continue;
            for (const Schema::Column& c : t.columns) {
                const QString name = QString::fromLatin1(c.name);
                const QString folded = name.toLower();
                ++n_;
                QVariant v;
                QStringList printed;
                if (folded == QLatin1String("f_cltid")) v = 7;
                else if (folded == QLatin1String("f_gdflag")) v = 0;
                else if (folded == QLatin1String("f_sfflag")) v = 1;
                else if (folded == QLatin1String("f_type") && table == QLatin1String("Contract")) {
                    type_ = QStringLiteral("\\\\Zk%1w").arg(n_, 2, 10, QLatin1Char('0'));
                    v = type_;
                    printed << type_.mid(2);
                } else {
                    switch (c.type) {
                    case Schema::ColType::Text:
                    case Schema::ColType::Memo:
                        v = QStringLiteral("Zk%1w").arg(n_, 2, 10, QLatin1Char('0'));
                        printed << v.toString();
                        break;
                    case Schema::ColType::Date:
                        v = QDate(2025, 1, 1).addDays(n_ * 3).toString(QStringLiteral("yyyy-MM-dd"));
                        printed << v.toString();
                        break;
                    case Schema::ColType::Real:
                        v = 100.0 * n_ + 0.25;
                        printed << QString::number(v.toDouble(), 'f', 2) << FormatFloat(QStringLiteral(",0.00"), v.toDouble());
                        break;
                    default: break;  // keys, numbers, flags and contents print as codes or not at all
                    }
                }
                if (!v.isValid()) continue;
                cols << name;
                values << v;
                if (!printed.isEmpty()) expected_[table].insert(folded, printed);
            }
        }
        db().exec(QStringLiteral("insert into %1(%2) values(%3)")
                      .arg(table, cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  values);
    }

    QString contractCode() const { return expected_.value(QStringLiteral("Contract")).value(QStringLiteral("f_code")).value(0); }

    qint64 contractId_ = 0;
    QString type_;
    QHash<QString, QHash<QString, QStringList>> expected_;  // table -> folded column -> printed forms
    int n_ = 0;
};

TEST_P(EveryFieldPrinted, InEveryContractTemplate)
{
    ContractBrowser b;
    b.firstShow();
    if (GetParam().filter != Filter::None) {
        ContractFilter f = b.currentFilter();
        if (GetParam().filter == Filter::Search) {
            f.searchField = 0;
            f.searchText = contractCode();
        } else {
            f.categoryPath = type_;
        }
        b.showQueryResult(BuildContractQuery(f));
    }
    ASSERT_TRUE(b.locateContract(contractId_));
    for (const char* name : kContractTemplates) {
        QFile file(QStringLiteral(":/korvan/reports/%1.html").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString templateText = QString::fromUtf8(file.readAll());
        auto fields = printedFields(templateText);
        // A list printed as the grid shows it: its shown columns.
        if (templateText.contains(QLatin1String("{{#cells}}")))
            for (const GridColumn& col : b.mainGrid()->columns())
                if (col.visible) fields.append({QStringLiteral("frxMain"), col.fieldName});
        ASSERT_FALSE(fields.isEmpty()) << name;
        const QString text = pdfText(writePdf(MakeReportInput(ContractReports::makeJob(&b, QString::fromLatin1(name), nullptr)),
                                              QString::fromLatin1(name)));
        int checked = 0;
        for (const auto& [source, field] : fields) {
            const QStringList printed = expected_.value(kTableOfSource.value(source)).value(field.toLower());
            if (printed.isEmpty()) continue;
            ++checked;
            const bool found = std::any_of(printed.begin(), printed.end(), [&](const QString& p) { return text.contains(p); });
            EXPECT_TRUE(found) << name << ": " << source.toStdString() << "." << field.toStdString() << " should print "
                               << printed.join(QStringLiteral(" or ")).toStdString();
        }
        EXPECT_GT(checked, 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryFieldPrinted, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every column of the contract list and its detail lists is bound to a field
// of its dataset and titled, whatever spelling the engine hands back.
TEST_F(EveryFieldPrinted, ListColumnsFindTheirFieldsAndTitles)
{
    ContractBrowser b;
    b.firstShow();
    ContractFilter f = b.currentFilter();
    f.searchField = 1;
    f.searchText = QStringLiteral("Zk");
    b.showQueryResult(BuildContractQuery(f));
    ASSERT_TRUE(b.locateContract(contractId_));
    b.OpenDetail(true);
    for (int n : {0, 1, 2, 3, 4, 6}) {
        DataGrid* g = n == 0 ? b.mainGrid() : b.detailGrid(n);
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->dataset(), nullptr);
        for (int c = 0; c < g->columnCount(); ++c) {
            const GridColumn& col = g->columns()[c];
            EXPECT_GE(g->dataset()->fieldIndex(col.fieldName), 0) << "list " << n << ": " << col.fieldName.toStdString();
            EXPECT_NE(col.title, col.fieldName) << "list " << n << " shows the raw name " << col.fieldName.toStdString();
        }
    }
}
}
