#pragma once
#include "reports/ReportLayout.h"
#include "reports/ReportServices.h"

#include <QDialog>
#include <memory>

namespace Ui { class TfrmReportDesign; }
class QTimer;
class QTreeWidgetItem;
class ReportPageView;

// "报表设计": a visual page ("可视": page, title lines, the list's columns, font
// sizes) that writes the template, and the template text itself ("高级") with
// the datasets' fields and the variables to insert, beside a live preview on the
// window's real data; "保存" into Qr and "恢复默认". The text is what is stored:
// a text the visual page did not write opens in "高级" and is kept as it is.
// Closing with unsaved changes asks first.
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
    void refreshPreview();  // the live preview, at once, up to its last page
    QString previewMessage() const;  // the reason the preview failed, or empty
    ReportPageView* previewView() const { return view_; }
    // The insert text of the field list's entry named `label` under `parent` (tests).
    QString insertTextOf(const QString& parent, const QString& label) const;

    // True when the visual page can edit the template (the text is exactly what
    // it writes); the note shown otherwise.
    bool visualEditable() const { return visualOk_; }
    QString noteText() const;
    const ReportLayout& layout() const { return layout_; }

    void reject() override;  // asks about unsaved changes

private:
    void fillFieldTree();
    void insertFromTree(QTreeWidgetItem* item);
    void paperChanged();
    void showFileName();
    void updatePageLabel();
    void preparePreview(int pages);
    void textEdited();
    void checkVisual();
    void fillVisual();
    void fillColumns();
    void readVisual();
    void readColumns();
    void moveColumn(int delta);
    void regenerate();
    QString fieldTitle(const QString& field) const;

    Ui::TfrmReportDesign* ui;
    ReportJob job_;
    ReportInput input_;
    QString savedText_;
    bool fromDefault_ = false;
    std::unique_ptr<PreparedReport> preview_;
    ReportPageView* view_;
    QTimer* refreshTimer_;  // a change shown on the page in view
    QTimer* fullTimer_;     // then on every page
    bool loading_ = false;
    bool filling_ = false;  // the visual page is being filled from the layout
    bool visualOk_ = false;
    ReportLayout layout_;
};
