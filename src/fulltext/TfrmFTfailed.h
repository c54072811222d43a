#pragma once
#include "fulltext/FullTextStore.h"

#include <QDialog>
#include <functional>

namespace Ui { class TfrmFTfailed; }

// "识别失败的文档": the documents whose text could not be read, with the
// reason and when. "重试" queues the selected ones to be read again; Enter on
// a row opens the document's page of its contract through `open`.
class TfrmFTfailed : public QDialog {
    Q_OBJECT
public:
    using Opener = std::function<void(const FullText::Hit&)>;
    explicit TfrmFTfailed(Opener open, QWidget* parent = nullptr);
    ~TfrmFTfailed() override;

    void LoadList();     // reads the failures again
    void btnRetryClick();
    void OpenCurrent();  // Enter or a double click on a row
    const QList<FullText::Failure>& failures() const { return failures_; }

private:
    Ui::TfrmFTfailed* ui;
    Opener open_;
    QList<FullText::Failure> failures_;
};
