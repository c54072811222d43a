#pragma once
#include "platform/db/Dataset.h"
#include "reports/DetailLists.h"

#include <QDialog>

namespace Ui { class TfrmBGdetailTJ; }
class DataGrid;
class QComboBox;
class StatListWindow;

// "合同变更记录查询统计列表": the change records of every contract the operator
// may see, filtered by their own fields, by change date.
class TfrmBGdetailTJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBGdetailTJ(QWidget* parent = nullptr);
    ~TfrmBGdetailTJ() override;

    BGFilterValues values() const;
    DataGrid* grid() const;
    StatListWindow* shape() const { return shape_; }
    const Dataset& list() const { return QryMain; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int compute();
    void refill(QComboBox* combo, const QString& codeListType, bool keepWhenEmpty);

    Ui::TfrmBGdetailTJ* ui;
    StatListWindow* shape_ = nullptr;
    Dataset QryMain;
};
