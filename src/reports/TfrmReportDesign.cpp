#include "reports/TfrmReportDesign.h"

#include "ui_TfrmReportDesign.h"

#include "platform/Messages.h"
#include "platform/report/ReportFiles.h"
#include "reports/ReportPageView.h"
#include "reports/TfrmReportPreview.h"

#include <QDir>
#include <QFontDatabase>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace {
constexpr int kPreviewPages = 20;  // the live preview stops there

QTreeWidgetItem* entry(QTreeWidgetItem* parent, const QString& label, const QString& insert, const QString& tip)
{
    auto* item = new QTreeWidgetItem(parent, {label});
    item->setData(0, Qt::UserRole, insert);
    item->setToolTip(0, tip.isEmpty() ? insert : tip + QLatin1Char('\n') + insert);
    return item;
}
}

TfrmReportDesign::TfrmReportDesign(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmReportDesign)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    view_ = new ReportPageView;
    view_->setObjectName(QStringLiteral("previewPage"));
    ui->scrPreview->setWidget(view_);
    ui->Splitter1->setSizes({230, 560, 480});
    ui->edtTemplate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->lblMessage->setStyleSheet(QStringLiteral("color: #b00000;"));

    for (const char* paper : {"A4", "A3", "A5", "B5", "Letter", "Legal"}) ui->cbPaper->addItem(QString::fromLatin1(paper));
    ui->cbOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});

    const struct { QToolButton* b; QStyle::StandardPixmap icon; } icons[] = {
        {ui->tbSave, QStyle::SP_DialogSaveButton}, {ui->tbDefault, QStyle::SP_BrowserReload},
        {ui->tbPreview, QStyle::SP_FileDialogContentsView}, {ui->tbClose, QStyle::SP_DialogCloseButton},
    };
    for (const auto& i : icons) i.b->setIcon(style()->standardIcon(i.icon));

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(600);
    connect(refreshTimer_, &QTimer::timeout, this, &TfrmReportDesign::refreshPreview);
    connect(ui->edtTemplate, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) refreshTimer_->start();
    });
    connect(ui->tbSave, &QToolButton::clicked, this, [this] { tbSaveClick(); });
    connect(ui->tbDefault, &QToolButton::clicked, this, &TfrmReportDesign::tbDefaultClick);
    connect(ui->tbPreview, &QToolButton::clicked, this, &TfrmReportDesign::tbPreviewClick);
    connect(ui->tbClose, &QToolButton::clicked, this, &TfrmReportDesign::reject);
    connect(ui->tvFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) { insertFromTree(i); });
    connect(ui->cbPaper, &QComboBox::currentIndexChanged, this, [this] { paperChanged(); });
    connect(ui->cbOrientation, &QComboBox::currentIndexChanged, this, [this] { paperChanged(); });
    connect(ui->tbPriorPage, &QToolButton::clicked, this, [this] { view_->setPage(view_->page() - 1); });
    connect(ui->tbNextPage, &QToolButton::clicked, this, [this] { view_->setPage(view_->page() + 1); });
    connect(view_, &ReportPageView::pageChanged, this, [this] { updatePageLabel(); });
}

TfrmReportDesign::~TfrmReportDesign() { delete ui; }

void TfrmReportDesign::setJob(const ReportJob& job)
{
    job_ = job;
    input_ = MakeReportInput(job);
    const ReportFiles::Loaded t = ReportFiles::load(job.name);
    fromDefault_ = t.fromDefault || !t.found;
    setWindowTitle(QStringLiteral("报表设计 - ") + input_.name);
    loading_ = true;
    ui->edtTemplate->setPlainText(t.text);
    loading_ = false;
    savedText_ = ui->edtTemplate->toPlainText();
    showFileName();
    fillFieldTree();
    refreshPreview();
}

QString TfrmReportDesign::templateText() const { return ui->edtTemplate->toPlainText(); }

void TfrmReportDesign::setTemplateText(const QString& text) { ui->edtTemplate->setPlainText(text); }

bool TfrmReportDesign::isModified() const { return templateText() != savedText_; }

QString TfrmReportDesign::templateFile() const { return ReportFiles::pathOf(job_.name); }

QString TfrmReportDesign::previewMessage() const { return ui->lblMessage->text(); }

void TfrmReportDesign::showFileName()
{
    ui->lblFile->setText(QStringLiteral("模板文件：") + QDir::toNativeSeparators(templateFile())
                         + (fromDefault_ ? QStringLiteral("（尚未保存，显示的是默认模板）") : QString()));
}

void TfrmReportDesign::fillFieldTree()
{
    QTreeWidget* t = ui->tvFields;
    t->clear();
    for (auto it = input_.sources.begin(); it != input_.sources.end(); ++it) {
        const QString n = it.key();
        const ReportSource& s = *it.value();
        auto* top = new QTreeWidgetItem(t, {QStringLiteral("%1（%2 行）").arg(n).arg(s.rowCount())});
        top->setData(0, Qt::UserRole, QString());
        entry(top, QStringLiteral("每一行（区段）"), QStringLiteral("{{#%1.rows}}\n\n{{/%1.rows}}").arg(n),
              QStringLiteral("按列表顺序重复区段内容，区段内可用本数据集的字段、_no（序号）、cells（网格列）"));
        entry(top, QStringLiteral("当前行（区段）"), QStringLiteral("{{#%1.current}}\n\n{{/%1.current}}").arg(n),
              QStringLiteral("列表的当前行，区段内可用本数据集的字段"));
        entry(top, QStringLiteral("行数"), QStringLiteral("{{%1.count}}").arg(n), QString());
        entry(top, QStringLiteral("有数据时（区段）"), QStringLiteral("{{#%1.any}}\n\n{{/%1.any}}").arg(n), QString());
        if (!s.columns().isEmpty()) {
            entry(top, QStringLiteral("按网格列的表格"),
                  QStringLiteral("<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">\n"
                                 "<thead><tr>{{#%1.columns}}<th>{{title}}</th>{{/%1.columns}}</tr></thead>\n"
                                 "{{#%1.rows}}<tr>{{#cells}}<td align=\"{{align}}\">{{text}}</td>{{/cells}}</tr>\n{{/%1.rows}}"
                                 "{{#%1.hasFooter}}<tr class=\"total\">{{#%1.footer}}<td align=\"{{align}}\">{{text}}</td>{{/%1.footer}}</tr>{{/%1.hasFooter}}\n"
                                 "</table>")
                      .arg(n),
                  QStringLiteral("窗口网格中显示的列（标题、对齐）、各行和合计行"));
            auto* cols = new QTreeWidgetItem(top, {QStringLiteral("网格列")});
            for (const ReportColumn& c : s.columns())
                entry(cols, c.title.trimmed().isEmpty() ? c.field : c.title + QStringLiteral("（") + c.field + QStringLiteral("）"),
                      QStringLiteral("{{%1}}").arg(c.field), QStringLiteral("行区段内的字段"));
        }
        auto* fields = new QTreeWidgetItem(top, {QStringLiteral("字段")});
        auto* sums = new QTreeWidgetItem(top, {QStringLiteral("合计")});
        for (int f = 0; f < s.fieldCount(); ++f) {
            entry(fields, s.fieldName(f), QStringLiteral("{{%1}}").arg(s.fieldName(f)), QStringLiteral("行区段内的字段"));
            if (s.summable(f))
                entry(sums, s.fieldName(f), QStringLiteral("{{%1.sum.%2}}").arg(n, s.fieldName(f)), QStringLiteral("全部行的合计"));
        }
        if (sums->childCount() == 0) delete sums;
    }
    auto* vars = new QTreeWidgetItem(t, {QStringLiteral(" 自定义变量")});
    for (const QString& v : job_.variableNames)
        entry(vars, v, QStringLiteral("{{%1}}").arg(v), QStringLiteral("当前值：") + input_.variables.value(v));
    auto* sys = new QTreeWidgetItem(t, {QStringLiteral("系统变量")});
    entry(sys, QStringLiteral("printDate 打印日期"), QStringLiteral("{{printDate}}"), QString());
    entry(sys, QStringLiteral("reportName 模板名称"), QStringLiteral("{{reportName}}"), QString());
    entry(sys, QStringLiteral("[Page] 页码（页眉页脚）"), QStringLiteral("[Page]"),
          QStringLiteral("用于 <meta name=\"page-header\"> 和 <meta name=\"page-footer\">"));
    entry(sys, QStringLiteral("[Pages] 总页数（页眉页脚）"), QStringLiteral("[Pages]"), QString());
    entry(sys, QStringLiteral("页眉"), QStringLiteral("<meta name=\"page-header\" content=\"{{sCurKHname}}\">"), QString());
    entry(sys, QStringLiteral("页脚"), QStringLiteral("<meta name=\"page-footer\" content=\"第 [Page] 页，共 [Pages] 页\">"),
          QString());
    t->expandToDepth(0);
}

QString TfrmReportDesign::insertTextOf(const QString& parent, const QString& label) const
{
    for (QTreeWidgetItemIterator it(ui->tvFields); *it; ++it)
        if ((*it)->text(0) == label && (*it)->parent() && (*it)->parent()->text(0).startsWith(parent))
            return (*it)->data(0, Qt::UserRole).toString();
    return {};
}

void TfrmReportDesign::insertFromTree(QTreeWidgetItem* item)
{
    const QString text = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (text.isEmpty()) return;
    ui->edtTemplate->insertPlainText(text);
    ui->edtTemplate->setFocus();
}

void TfrmReportDesign::refreshPreview()
{
    refreshTimer_->stop();
    input_.templateText = templateText();
    const ReportPageSetup setup = ReadPageSetup(input_.templateText);
    loading_ = true;
    ui->cbPaper->blockSignals(true);
    ui->cbOrientation->blockSignals(true);
    ui->cbPaper->setCurrentText(ReportPageSetup::paperName(setup.paper));
    ui->cbOrientation->setCurrentIndex(setup.orientation == QPageLayout::Landscape ? 1 : 0);
    ui->cbPaper->blockSignals(false);
    ui->cbOrientation->blockSignals(false);
    loading_ = false;

    auto next = std::make_unique<PreparedReport>();
    if (next->prepare(input_, nullptr, {}, kPreviewPages) == PreparedReport::Failed) {
        ui->lblMessage->setText(next->error());
        return;  // the last good preview stays
    }
    ui->lblMessage->clear();
    const int page = view_->page();
    preview_ = std::move(next);
    view_->setReport(preview_.get());
    view_->setZoom(qMax(0.3, (ui->scrPreview->viewport()->width() - 40) / preview_->pageSizePoints().width()));
    view_->setPage(page);
    updatePageLabel();
}

void TfrmReportDesign::updatePageLabel()
{
    const int pages = preview_ ? preview_->pageCount() : 0;
    ui->lblPage->setText(QStringLiteral("第 %1 页，共 %2%3 页")
                             .arg(view_->page() + 1)
                             .arg(pages)
                             .arg(preview_ && preview_->truncated() ? QStringLiteral("+") : QString()));
    ui->tbPriorPage->setEnabled(view_->page() > 0);
    ui->tbNextPage->setEnabled(view_->page() + 1 < pages);
}

void TfrmReportDesign::paperChanged()
{
    if (loading_) return;
    const QString text = WritePaperSettings(templateText(), ReportPageSetup::paperOf(ui->cbPaper->currentText()),
                                            ui->cbOrientation->currentIndex() == 1 ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait);
    if (text == templateText()) return;
    const int pos = ui->edtTemplate->textCursor().position();
    ui->edtTemplate->setPlainText(text);
    QTextCursor c = ui->edtTemplate->textCursor();
    c.setPosition(qMin(pos, int(text.size())));
    ui->edtTemplate->setTextCursor(c);
    refreshPreview();
}

bool TfrmReportDesign::tbSaveClick()
{
    QString error;
    const QString text = templateText();
    if (!ReportFiles::save(job_.name, text, &error)) {
        ShowMess(error, MessError);
        return false;
    }
    savedText_ = text;
    fromDefault_ = false;
    showFileName();
    return true;
}

void TfrmReportDesign::tbDefaultClick()
{
    if (!ReportFiles::hasDefault(job_.name)) {
        ShowMess(QStringLiteral("报表“") + job_.name + QStringLiteral("”没有默认模板！"), MessWarning);
        return;
    }
    if (ShowMess(QStringLiteral("真的要恢复默认的报表模板吗？当前模板的内容将被默认模板替换。"), MessQuestion) != 1) return;
    const QString text = ReportFiles::defaultText(job_.name);
    setTemplateText(text);
    if (tbSaveClick()) refreshPreview();
}

void TfrmReportDesign::tbPreviewClick()
{
    ReportInput in = input_;
    in.templateText = templateText();
    auto report = std::make_unique<PreparedReport>();
    if (!TfrmReportPreview::prepareShowingProgress(*report, in, nullptr, this)) return;
    TfrmReportPreview preview(this);
    preview.setReport(std::move(report), std::move(in));
    execModal(&preview);
}

void TfrmReportDesign::reject()
{
    if (isModified()) {
        if (ShowMess(QStringLiteral("报表模板已修改，是否保存？"), MessQuestion) == 1 && !tbSaveClick()) return;
    }
    QDialog::reject();
}
