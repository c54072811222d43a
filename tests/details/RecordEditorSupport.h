#pragma once
#include "support/Fixture.h"

#include "platform/db/Connection.h"
#include "widgets/DataGrid.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Presses "确定"; the dialog's result tells whether it closed with OK.
inline int pressOk(QDialog* d)
{
    d->setResult(0);
    child<QPushButton>(d, "Button1")->click();
    return d->result();
}

// Two contracts and the lists a detail editor works on: the contract list
// (current row: contract 1), the tab's records of the current contract, and a
// manager's list of every record with the contract columns.
class RecordEditorTest : public KorvanTest {
protected:
    // `tabSql` lists one contract's records (bound F_cltID), `managerSql` all of them.
    void prepare(const QString& table, const QString& tabSql, const QString& managerSql)
    {
        table_ = table;
        tabSql_ = tabSql;
        managerSql_ = managerSql;
        for (int n : {1, 2})
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_date,F_empName,F_beginDate) "
                                     "values(?,?,?,'2026-01-05',?,'2026-01-01')"),
                      {n, QStringLiteral("HT-%1").arg(n), n == 1 ? QStringLiteral("甲合同") : QStringLiteral("乙合同"),
                       n == 1 ? QStringLiteral("王五") : QStringLiteral("赵六")});
        contracts = db().query(QStringLiteral("select * from Contract order by F_cltID"));
        contracts.first();
        recordGrid.setDataset(&records);
        managerGrid.setDataset(&manager);
        reopenTab(0);
        reopenManager();
    }
    void reopenTab(qint64 id)
    {
        records = db().query(tabSql_ + QStringLiteral(" order by F_ID"), {contracts.integer(QStringLiteral("F_cltID"))});
        recordGrid.refresh();
        if (!records.isEmpty()) recordGrid.setCurrentRow(0);
        const int row = records.find(records.fieldIndex(QStringLiteral("F_ID")), id);
        if (row >= 0) recordGrid.setCurrentRow(row);
    }
    void reopenManager()
    {
        manager = db().query(managerSql_);
        managerGrid.refresh();
        if (!manager.isEmpty()) managerGrid.setCurrentRow(0);
    }
    QString stored(const char* column, qint64 id)
    {
        return db().scalar(QStringLiteral("select %1 from %2 where F_ID = ?").arg(QLatin1String(column), table_), {id})
            .toString();
    }
    int count() { return db().scalar(QStringLiteral("select count(*) from %1").arg(table_)).toInt(); }
    qint64 currentId() { return records.integer(QStringLiteral("F_ID")); }
    // Answers the contract picker: narrows by the code and confirms the first row.
    void pickContract(const QString& code)
    {
        modals.expect(QStringLiteral("TDlgContractXz"), [code](QDialog* d) {
            child<QLineEdit>(d, "edtCode")->setText(code);
            child<QPushButton>(d, "btnOK")->click();
            return d->result();
        });
    }
    template <class Editor>
    std::unique_ptr<Editor> tabEditor(int mode)
    {
        auto e = std::make_unique<Editor>(contracts, &recordGrid, [this](qint64 id) { reopenTab(id); });
        e->SetEditMode(mode == 1);
        e->LoadFields(mode == 1);
        return e;
    }
    template <class Editor>
    std::unique_ptr<Editor> managerEditor(int mode)
    {
        auto e = std::make_unique<Editor>(&managerGrid, [this] { reopenManager(); });
        e->SetEditMode(mode == 1);
        e->LoadFields(mode == 1);
        return e;
    }

    Dataset contracts, records, manager;
    DataGrid recordGrid, managerGrid;

private:
    QString table_, tabSql_, managerSql_;
};
