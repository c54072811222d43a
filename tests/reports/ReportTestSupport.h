#pragma once
#include "support/Fixture.h"

#include "platform/report/ReportEngine.h"
#include "widgets/DataGrid.h"

#include <QProcess>
#include <QStandardPaths>
#include <memory>

// Reports are checked through what a reader of the PDF sees.
class ReportTest : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }

    // The text of a PDF with all white space removed, so that a value wrapped
    // inside a narrow cell still reads as one piece.
    static QString pdfText(const QString& pdf, bool squeeze = true)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        QString t = QString::fromUtf8(p.readAllStandardOutput());
        if (squeeze) t.remove(QRegularExpression(QStringLiteral("\\s")));
        return t;
    }

    static int pdfPages(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(30000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
        return 0;
    }

    static QString squeezed(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

    // Prepares and writes a report to PDF; fails the test on an error.
    QString writePdf(const ReportInput& in, const QString& base)
    {
        PreparedReport r;
        EXPECT_EQ(r.prepare(in), PreparedReport::Ok) << r.error().toStdString();
        const QString file = home() + QLatin1Char('/') + base + QStringLiteral(".pdf");
        QString error;
        EXPECT_TRUE(r.writePdf(file, &error)) << error.toStdString();
        return file;
    }

    // A grid over a statement, with (field, title) columns; money fields formatted.
    void showList(const QString& sql, const QList<QPair<const char*, const char*>>& columns)
    {
        ds = db().query(sql);
        QVector<GridColumn> cols;
        for (const auto& c : columns) {
            GridColumn g = makeGridColumn(c.first, c.second, 90);
            if (QString::fromLatin1(c.first).endsWith(QLatin1String("price"), Qt::CaseInsensitive)) g.displayFormat = QStringLiteral(",0.00");
            cols << g;
        }
        grid = std::make_unique<DataGrid>();
        grid->setColumns(cols);
        grid->setDataset(&ds);
    }

    Dataset ds;
    std::unique_ptr<DataGrid> grid;
};
