#pragma once
#include <QDialog>
#include <QString>
#include <functional>

namespace Ui { class TFrmReportGl; }

// "报表管理器": the nine reports of the current contract and the contract list;
// "设计" opens the designer and "预览" the preview of the selected one. Both do
// nothing while no entry is selected or the contract list is empty.
class TFrmReportGl : public QDialog {
    Q_OBJECT
public:
    // What the main window does for a template name.
    struct Actions {
        std::function<bool()> hasContracts;
        std::function<void(const QString& name)> preview;
        std::function<void(const QString& name)> design;
    };

    TFrmReportGl(Actions actions, QWidget* parent = nullptr);
    ~TFrmReportGl() override;

    // The template name of each entry, in list order.
    static QString templateOf(int entry);

    void btnDesignClick();
    void btnPreviewClick();

private:
    QString selectedTemplate() const;

    Ui::TFrmReportGl* ui;
    Actions actions_;
};
