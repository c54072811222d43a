/*
 * Edits a report template on two pages kept in step. The advanced page holds the template text.
 * The visual page edits a ReportLayout parsed from that text and is enabled only while the text
 * parses as one. A visual change updates layout_ and regenerates the text; a text edit parses it
 * back into layout_. loading_ marks text set by code so it is not taken for typing, and filling_
 * marks controls being filled so they are not read back. Each change first lays out the pages up
 * to the one in view, then after a pause up to twenty pages; a failed layout keeps the last good
 * preview.
 */
#include "reports/TfrmReportDesign.h"

#include "ui_TfrmReportDesign.h"

#include "platform/Messages.h"
#include "platform/report/ReportFiles.h"
#include "reports/ReportPageView.h"
#include "reports/TfrmReportPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QMenu>
#include <QScopedValueRollback>
#include <QCheckBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

namespace {
// preparePreview bounds every page count to 1..kPreviewPages; the page label adds "+" when the
// report was cut short.
constexpr int kPreviewPages = 20;  // the live preview stops there
// Typing waits longer than a visual change before the preview follows, so it does not re-layout on
// every key.
constexpr int kTypingDelay = 600;  // ms after the last key in the text
constexpr int kVisualDelay = 60;   // ms after a change on the visual page
// A change shows first on the page in view, laid out alone; the pages up to
// kPreviewPages follow once the changes pause.
constexpr int kFullDelay = 700;

// Shown, and the visual tab disabled, while the template text cannot be read as a layout.
const QString kNote = QStringLiteral("此模板已手工修改，只能在“高级”页编辑。");

// The column list's cells: 0 the field (ticked when printed), 1 title, 2 width,
// 3 alignment, 4 format, each shown as the text the user picks.
enum ColumnCell { cField, cTitle, cWidth, cAlign, cFormat };
// A column's align value is the index into this list: 0 左, 1 中, 2 右. kFormatCodes and kFormatNames
// are parallel: the same index gives the stored code and the shown name.
const QStringList kAligns = {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")};
const QStringList kFormatCodes = {QStringLiteral("text"), QStringLiteral("code"), QStringLiteral("money"),
                                  QStringLiteral("date"), QStringLiteral("percent")};
const QStringList kFormatNames = {QStringLiteral("文本"), QStringLiteral("不换行"), QStringLiteral("金额"),
                                  QStringLiteral("日期"), QStringLiteral("百分比")};

// The visual page shows the tags of titles, header and footer as named
// pieces ("〔页码〕"); the template holds the tags.
QList<QPair<QString, QString>> tagNames(const QString& source)
{
    // The count tag is built from the layout's source name: for a source named "list" it is
    // "{{list.count}}".
    return {{QStringLiteral("[Pages]"), QStringLiteral("〔总页数〕")},
            {QStringLiteral("[Page]"), QStringLiteral("〔页码〕")},
            {QStringLiteral("{{printDate}}"), QStringLiteral("〔打印日期〕")},
            {QStringLiteral("{{sCurKHname}}"), QStringLiteral("〔公司名称〕")},
            {QStringLiteral("{{memoDate}}"), QStringLiteral("〔统计期间〕")},
            {QStringLiteral("{{%1.count}}").arg(source), QStringLiteral("〔记录数〕")}};
}
QString shownText(QString t, const QString& source)
{
    for (const auto& [tag, name] : tagNames(source)) t.replace(tag, name);
    return t;
}
// The reverse of shownText, so a piece name the user typed, such as "〔页码〕", is stored as its tag.
QString storedText(QString t, const QString& source)
{
    for (const auto& [tag, name] : tagNames(source)) t.replace(name, tag);
    return t;
}

// widthText(25) gives "25%" and 0 gives "自动"; widthOf reads "25%" back as 25, "自动" as 0, and
// "150%" as 100.
QString widthText(int w) { return w > 0 ? QStringLiteral("%1%").arg(w) : QStringLiteral("自动"); }
int widthOf(const QString& t) { return qBound(0, QString(t).remove(QLatin1Char('%')).trimmed().toInt(), 100); }

// The field cell gets no editor, only its check box; width edits in a 0..100 spin box where 0
// shows "自动"; alignment and format use drop-downs of the shown names. The model keeps the shown
// text, and readColumns maps it back to values.
class ColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        switch (i.column()) {
        case cField: return nullptr;
        case cWidth: {
            auto* sp = new QSpinBox(parent);
            sp->setRange(0, 100);
            sp->setSuffix(QStringLiteral("%"));
            sp->setSpecialValueText(QStringLiteral("自动"));
            return sp;
        }
        case cAlign:
        case cFormat: {
            auto* cb = new QComboBox(parent);
            cb->addItems(i.column() == cAlign ? kAligns : kFormatNames);
            return cb;
        }
        default: return QStyledItemDelegate::createEditor(parent, o, i);
        }
    }
    void setEditorData(QWidget* e, const QModelIndex& i) const override
    {
        const QString t = i.data().toString();
        if (auto* sp = qobject_cast<QSpinBox*>(e)) sp->setValue(widthOf(t));
        else if (auto* cb = qobject_cast<QComboBox*>(e)) cb->setCurrentText(t);
        else QStyledItemDelegate::setEditorData(e, i);
    }
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        if (auto* sp = qobject_cast<QSpinBox*>(e)) m->setData(i, widthText(sp->value()));
        else if (auto* cb = qobject_cast<QComboBox*>(e)) m->setData(i, cb->currentText());
        else QStyledItemDelegate::setModelData(e, m, i);
    }
};

// UserRole holds the text a double click inserts; the tooltip shows the hint followed by that
// text.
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
    // The scroll area takes ownership of the page view.
    view_ = new ReportPageView;
    view_->setObjectName(QStringLiteral("previewPage"));
    ui->scrPreview->setWidget(view_);
    ui->edtTemplate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->lblMessage->setStyleSheet(QStringLiteral("color: #b00000;"));

    for (const char* paper : {"A4", "A3", "A5", "B5", "Letter", "Legal"}) ui->cbPaper->addItem(QString::fromLatin1(paper));
    ui->cbOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});

    const struct { QToolButton* b; QStyle::StandardPixmap icon; } icons[] = {
        {ui->tbSave, QStyle::SP_DialogSaveButton}, {ui->tbDefault, QStyle::SP_BrowserReload},
        {ui->tbPreview, QStyle::SP_FileDialogContentsView}, {ui->tbClose, QStyle::SP_DialogCloseButton},
    };
    for (const auto& i : icons) i.b->setIcon(style()->standardIcon(i.icon));

    ui->Splitter1->setSizes({700, 560});
    ui->Splitter2->setSizes({220, 480});
    ui->lblNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    ui->lblNote->hide();

    // Without a preset interval, each start passes its own delay. On timeout it lays out only as
    // many pages as reach the page in view (three when page 3 is shown), then starts the full
    // layout.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    connect(refreshTimer_, &QTimer::timeout, this, [this] {
        preparePreview(view_->page() + 1);
        fullTimer_->start();
    });
    fullTimer_ = new QTimer(this);
    fullTimer_->setSingleShot(true);
    fullTimer_->setInterval(kFullDelay);
    connect(fullTimer_, &QTimer::timeout, this, &TfrmReportDesign::refreshPreview);
    // Text set by code runs under loading_ and is not treated as an edit.
    connect(ui->edtTemplate, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) textEdited();
    });

    // The visual page.
    QTreeWidget* tv = ui->tvColumns;
    tv->setItemDelegate(new ColumnDelegate(tv));
    tv->header()->setStretchLastSection(false);
    tv->setColumnWidth(cField, 170);
    tv->setColumnWidth(cTitle, 110);
    for (int c : {cWidth, cAlign, cFormat}) tv->setColumnWidth(c, 62);
    // Setting cells while filling also emits itemChanged; filling_ keeps those from being read
    // back.
    connect(tv, &QTreeWidget::itemChanged, this, [this] {
        if (!filling_) readColumns();
    });
    // A drag moves a row by removing and inserting it: read the order once it is done.
    connect(tv->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // A zero-delay timer reads the order after control returns to the event loop, once the
        // drag has finished.
        if (!filling_) QTimer::singleShot(0, this, [this] { readColumns(); });
    });
    connect(ui->tbColUp, &QToolButton::clicked, this, [this] { moveColumn(-1); });
    connect(ui->tbColDown, &QToolButton::clicked, this, [this] { moveColumn(1); });
    for (QLineEdit* e : {ui->edtHeader, ui->edtFooter, ui->edtTitle, ui->edtSubtitle})
        connect(e, &QLineEdit::textChanged, this, [this] { readVisual(); });
    for (QSpinBox* sp : {ui->spMarginL, ui->spMarginT, ui->spMarginR, ui->spMarginB, ui->spBodyFont, ui->spHeadFont})
        connect(sp, &QSpinBox::valueChanged, this, [this] { readVisual(); });
    for (QCheckBox* c : {ui->chkGridColumns, ui->chkNumbered, ui->chkTotals})
        connect(c, &QCheckBox::toggled, this, [this] { readVisual(); });
    // Each menu entry inserts a piece name in 〔〕 at the cursor; storedText later maps it to its
    // tag, so these names must match those in tagNames.
    const auto inserts = [this](QToolButton* b, QLineEdit* e, const QStringList& names) {
        auto* m = new QMenu(b);
        for (const QString& n : names) {
            const QString token = QStringLiteral("〔%1〕").arg(n);
            m->addAction(n, this, [e, token] { e->insert(token); e->setFocus(); });
        }
        b->setMenu(m);
    };
    const QStringList pageItems = {QStringLiteral("页码"), QStringLiteral("总页数"), QStringLiteral("打印日期"), QStringLiteral("公司名称")};
    inserts(ui->tbHeaderInsert, ui->edtHeader, pageItems);
    inserts(ui->tbFooterInsert, ui->edtFooter, pageItems);
    inserts(ui->tbSubtitleInsert, ui->edtSubtitle,
            {QStringLiteral("统计期间"), QStringLiteral("打印日期"), QStringLiteral("记录数"), QStringLiteral("公司名称")});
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

// Loading runs under loading_, and savedText_ is taken from the editor afterwards, so isModified
// compares against exactly what the editor holds.
void TfrmReportDesign::setJob(const ReportJob& job)
{
    job_ = job;
    input_ = MakeReportInput(job);
    const ReportFiles::Loaded t = ReportFiles::load(job.name);
    // A missing file also counts as default, so the first save writes even without an edit.
    fromDefault_ = t.fromDefault || !t.found;
    setWindowTitle(QStringLiteral("报表设计 - ") + input_.name);
    loading_ = true;
    ui->edtTemplate->setPlainText(t.text);
    loading_ = false;
    savedText_ = ui->edtTemplate->toPlainText();
    showFileName();
    fillFieldTree();
    // Reset so checkVisual compares against an empty layout rather than the last job's.
    layout_ = ReportLayout();  // the visual page is filled for this job's datasets
    checkVisual();
    ui->tabMode->setCurrentWidget(visualOk_ ? ui->tabVisual : ui->tabAdvanced);
    refreshPreview();
}

QString TfrmReportDesign::noteText() const { return visualOk_ ? QString() : ui->lblNote->text(); }

void TfrmReportDesign::textEdited()
{
    checkVisual();
    refreshTimer_->start(kTypingDelay);
}

// Runs on every text edit. It enables the visual tab only for a readable layout and refills the
// visual page only when the parsed layout differs from layout_.
void TfrmReportDesign::checkVisual()
{
    ReportLayout l;
    visualOk_ = ReadLayout(templateText(), &l);
    ui->tabMode->setTabEnabled(ui->tabMode->indexOf(ui->tabVisual), visualOk_);
    ui->lblNote->setText(visualOk_ ? QString() : kNote);
    ui->lblNote->setVisible(!visualOk_);
    if (visualOk_ && !(l == layout_)) {
        layout_ = l;
        fillVisual();
    }
}

// Matches the field case-insensitively and returns the first non-blank title with whitespace
// simplified; empty when the source is missing.
QString TfrmReportDesign::fieldTitle(const QString& field) const
{
    const auto s = input_.sources.value(layout_.source);
    if (s)
        for (const ReportColumn& c : s->columns())
            if (c.field.compare(field, Qt::CaseInsensitive) == 0 && !c.title.trimmed().isEmpty()) return c.title.simplified();
    return {};
}

void TfrmReportDesign::fillVisual()
{
    // The guard puts filling_ back when the function returns, so nothing set here reaches
    // readVisual or readColumns.
    const QScopedValueRollback<bool> guard(filling_, true);
    const ReportLayout& l = layout_;
    ui->spMarginL->setValue(l.margins[0]);
    ui->spMarginT->setValue(l.margins[1]);
    ui->spMarginR->setValue(l.margins[2]);
    ui->spMarginB->setValue(l.margins[3]);
    ui->edtHeader->setText(shownText(l.header, l.source));
    ui->edtFooter->setText(shownText(l.footer, l.source));
    ui->edtTitle->setText(shownText(l.title, l.source));
    ui->edtSubtitle->setText(shownText(l.subtitle, l.source));
    ui->spBodyFont->setValue(l.bodyPt);
    ui->spHeadFont->setValue(l.headingPt);
    ui->chkGridColumns->setChecked(l.gridColumns);
    ui->chkNumbered->setChecked(l.numbered);
    ui->chkTotals->setChecked(l.totals);
    // While the grid's own columns are used, the column list, its move buttons and the totals box
    // are disabled.
    ui->chkTotals->setEnabled(!l.gridColumns);
    ui->tvColumns->setEnabled(!l.gridColumns);
    ui->tbColUp->setEnabled(!l.gridColumns);
    ui->tbColDown->setEnabled(!l.gridColumns);
    fillColumns();
}

// The layout's columns come first, ticked and in layout order. Every other field of the source
// follows unticked, with a guessed format. Field names are compared case-insensitively, so each
// field shows once.
void TfrmReportDesign::fillColumns()
{
    const QScopedValueRollback<bool> guard(filling_, true);
    QTreeWidget* tv = ui->tvColumns;
    tv->clear();
    const auto add = [&](const LayoutColumn& c, bool on) {
        const QString known = fieldTitle(c.field);
        auto* item = new QTreeWidgetItem(tv, {known.isEmpty() ? c.field : known + QStringLiteral("（") + c.field + QStringLiteral("）"),
                                              c.title, widthText(c.width), kAligns.value(c.align),
                                              kFormatNames.value(kFormatCodes.indexOf(c.format))});
        item->setData(cField, Qt::UserRole, c.field);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(cField, on ? Qt::Checked : Qt::Unchecked);
    };
    QSet<QString> used;
    for (const LayoutColumn& c : layout_.columns) {
        add(c, true);
        used.insert(c.field.toLower());
    }
    if (const auto s = input_.sources.value(layout_.source)) {
        for (int f = 0; f < s->fieldCount(); ++f) {
            LayoutColumn c;
            c.field = s->fieldName(f);
            if (used.contains(c.field.toLower())) continue;
            used.insert(c.field.toLower());
            c.title = fieldTitle(c.field);
            if (c.title.isEmpty()) c.title = c.field;
            c.format = GuessFormat(c.field);
            c.align = AlignOfFormat(c.format);
            add(c, false);
        }
    }
}

// Ignored while filling or when the text is not a readable layout. Otherwise it copies every
// control into layout_ and regenerates the text.
void TfrmReportDesign::readVisual()
{
    if (filling_ || !visualOk_) return;
    ReportLayout& l = layout_;
    l.margins[0] = ui->spMarginL->value();
    l.margins[1] = ui->spMarginT->value();
    l.margins[2] = ui->spMarginR->value();
    l.margins[3] = ui->spMarginB->value();
    l.header = storedText(ui->edtHeader->text(), l.source);
    l.footer = storedText(ui->edtFooter->text(), l.source);
    l.title = storedText(ui->edtTitle->text(), l.source);
    l.subtitle = storedText(ui->edtSubtitle->text(), l.source);
    l.bodyPt = ui->spBodyFont->value();
    l.headingPt = ui->spHeadFont->value();
    const bool wasGrid = l.gridColumns;
    l.gridColumns = ui->chkGridColumns->isChecked();
    // Only when grid columns are switched off and the layout has no columns of its own is the
    // grid's column list copied in as the start.
    if (wasGrid && !l.gridColumns && l.columns.isEmpty()) {
        // Leaving the grid's columns starts from the columns the grid shows.
        if (const auto s = input_.sources.value(l.source))
            for (const ReportColumn& c : s->columns()) {
                LayoutColumn col;
                col.field = c.field;
                col.title = c.title.simplified().isEmpty() ? c.field : c.title.simplified();
                col.format = GuessFormat(c.field);
                col.align = c.align;
                l.columns << col;
            }
        fillColumns();
    }
    l.numbered = ui->chkNumbered->isChecked();
    l.totals = ui->chkTotals->isChecked();
    ui->chkTotals->setEnabled(!l.gridColumns);
    ui->tvColumns->setEnabled(!l.gridColumns);
    ui->tbColUp->setEnabled(!l.gridColumns);
    ui->tbColDown->setEnabled(!l.gridColumns);
    regenerate();
}

// Unticked rows are left out. An unchanged list returns before regenerating, so selecting or
// re-reading rows does not rewrite the text.
void TfrmReportDesign::readColumns()
{
    if (filling_ || !visualOk_) return;
    QVector<LayoutColumn> cols;
    for (int i = 0; i < ui->tvColumns->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui->tvColumns->topLevelItem(i);
        if (item->checkState(cField) != Qt::Checked) continue;
        LayoutColumn c;
        c.field = item->data(cField, Qt::UserRole).toString();
        c.title = item->text(cTitle);
        c.width = widthOf(item->text(cWidth));
        c.align = qMax(0, kAligns.indexOf(item->text(cAlign)));
        c.format = kFormatCodes.value(kFormatNames.indexOf(item->text(cFormat)), QStringLiteral("text"));
        cols << c;
    }
    if (cols == layout_.columns) return;
    layout_.columns = cols;
    regenerate();
}

// The move runs under filling_ so its rowsInserted schedules no read; a single readColumns
// follows. The first or last row cannot move past the end.
void TfrmReportDesign::moveColumn(int delta)
{
    QTreeWidget* tv = ui->tvColumns;
    QTreeWidgetItem* item = tv->currentItem();
    if (!item) return;
    const int from = tv->indexOfTopLevelItem(item);
    const int to = from + delta;
    if (to < 0 || to >= tv->topLevelItemCount()) return;
    {
        const QScopedValueRollback<bool> guard(filling_, true);
        tv->takeTopLevelItem(from);
        tv->insertTopLevelItem(to, item);
        tv->setCurrentItem(item);
    }
    readColumns();
}

// Identical text returns early. Setting the text under loading_ skips textEdited, so the generated
// text is not parsed back into the visual page.
void TfrmReportDesign::regenerate()
{
    const QString text = GenerateTemplate(layout_);
    if (text == templateText()) return;
    loading_ = true;
    ui->edtTemplate->setPlainText(text);
    loading_ = false;
    refreshTimer_->start(kVisualDelay);
}

QString TfrmReportDesign::templateText() const { return ui->edtTemplate->toPlainText(); }

void TfrmReportDesign::setTemplateText(const QString& text) { ui->edtTemplate->setPlainText(text); }

// Compares the editor with the text as loaded or last saved.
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
        // Each source gets entries for its rows section, current row, row count and has-rows
        // section. A grid table and the grid's columns are added only when the source has grid
        // columns.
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
        // A source with no summable field keeps no empty "合计" group.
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

// Returns the insert text of the first item with this label whose parent's text starts with
// parent; empty when there is none.
QString TfrmReportDesign::insertTextOf(const QString& parent, const QString& label) const
{
    for (QTreeWidgetItemIterator it(ui->tvFields); *it; ++it)
        if ((*it)->text(0) == label && (*it)->parent() && (*it)->parent()->text(0).startsWith(parent))
            return (*it)->data(0, Qt::UserRole).toString();
    return {};
}

void TfrmReportDesign::insertFromTree(QTreeWidgetItem* item)
{
    // Group and source items hold an empty insert text, so a double click on them inserts nothing.
    const QString text = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (text.isEmpty()) return;
    ui->edtTemplate->insertPlainText(text);
    ui->edtTemplate->setFocus();
}

// Stops both pending timers so a full layout is not followed by a partial one.
void TfrmReportDesign::refreshPreview()
{
    refreshTimer_->stop();
    fullTimer_->stop();
    preparePreview(kPreviewPages);
}

// The paper and orientation boxes follow the template under blocked signals and loading_, so
// showing the setting does not write it back.
void TfrmReportDesign::preparePreview(int pages)
{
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
    if (next->prepare(input_, nullptr, {}, qBound(1, pages, kPreviewPages)) == PreparedReport::Failed) {
        ui->lblMessage->setText(next->error());
        // Only the message changes on failure; preview_ and the view keep the last good report.
        return;  // the last good preview stays
    }
    ui->lblMessage->clear();
    // The page in view is kept across the new report.
    const int page = view_->page();
    preview_ = std::move(next);
    view_->setReport(preview_.get());
    // Fits the page width into the viewport less 40 px, at least 0.3: a 635 px viewport and a 595
    // pt page give 1.0.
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

// On a readable layout the paper goes into layout_ and the text is regenerated. Otherwise
// WritePaperSettings rewrites the text directly, and the cursor is put back, clamped to the new
// length.
void TfrmReportDesign::paperChanged()
{
    if (loading_) return;
    if (visualOk_) {
        layout_.paper = ui->cbPaper->currentText();
        layout_.landscape = ui->cbOrientation->currentIndex() == 1;
        regenerate();
        refreshPreview();
        return;
    }
    const QString text = WritePaperSettings(templateText(), ReportPageSetup::paperOf(ui->cbPaper->currentText()),
                                            ui->cbOrientation->currentIndex() == 1 ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait);
    if (text == templateText()) return;
    const int pos = ui->edtTemplate->textCursor().position();
    // Not under loading_, so textEdited also runs; the refreshPreview below stops the timer it
    // starts.
    ui->edtTemplate->setPlainText(text);
    QTextCursor c = ui->edtTemplate->textCursor();
    c.setPosition(qMin(pos, int(text.size())));
    ui->edtTemplate->setTextCursor(c);
    refreshPreview();
}

// Returns false only when writing fails, which callers use to stay open or skip the refresh.
bool TfrmReportDesign::tbSaveClick()
{
    // An unchanged file is left as it is, byte for byte.
    if (!fromDefault_ && !isModified()) return true;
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
    // Any answer but 1 leaves the template unchanged.
    if (ShowMess(QStringLiteral("真的要恢复默认的报表模板吗？当前模板的内容将被默认模板替换。"), MessQuestion) != 1) return;
    const QString text = ReportFiles::defaultText(job_.name);
    // Not under loading_, so textEdited parses the default text. It is saved at once, and the
    // preview is refreshed only after a successful save.
    setTemplateText(text);
    if (visualOk_) ui->tabMode->setCurrentWidget(ui->tabVisual);
    if (tbSaveClick()) refreshPreview();
}

void TfrmReportDesign::tbPreviewClick()
{
    // Previews the editor's text whether or not it is saved, on a copy of the input, so input_ is
    // untouched.
    ReportInput in = input_;
    in.templateText = templateText();
    auto report = std::make_unique<PreparedReport>();
    if (!TfrmReportPreview::prepareShowingProgress(*report, in, nullptr, this)) return;
    TfrmReportPreview preview(this);
    preview.setReport(std::move(report), std::move(in));
    execModal(&preview);
}

// When modified, a yes saves and a failed save keeps the dialog open; any other answer closes it
// without saving.
void TfrmReportDesign::reject()
{
    if (isModified()) {
        if (ShowMess(QStringLiteral("报表模板已修改，是否保存？"), MessQuestion) == 1 && !tbSaveClick()) return;
    }
    QDialog::reject();
}
