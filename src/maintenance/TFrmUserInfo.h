/*
 * Declares the dialog that edits the SysInfo company record, with inputs() and setInputs()
 * converting between its widgets and a CompanyRecord.
 */
#pragma once
#include "maintenance/CompanyInfo.h"

#include <QDialog>

namespace Ui { class TFrmUserInfo; }

// The company's particulars (the SysInfo row).
class TFrmUserInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserInfo(QWidget* parent = nullptr);
    ~TFrmUserInfo() override;

    CompanyRecord inputs() const;
    void setInputs(const CompanyRecord& r);

private slots:
    void btnClearClick();
    void btnModifyClick();
    void btnSaveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Slot for the profile's textChanged that cuts the text to its column width.
    void limitProfile();

    Ui::TFrmUserInfo* ui;
};
