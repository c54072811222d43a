#pragma once
#include "maintenance/ExcelImport.h"
#include "platform/SpreadsheetReader.h"
#include "platform/db/Dataset.h"

#include <QDialog>

namespace Ui { class TfrmExcelImport; }
class DataGrid;

// The import wizard "Excel 数据导入": prepare (step 0), source sheet (1), column
// mapping (2), preview (3) and the write ("完成", 4) into the contract or
// client table. Mapping changes last while the wizard is open.
class TfrmExcelImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExcelImport(const QString& target, QWidget* parent = nullptr);
    ~TfrmExcelImport() override;

    int step() const { return step_; }
    const QString& samplePath() const { return sample_; }
    Dataset& preview() { return preview_; }
    DataGrid* previewGrid() const;
    const QVector<ExcelImport::Mapping>& mapping() const { return mapping_; }
    const ExcelImport::WriteResult& lastWrite() const { return lastWrite_; }

public slots:
    // Each handler reports a failure in one message and leaves the wizard
    // open on a step it can go on from; nothing is written but by "完成".
    void btnNextClick();
    void btnPriorClick();
    void btnOpenSampleClick();
    void btnOpenSourceClick();
    // The preview's context menu.
    void batchChangeColumn();  // "批量修改当前所选列"
    void deleteSelectedRows(); // "删除当前指定所选行"

private:
    void enterStep(int step);
    void showStep(int step);
    void ensureMapping();
    bool openSource();
    bool loadSheet(int index);
    void fillMapping();
    bool buildPreview();
    void checkPreview();
    void showCheck(const ExcelImport::CheckResult& r);
    void writeRows();
    void writeChecked();
    void setupPreviewColumns();
    void progress(int done, int total);

    Ui::TfrmExcelImport* ui;
    QString target_, sample_;
    int step_ = 0;
    SpreadsheetReader reader_;
    SheetTable sheet_;
    Dataset sourceRows_;
    Dataset preview_;
    QVector<ExcelImport::Mapping> mapping_;
    bool mappingLoaded_ = false;
    ExcelImport::WriteResult lastWrite_;
};
