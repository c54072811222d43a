#pragma once
#include <QDialog>
#include <QVector>

namespace Ui { class TFrmDataClear; }
class QCheckBox;

// Empties the ticked tables in one step.
class TFrmDataClear : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDataClear(QWidget* parent = nullptr);
    ~TFrmDataClear() override;

    // The boxes in the order their statements run.
    const QVector<QCheckBox*>& boxes() const { return boxes_; }

private slots:
    void btnAllClick();
    void btnNoneClick();
    void btnOKClick();

private:
    // While the contracts are ticked their six record boxes stay ticked.
    void followContracts();

    Ui::TFrmDataClear* ui;
    QVector<QCheckBox*> boxes_;
};
