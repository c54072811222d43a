/*
 * Runs a wizard that imports a spreadsheet or CSV into the target table. Step 0 picks the file,
 * step 1 reads a sheet into the source grid, step 2 pairs each target field with a sheet heading,
 * and step 3 builds and checks a preview; the press after that writes it. enterStep does each
 * step's work and showStep only switches pages. The mapping is loaded once and then edited in
 * place by the mapping grid's combo boxes. preview_ is what the check colours, the context menu
 * edits and the write stores.
 */
#include "maintenance/TfrmExcelImport.h"

#include "ui_TfrmExcelImport.h"

#include "data/DataDm.h"
#include "details/TDLGeditCurList.h"
#include "maintenance/Maintenance.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "platform/Reported.h"
#include "widgets/MoneyEdit.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>


using namespace ExcelImport;

namespace {
// Page titles for steps 0 to 3; showStep clamps the step, so the write step (4) still shows the
// last title.
const QStringList kPageNames = {QStringLiteral("数据准备"), QStringLiteral("源文件"), QStringLiteral("对应字段"),
                                QStringLiteral("结果预览")};
// The check's note for rows with neither number nor name; preview rows carrying exactly this note
// are painted grey.
const QString kSkippedNote = QStringLiteral("没有编号和名称，不导入");
const QString kImportFailed = QStringLiteral("导入失败，请联系管理人员.....");

// Recognises the check's duplicate-number note by its fixed opening and closing around the number,
// e.g. 编号“A01”重复, whatever the number is.
bool isDuplicateNote(const QString& note)
{
    return note.startsWith(QStringLiteral("编号“")) && note.endsWith(QStringLiteral("”重复"));
}

// Shows the wait cursor for its lifetime; the destructor restores it even when the work inside
// throws.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
}

// Shows the wizard modally; true only when writeChecked reached accept(), that is, rows were
// written.
bool ImportFromExcel(const QString& target, QWidget* parent)
{
    TfrmExcelImport frm(target, parent);
    DispFormPos(&frm, 1);
    return execModal(&frm) == QDialog::Accepted;
}

TfrmExcelImport::TfrmExcelImport(const QString& target, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmExcelImport), target_(target)
{
    ui->setupUi(this);
    // The sample's path depends on the target, so each target has its own sample file in the
    // program folder.
    sample_ = ProgramFolder::file(SampleFileName(target));
    // A database that cannot be read now is reported; the mapping is read again at step 2.
    runReported([this] {
        ensureMapping();
        // A missing sample is written from the just-loaded mapping; an existing one is left as it
        // is.
        if (!QFileInfo::exists(sample_)) WriteSample(sample_, mapping_, target_, nullptr);
    });
    ui->edtSample->setText(QDir::toNativeSeparators(sample_));

    ui->DBGridEh1->setTitleClickSort(false);
    ui->DBGridEh2->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->DBGridEh2->verticalHeader()->setVisible(false);

    DataGrid* grid = ui->DBGridEh3;
    grid->setTitleClickSort(false);
    grid->setMultiSelect(true);
    grid->setEditable(true);
    // Colours a preview row by its check note. No note keeps the default colours (false). The
    // skipped note gives grey, a duplicate note yellow and any other note red. The note column is
    // looked up on each call because preview_ can be replaced.
    grid->setRowColor([this](int row, QColor& text, QColor& background) {
        const int col = preview_.fieldIndex(kNoteField);
        if (col < 0 || row < 0 || row >= preview_.rowCount() || preview_.isNull(row, col)) return false;
        const QString note = preview_.text(row, col);
        text = Qt::black;
        background = note == kSkippedNote ? QColor(0xDD, 0xDD, 0xDD)
                     : isDuplicateNote(note) ? QColor(0xFF, 0xF2, 0xB0) : QColor(0xFF, 0xC8, 0xC8);
        return true;
    });
    // Both actions form the preview's right-click menu through ActionsContextMenu; the object
    // names let them be found by name.
    auto* change = new QAction(QStringLiteral("批量修改当前所选列"), grid->view());
    change->setObjectName(QStringLiteral("miBatchChange"));
    auto* remove = new QAction(QStringLiteral("删除当前指定所选行"), grid->view());
    remove->setObjectName(QStringLiteral("miDeleteRows"));
    grid->view()->addAction(change);
    grid->view()->addAction(remove);
    grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(change, &QAction::triggered, this, &TfrmExcelImport::batchChangeColumn);
    connect(remove, &QAction::triggered, this, &TfrmExcelImport::deleteSelectedRows);

    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmExcelImport::btnNextClick);
    connect(ui->btnPrior, &QPushButton::clicked, this, &TfrmExcelImport::btnPriorClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnOpenSample, &QPushButton::clicked, this, &TfrmExcelImport::btnOpenSampleClick);
    connect(ui->btnOpenSource, &QPushButton::clicked, this, &TfrmExcelImport::btnOpenSourceClick);
    // Picking another sheet reloads the source grid from it; activated fires only on a user's
    // choice, not on the setCurrentIndex calls made while loading.
    connect(ui->cbbSheet, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { runReported([&] { loadSheet(index); }); });
    // A new encoding reopens the file so the CSV is decoded again. openSource sees this combo as
    // sender and takes the encoding from it, then shows sheet 0.
    connect(ui->cbbEncoding, qOverload<int>(&QComboBox::activated), this, [this] {
        runReported([this] {
            if (openSource()) loadSheet(0);
        });
    });
    // The bar is shown only while a preview is built or rows are written.
    ui->ProgressBar1->setVisible(false);
    showStep(0);
}

TfrmExcelImport::~TfrmExcelImport() { delete ui; }

DataGrid* TfrmExcelImport::previewGrid() const { return ui->DBGridEh3; }

// Switches page, title and buttons, doing no other work. Step 4 shows page 3, and Next reads 完成
// from step 3 on, so the next press writes.
void TfrmExcelImport::showStep(int step)
{
    step_ = step;
    ui->PageControl1->setCurrentIndex(std::min(step, 3));
    ui->lblStep->setText(kPageNames[std::min(step, 3)]);
    ui->btnPrior->setEnabled(step > 0);
    ui->btnNext->setText(step >= 3 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void TfrmExcelImport::btnNextClick()
{
    runReported([this] { enterStep(step_ + 1); });
}

void TfrmExcelImport::btnPriorClick()
{
    // Back never goes below step 0 and re-enters the earlier step; going back to 2, for example,
    // rebuilds the mapping grid from mapping_.
    runReported([this] { enterStep(std::max(0, step_ - 1)); });
}

// Loads the mapping once per wizard. A load that throws leaves mappingLoaded_ false, so the next
// call tries again; after a success, edits made in the grid are kept.
void TfrmExcelImport::ensureMapping()
{
    if (mappingLoaded_) return;
    mapping_ = LoadMapping(dmData->ADOcnn(), target_);
    mappingLoaded_ = true;
}

void TfrmExcelImport::btnOpenSampleClick()
{
    runReported([this] {
        // The sample is written again if it was deleted after the wizard opened; the second check
        // covers a write that produced no file.
        if (!QFileInfo::exists(sample_)) {
            ensureMapping();
            WriteSample(sample_, mapping_, target_, nullptr);
        }
        if (!QFileInfo::exists(sample_)) {
            ShowMess(QStringLiteral("例子Excel文件不存在，请检查！"), MessInfo);
            return;
        }
        Desktop::instance().openDocument(sample_);
    });
}

void TfrmExcelImport::btnOpenSourceClick()
{
    runReported([this] {
        // The file dialog starts in the folder of the path already typed, or in the program folder
        // when the box is empty.
        const QString dir = ui->edtSource->text().trimmed().isEmpty() ? ProgramFolder::path()
                                                                      : QFileInfo(ui->edtSource->text().trimmed()).absolutePath();
        const QString picked = Desktop::instance().openFileName(this, QStringLiteral("请选择excel源文件"), dir,
                                                                QStringLiteral("Excel文件 (*.xls *.xlsx *.csv)"));
        // A cancelled dialog returns an empty path and leaves the typed source unchanged.
        if (!picked.isEmpty()) ui->edtSource->setText(QDir::toNativeSeparators(picked));
    });
}

// Does the work of entering a step, then shows it; when the work fails, it shows the step the user
// can retry from.
void TfrmExcelImport::enterStep(int step)
{
    switch (step) {
    case 0: showStep(0); break;
    case 1:
        if (!openSource()) {
            showStep(0);
            return;
        }
        // The encoding combo shows what the reader chose: index 1 for GBK, 0 otherwise.
        ui->cbbEncoding->setCurrentIndex(reader_.csvEncoding() == CsvEncoding::Gbk ? 1 : 0);
        if (!loadSheet(0)) {
            // A sheet over the reading limits: nothing of it to map.
            reader_.close();
            showStep(0);
            return;
        }
        showStep(1);
        break;
    case 2:
        // Entering step 2 rebuilds the mapping grid from the current sheet's headings and resets
        // the preview columns to the mapping's fields.
        ensureMapping();
        fillMapping();
        setupPreviewColumns();
        showStep(2);
        break;
    case 3:
        // A failed build or check keeps the user on the mapping page.
        if (!buildPreview()) {
            showStep(2);
            return;
        }
        showStep(3);
        break;
    default:
        // Any step past 3 is the 完成 press. step_ is not advanced here; writeChecked sets it to 3.
        writeRows();
        break;
    }
}

bool TfrmExcelImport::openSource()
{
    // The previous file is closed first, so a failed open leaves no reader open.
    reader_.close();
    const QString path = QDir::fromNativeSeparators(ui->edtSource->text().trimmed());
    CsvEncoding enc = CsvEncoding::Auto;
    // Auto detection applies unless the encoding combo sent the call after step 0; then index 1
    // means GBK and anything else UTF-8. Next from step 0 opens with Auto, while choosing GBK in
    // the combo on step 1 reopens with GBK.
    if (step_ >= 1 && sender() == ui->cbbEncoding)
        enc = ui->cbbEncoding->currentIndex() == 1 ? CsvEncoding::Gbk : CsvEncoding::Utf8;
    // An empty path gets only the prompt; a path the reader rejects also gets the reader's error
    // on a second line.
    if (path.isEmpty() || !reader_.open(path, enc)) {
        ShowMess(QStringLiteral("请选择要导入的excel源文件！")
                     + (path.isEmpty() ? QString() : QStringLiteral("\n") + reader_.error()),
                 MessInfo);
        return false;
    }
    // The sheet list is refilled with signals blocked, so clearing it emits no index changes.
    const QSignalBlocker block(ui->cbbSheet);
    ui->cbbSheet->clear();
    ui->cbbSheet->addItems(reader_.sheetNames());
    ui->lblEncoding->setVisible(reader_.isCsv());
    ui->cbbEncoding->setVisible(reader_.isCsv());
    return true;
}

bool TfrmExcelImport::loadSheet(int index)
{
    const QSignalBlocker block(ui->cbbSheet);
    ui->cbbSheet->setCurrentIndex(index);
    // A failed read is reported, but the grid is still rebuilt from sheet_ and the failure is
    // returned, so enterStep goes back to step 0.
    const bool read = reader_.readSheet(index, &sheet_);
    if (!read) ShowMess(QStringLiteral("工作表读取失败：") + reader_.error(), MessWarning);
    // Field 0 holds the sheet's own row number, and sheet column c becomes text field c+1, named c
    // followed by c. A sheet with two headings thus gives the fields kSheetRowField, c0 and c1.
    QVector<FieldInfo> fields{{kSheetRowField, FieldKind::Integer}};
    QVector<GridColumn> columns;
    GridColumn rowNo;
    rowNo.fieldName = kSheetRowField;
    rowNo.title = QStringLiteral("行号");
    rowNo.width = 50;
    columns << rowNo;
    for (int c = 0; c < sheet_.headings.size(); ++c) {
        GridColumn col;
        col.fieldName = QStringLiteral("c%1").arg(c);
        col.title = sheet_.headings[c];
        col.width = 90;
        col.alignment = 0;
        columns << col;
        fields << FieldInfo{col.fieldName, FieldKind::Text};
    }
    Dataset ds;
    ds.setFields(fields);
    ds.reserveRows(sheet_.rows.size());
    for (int r = 0; r < sheet_.rows.size(); ++r) {
        ds.appendInteger(0, sheet_.rowNumbers[r]);
        for (int c = 0; c < sheet_.headings.size(); ++c) {
            const QByteArray utf8 = sheet_.cell(r, c).toUtf8();
            ds.appendText(c + 1, utf8.constData(), utf8.size());
        }
        ds.finishRow();
    }
    ds.first();
    // The dataset is built locally, set to its first row, and only then moved into sourceRows_,
    // which the grid is pointed at.
    sourceRows_ = std::move(ds);
    ui->DBGridEh1->setColumns(columns);
    ui->DBGridEh1->setDataset(&sourceRows_);
    // The note under the grid says the sheet is empty when it has no headings; IgnoredNote's text,
    // if any, follows on a new line.
    QString check = sheet_.headings.isEmpty() ? QStringLiteral("此工作表没有数据！")
                                              : QStringLiteral("以上是要导入的数据，请检查是否有误！");
    const QString ignored = IgnoredNote(sheet_);
    if (!ignored.isEmpty()) check += QLatin1Char('\n') + ignored + QStringLiteral("。");
    ui->lblCheck->setText(check);
    return read;
}

void TfrmExcelImport::fillMapping()
{
    // Dropping to zero rows first discards the previous items and combo boxes before the rows for
    // the mapping are made.
    QTableWidget* t = ui->DBGridEh2;
    t->setRowCount(0);
    t->setRowCount(mapping_.size());
    QStringList headings;
    // Only distinct, non-empty headings are offered, in sheet order.
    for (const QString& h : sheet_.headings)
        if (!h.isEmpty() && !headings.contains(h)) headings << h;
    for (int r = 0; r < mapping_.size(); ++r) {
        auto* caption = new QTableWidgetItem(mapping_[r].caption);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        t->setItem(r, 0, caption);
        auto* box = new QComboBox(t);
        box->addItem(QString());
        box->addItems(headings);
        // A saved heading the sheet lacks is still added and selected, so the mapping keeps it; an
        // empty heading selects the blank first entry.
        const QString current = mapping_[r].heading.trimmed();
        if (!current.isEmpty() && !headings.contains(current)) box->addItem(current);
        box->setCurrentIndex(std::max(0, box->findText(current)));
        // Connected after the initial selection, so only the user's changes write into mapping_; r
        // is captured by value for this row.
        connect(box, &QComboBox::currentTextChanged, this, [this, r](const QString& text) { mapping_[r].heading = text; });
        t->setCellWidget(r, 1, box);
    }
}

void TfrmExcelImport::setupPreviewColumns()
{
    // Values are shown as read from the sheet; amounts that read as numbers
    // show as every amount does, right-aligned.
    QVector<GridColumn> columns;
    QStringList amounts;
    // One editable preview column per mapped field, in mapping order; the sheet row number and the
    // check note follow at the end.
    for (const Mapping& m : mapping_) {
        GridColumn c;
        c.fieldName = m.field;
        c.title = m.caption;
        c.width = 75;
        c.readOnly = false;
        if (IsAmountField(m.field)) amounts << m.field;
        columns << c;
    }
    GridColumn rowNo;
    rowNo.fieldName = kSheetRowField;
    rowNo.title = QStringLiteral("行号");
    rowNo.width = 50;
    columns << rowNo;
    GridColumn note;
    note.fieldName = kNoteField;
    note.title = QStringLiteral("检查结果");
    note.width = 260;
    note.alignment = 0;
    columns << note;
    ui->DBGridEh3->setColumns(columns);
    // Amount fields get the amount display on every row, because the row test always answers true.
    ui->DBGridEh3->setAmountTextRows(amounts, [](int) { return true; });
}

void TfrmExcelImport::progress(int done, int total)
{
    // The maximum is kept at least 1, so a total of 0 gives a 0..1 range rather than 0..0, which
    // QProgressBar shows as a busy indicator.
    ui->ProgressBar1->setMaximum(std::max(1, total));
    ui->ProgressBar1->setValue(done);
    // Lets the bar repaint during the long operation while user input waits, so no button can
    // start another step meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfrmExcelImport::buildPreview()
{
    BusyCursor busy;
    ui->ProgressBar1->setVisible(true);
    QString bad;
    Dataset built;
    // bad receives the name of the field that failed, for the message below; progress arrives
    // through the callback.
    const bool ok = BuildPreview(sheet_, mapping_, target_, &built, &bad,
                                 [this](int done, int total) { progress(done, total); });
    ui->ProgressBar1->setVisible(false);
    // A failed build leaves no rows that "完成" could import.
    preview_ = ok ? std::move(built) : Dataset();
    // The grid is pointed at preview_ again because its content was replaced.
    ui->DBGridEh3->setDataset(&preview_);
    if (!ok) {
        ShowMess(QStringLiteral("字段“") + bad + QStringLiteral("”出错，导入失败！"), MessError);
        return false;
    }
    // If the database check throws, the preview is emptied before the failure is passed on, so no
    // unchecked rows are left to write.
    try {
        checkPreview();
    } catch (...) {
        // Unchecked rows are not offered: the step is not entered.
        preview_ = Dataset();
        ui->DBGridEh3->setDataset(&preview_);
        throw;
    }
    return true;
}

// Runs the check against the database and shows its counts; the grid refresh in showCheck repaints
// the note colours.
void TfrmExcelImport::checkPreview() { showCheck(Check(dmData->ADOcnn(), target_, mapping_, preview_)); }

void TfrmExcelImport::showCheck(const CheckResult& r)
{
    ui->DBGridEh3->refresh();
    // For 10 rows of which 7 are importable, 2 rejected and 1 skipped, the label reads
    // 共10行，可导入7行；2行未通过检查（红色），请更正或删除；1行没有编号和名称，不导入（灰色）。
    QString text = QStringLiteral("共%1行，可导入%2行").arg(preview_.rowCount()).arg(r.importable);
    if (!r.rejected.isEmpty()) text += QStringLiteral("；%1行未通过检查（红色），请更正或删除").arg(r.rejected.size());
    if (!r.skipped.isEmpty()) text += QStringLiteral("；%1行没有编号和名称，不导入（灰色）").arg(r.skipped.size());
    if (!r.duplicates.isEmpty()) text += QStringLiteral("；%1行编号重复（黄色）").arg(r.duplicates.size());
    const QString ignored = IgnoredNote(sheet_);
    if (!ignored.isEmpty()) text += QStringLiteral("；") + ignored;
    ui->lblPreview->setText(text + QStringLiteral("。"));
}

void TfrmExcelImport::writeRows()
{
    // Whatever stops the write is the import's failure, in its own words.
    runReported([this] { writeChecked(); }, kImportFailed + QLatin1Char('\n'));
}

void TfrmExcelImport::writeChecked()
{
    // Setting step 3 first means any early return leaves the wizard on the preview, and the next
    // 完成 press tries the write again.
    showStep(3);
    if (preview_.isEmpty()) {
        ShowMess(QStringLiteral("没有可导入的数据！"), MessInfo);
        return;
    }
    {
        BusyCursor busy;
        ui->ProgressBar1->setVisible(true);
        // The result stays in lastWrite_ for lastWrite(). The inner braces end the busy cursor
        // before any message box appears.
        lastWrite_ = Write(dmData->ADOcnn(), target_, mapping_, preview_,
                           [this](int done, int total) { progress(done, total); });
        ui->ProgressBar1->setVisible(false);
    }
    const WriteResult& w = lastWrite_;
    // When the write ran its own check, the preview's summary and colours are refreshed from it.
    if (w.checked) showCheck(w.check);
    // Rejected rows stop the whole write: they are listed, and the user corrects or deletes them
    // in the preview.
    if (!w.check.ok()) {
        ShowMess(QStringLiteral("以下行未通过检查，没有导入任何数据。请在预览中更正或删除这些行后再按“完成”：\n")
                     + DescribeIssues(w.check.rejected),
                 MessWarning);
        return;
    }
    if (!w.ok) {
        ShowMess(kImportFailed
                     + (w.failedSheetRow ? QStringLiteral("\n第%1行：").arg(w.failedSheetRow) : QStringLiteral("\n"))
                     + w.error,
                 MessError);
        return;
    }
    // On success, the report gives the rows written and the duplicates and lists the skipped rows;
    // accept() then closes the wizard as accepted.
    QString report = QStringLiteral("导入非常成功，请检查资料表核对！\n共导入%1条").arg(w.written);
    if (!w.check.duplicates.isEmpty()) report += QStringLiteral("，其中编号重复%1条").arg(w.check.duplicates.size());
    report += QStringLiteral("。");
    if (!w.check.skipped.isEmpty())
        report += QStringLiteral("\n以下行没有编号和名称，未导入：\n") + DescribeIssues(w.check.skipped);
    ShowMess(report, MessInfo);
    accept();
}

void TfrmExcelImport::batchChangeColumn()
{
    runReported([this] {
        DataGrid* grid = ui->DBGridEh3;
        // Needs selected rows. The column is the current cell's, or column 0 when there is no
        // current cell.
        const QList<int> rows = grid->selectedRows();
        if (rows.isEmpty()) {
            ShowMess(QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，") + QLatin1Char('\n') + QStringLiteral("表示选中行！"),
                     MessInfo);
            return;
        }
        const int viewCol = grid->view()->currentIndex().isValid() ? grid->view()->currentIndex().column() : 0;
        // Read-only columns, and columns with no matching preview field, are left alone without a
        // message.
        if (viewCol < 0 || viewCol >= grid->columnCount() || grid->columns()[viewCol].readOnly) return;
        const QString field = grid->columns()[viewCol].fieldName;
        const int col = preview_.fieldIndex(field);
        if (col < 0) return;
        const QString value = EditCurList(QString(), field, QString(), this, false);
        // An empty value from the editor counts as cancel, so a column cannot be blanked this way.
        if (value.isEmpty()) return;
        for (int r : rows) preview_.setValue(r, col, value);
        // Rechecking after the change updates the notes, the colours and the summary.
        checkPreview();
    });
}

void TfrmExcelImport::deleteSelectedRows()
{
    runReported([this] {
        DataGrid* grid = ui->DBGridEh3;
        if (preview_.isEmpty()) return;
        // With nothing selected, the current row is offered for deletion; with a selection, all
        // selected rows go after one confirmation.
        QList<int> rows = grid->selectedRows();
        if (rows.isEmpty()) {
            const int current = grid->currentRow();
            if (current < 0 || ShowMess(QStringLiteral("真的要删除当前行吗？"), MessQuestion) != 1) return;
            rows << current;
        } else if (ShowMess(QStringLiteral("真的要删除当前选中的多行数据吗？"), MessQuestion) == 2) {
            return;
        }
        // Rows are removed from the highest index down, so each removal leaves the rows still to
        // go in place. For rows 2 and 5, removing 2 first would move the old row 5 to 4.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : rows) preview_.removeRow(r);
        checkPreview();
    });
}
