#pragma once
#include "reports/ReportServices.h"

#include <QDialog>
#include <memory>

namespace Ui { class TfrmReportDesign; }
class QTimer;
class QTreeWidgetItem;
class ReportPageView;

// "报表设计": the template text beside a live preview on the window's real
// data, the datasets' fields and the variables to insert, "保存" into Qr and
// "恢复默认". Closing with unsaved changes asks first.
class TfrmReportDesign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportDesign(QWidget* parent = nullptr);
    ~TfrmReportDesign() override;

    // Loads the job's template (the shipped default when the file is missing).
    void setJob(const ReportJob& job);

    QString templateText() const;
    void setTemplateText(const QString& text);  // as if typed
    bool isModified() const;
    QString templateFile() const;               // where "保存" writes

    bool tbSaveClick();     // false when the file could not be written (the text stays)
    void tbDefaultClick();
    void tbPreviewClick();
    void refreshPreview();  // the live preview, at once
    QString previewMessage() const;  // the reason the preview failed, or empty
    ReportPageView* previewView() const { return view_; }
    // The insert text of the field list's entry named `label` under `parent` (tests).
    QString insertTextOf(const QString& parent, const QString& label) const;

    void reject() override;  // asks about unsaved changes

private:
    void fillFieldTree();
    void insertFromTree(QTreeWidgetItem* item);
    void paperChanged();
    void showFileName();
    void updatePageLabel();

    Ui::TfrmReportDesign* ui;
    ReportJob job_;
    ReportInput input_;
    QString savedText_;
    bool fromDefault_ = false;
    std::unique_ptr<PreparedReport> preview_;
    ReportPageView* view_;
    QTimer* refreshTimer_;
    bool loading_ = false;
};
