// Importing 10,000 contract rows from a workbook: read, preview, check and one
// all-or-nothing write, as the import wizard does them after "完成". Each
// iteration starts from a fresh empty database so the write is comparable.
#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "maintenance/ExcelImport.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Eighteen headings in the order writeWorkbook fills its cells, so cell c of each row lands under
// heading c; reordering one list without the other shifts every value into the wrong column.
const char* const kHeadings[] = {"合同编号", "合同名称", "合同类型", "业务员", "签订日期", "合同金额", "开始日期",
                                 "截止日期", "合同状态", "甲方单位", "甲方负责人", "乙方单位", "乙方负责人", "币种",
                                 "所属部门", "收付标志", "主要内容", "异常描述"};

// Row 0 holds the headings and rows 1..rows the contracts; the result is whatever finish()
// reports.
bool writeWorkbook(const QString& path, int rows)
{
    SpreadsheetWriter w(path, QStringLiteral("合同"));
    const int n = static_cast<int>(std::size(kHeadings));
    for (int c = 0; c < n; ++c) w.writeHeading(0, c, QString::fromUtf8(kHeadings[c]));
    for (int r = 1; r <= rows; ++r) {
        // Month is 1 + r % 12 and day is 1 + r % 28, so every date is valid. For example, r = 13
        // gives "2026-02-14".
        const QString day = QStringLiteral("2026-%1-%2").arg(1 + r % 12, 2, 10, QLatin1Char('0')).arg(1 + r % 28, 2, 10, QLatin1Char('0'));
        // Codes are padded to six digits, so they stay distinct up to 999999 rows. The amount is
        // 1000 + (r % 997) * 13.5, so r = 2 gives 1027.00. Two rows in three get 收, and the last
        // column stays empty.
        const QString cells[] = {QStringLiteral("IMP-%1").arg(r, 6, 10, QLatin1Char('0')),
                                 QStringLiteral("导入合同第%1号，办公设备采购").arg(r), QStringLiteral("采购合同"),
                                 QStringLiteral("张三"), day, QString::number(1000 + r % 997 * 13.5, 'f', 2), day,
                                 QStringLiteral("2027-12-31"), QStringLiteral("执行中"), QStringLiteral("示例甲方有限公司"),
                                 QStringLiteral("李四"), QStringLiteral("示例乙方有限公司"), QStringLiteral("王五"),
                                 QStringLiteral("人民币"), QStringLiteral("销售部"),
                                 r % 3 ? QStringLiteral("收") : QStringLiteral("付"), QStringLiteral("主要内容说明"), QString()};
        for (int c = 0; c < n; ++c) w.writeText(r, c, cells[c]);
    }
    return w.finish();
}

// The workbook is written once, outside the loop; each iteration times the read, the preview and
// the write.
void importRows(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("import.xlsx"));
    if (!writeWorkbook(workbook, rows)) {
        state.SkipWithError("cannot write the workbook");
        return;
    }
    // The counter gives each iteration its own file name, so every write starts on a new empty
    // database.
    int run = 0;
    for (auto _ : state) {
        // Creating the database and its schema is paused, so it stays out of the import's time.
        state.PauseTiming();
        const QString file = dir.filePath(QStringLiteral("run%1.mdb").arg(run++));
        auto c = Connection::open(file, Schema::databasePassword(), Connection::OpenMode::Create);
        Schema::create(*c);
        state.ResumeTiming();

        SpreadsheetReader reader;
        SheetTable table;
        if (!reader.open(workbook) || !reader.readSheet(0, &table)) {
            state.SkipWithError(reader.error().toUtf8().constData());
            return;
        }
        const QVector<ExcelImport::Mapping> mapping = ExcelImport::LoadMapping(*c, QStringLiteral("contract"));
        Dataset preview;
        QString bad;
        if (!ExcelImport::BuildPreview(table, mapping, QStringLiteral("contract"), &preview, &bad)) {
            state.SkipWithError(bad.toUtf8().constData());
            return;
        }
        const ExcelImport::WriteResult w = ExcelImport::Write(*c, QStringLiteral("contract"), mapping, preview);
        // A write that fails or stores fewer rows than the workbook holds ends the benchmark
        // instead of reporting a partial import.
        if (!w.ok || w.written != rows) {
            state.SkipWithError("the import did not write every row");
            return;
        }
        // The connection is closed before its file is removed, all untimed.
        state.PauseTiming();
        c.reset();
        QFile::remove(file);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(importRows)->Name("import")->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

BENCHMARK_MAIN();
