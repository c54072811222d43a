/*
 * Adds a hit list beside the contract browser's detail pages and rich-text tooltips over the
 * contract grid, both filled from FullText::Snippets for the trimmed search text while the
 * full-text field is chosen. The constructor builds the list hidden and installs this object as
 * event filter on the grid's viewport, the list and the search box. Each contractScrolled signal
 * refills the list for the current row, a tooltip event on the grid asks toolTipForRow, and
 * activating a list item opens that hit through openHit. Snippets read for one phrase are kept per
 * contract in cache_, which a phrase change or a field change empties. hits_ holds the current
 * contract's hits in list-row order, so a row index picks its hit.
 */
#include "fulltext/FullTextSearchPanel.h"

#include "contracts/ContractBrowser.h"
#include "contracts/ContractQuery.h"
#include "data/DataDm.h"
#include "details/DetailTabs.h"
#include "platform/Messages.h"
#include "platform/Reported.h"
#include "widgets/DataGrid.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr int kScanPage = 4;        // detail page of the scanned pictures
constexpr int kAttachmentPage = 5;  // detail page of the attachments
// Each list item stores its own position among hits_ under this role.
constexpr int kHitRole = Qt::UserRole + 1;
// A contract with 7 hits shows its first 5 in the tooltip, then one line holding only an ellipsis.
constexpr int kTooltipHits = 5;     // more than these: "…" below them

// Paints a list item's rich text (the hit with its phrase emphasised).
class HitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the background and selection with the item text removed, so the raw markup
    // is never painted as plain text. The HTML is then laid out in a QTextDocument and drawn from
    // the item's top-left. On a selected item the text colour becomes HighlightedText so the words
    // stay readable against the selection.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString html = o.text;
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QTextDocument doc;
        layout(doc, html, o);
        p->save();
        p->translate(o.rect.topLeft());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette = o.palette;
        if (o.state & QStyle::State_Selected)
            ctx.palette.setColor(QPalette::Text, o.palette.color(QPalette::HighlightedText));
        doc.documentLayout()->draw(p, ctx);
        p->restore();
    }

    // Uses the same layout as paint, so the height reserved for the wrapped text matches what is
    // drawn.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        QTextDocument doc;
        layout(doc, o.text, o);
        return QSize(static_cast<int>(doc.idealWidth()), static_cast<int>(doc.size().height()));
    }

private:
    // Text wraps at the widget's width less 24, or at 280 without a widget, and never below 120. A
    // list 100 pixels wide therefore wraps at 120.
    static void layout(QTextDocument& doc, const QString& html, const QStyleOptionViewItem& o)
    {
        doc.setDefaultFont(o.font);
        doc.setDocumentMargin(3);
        doc.setHtml(html);
        const int width = o.widget ? o.widget->width() - 24 : 280;
        doc.setTextWidth(qMax(120, width));
    }
};

// The phrase as the stored text holds it: no space between two Chinese
// characters (the stored text has none there either).
QString storedForm(const QString& phrase)
{
    QString out;
    for (int i = 0; i < phrase.size(); ++i) {
        const QChar c = phrase.at(i);
        // A run of spaces is dropped only when the character before it and the one after it are
        // both Han. "合 同" becomes "合同", while "合 A" keeps its space.
        if (c.isSpace() && !out.isEmpty() && out.back().script() == QChar::Script_Han) {
            int next = i;
            while (next < phrase.size() && phrase.at(next).isSpace()) ++next;
            if (next < phrase.size() && phrase.at(next).script() == QChar::Script_Han) {
                // Set to one before the next non-space character, so the loop's ++i lands on that
                // Han character.
                i = next - 1;
                continue;
            }
        }
        out += c;
    }
    // Trims the ends and collapses any remaining run of whitespace to one space, so "a   b "
    // becomes "a b".
    return out.simplified();
}
}

// The panel is parented to the browser and handed to addDetailSidePanel; it stays hidden until
// onFieldChanged shows it. grid_, text_ and field_ are QPointers, so active() and eventFilter can
// tell when those widgets are already gone.
FullTextSearchPanel::FullTextSearchPanel(ContractBrowser* browser, QWidget* mainWindow)
    : QObject(browser), browser_(browser), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("FullTextSearchPanel"));
    panel_ = new QWidget(browser);
    panel_->setObjectName(QStringLiteral("pnlFTsnippets"));
    panel_->setMinimumWidth(240);
    panel_->setMaximumWidth(300);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("全文命中（回车打开）"), panel_);
    title->setObjectName(QStringLiteral("lblFTsnippets"));
    list_ = new QListWidget(panel_);
    list_->setObjectName(QStringLiteral("lstFTsnippets"));
    list_->setItemDelegate(new HitDelegate(list_));
    list_->setWordWrap(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(title);
    layout->addWidget(list_, 1);
    browser->addDetailSidePanel(panel_);
    panel_->hide();

    QTableView* grid = browser->mainGrid()->view();
    grid_ = grid;
    text_ = browser->searchTextBox();
    field_ = browser->searchFieldBox();
    // The contract list's Tab leads to the hits (the grid itself moves by arrow keys).
    grid->setTabKeyNavigation(false);
    QWidget::setTabOrder(grid, list_);
    // Tooltip events for the cells arrive at the viewport, not at the table itself.
    grid->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    browser->searchTextBox()->installEventFilter(this);

    connect(browser, &ContractBrowser::contractScrolled, this, [this] { runReported([this] { onContractScrolled(); }); });
    connect(browser->searchFieldBox(), &QComboBox::currentIndexChanged, this, [this] { onFieldChanged(); });
    connect(list_, &QListWidget::itemActivated, this, [this] { runReported([this] { openCurrentItem(); }); });
}

// Returns false when the field box is gone, another field is chosen, or the trimmed search text is
// empty.
bool FullTextSearchPanel::active() const
{
    return field_ && field_->currentIndex() == kFullTextSearchField && !phrase().isEmpty();
}

QString FullTextSearchPanel::phrase() const { return text_ ? text_->text().trimmed() : QString(); }

// Only the panel's visibility changes here. The list keeps its rows until the next
// contractScrolled.
void FullTextSearchPanel::onFieldChanged()
{
    cache_.clear();
    panel_->setVisible(field_ && field_->currentIndex() == kFullTextSearchField);
}

// A changed phrase empties the cache first, so cached hits always belong to the current phrase. A
// miss asks Snippets about this one contract and stores even an empty result, so a contract
// without hits is not queried again for the same phrase.
QList<FullText::Hit> FullTextSearchPanel::hitsOf(qint64 contractId)
{
    if (cachedPhrase_ != phrase()) {
        cache_.clear();
        cachedPhrase_ = phrase();
    }
    auto it = cache_.constFind(contractId);
    if (it != cache_.constEnd()) return *it;
    const QList<FullText::Hit> hits = FullText::Snippets(dmData->ADOcnn(), {contractId}, phrase());
    cache_.insert(contractId, hits);
    return hits;
}

void FullTextSearchPanel::onContractScrolled()
{
    // Emptied first, so the list is cleared rather than left on the previous contract when the
    // search is off, the database is not connected or the dataset is at eof.
    hits_.clear();
    if (active() && dmData && dmData->isConnected()) {
        Dataset& ds = browser_->QryMain();
        if (!ds.eof()) {
            const qint64 id = ds.integer(QStringLiteral("F_ID"));
            // The current row is read afresh: the worker may have stored more meanwhile.
            cache_.remove(id);
            hits_ = hitsOf(id);
        }
    }
    fillList();
}

void FullTextSearchPanel::fillList()
{
    // Items are added in hits_ order, so list row n is hits_[n], which openCurrentItem relies on.
    // Making the first row current lets Enter open it at once.
    list_->clear();
    const QString p = phrase();
    for (const FullText::Hit& h : hits_) {
        auto* item = new QListWidgetItem(hitHtml(h, p), list_);
        item->setData(kHitRole, static_cast<int>(list_->count() - 1));
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
}

QString FullTextSearchPanel::toolTipForRow(int row)
{
    // row is a grid row, which need not be the current one. Its contract id is read from that
    // dataset row and goes through the same cache as the list.
    if (!active() || !dmData || !dmData->isConnected()) return {};
    Dataset& ds = browser_->QryMain();
    if (row < 0 || row >= ds.rowCount()) return {};
    const QList<FullText::Hit> hits = hitsOf(ds.integer(row, ds.fieldIndex(QStringLiteral("F_ID"))));
    if (hits.isEmpty()) return {};
    QStringList parts;
    for (int i = 0; i < hits.size() && i < kTooltipHits; ++i) parts << hitHtml(hits[i], phrase());
    if (hits.size() > kTooltipHits) parts << QStringLiteral("…");
    // A width of its own: a tooltip's rich text is otherwise wrapped narrowly.
    return QStringLiteral("<table width='420'><tr><td>%1</td></tr></table>").arg(parts.join(QStringLiteral("<hr>")));
}

QString FullTextSearchPanel::hitHtml(const FullText::Hit& hit, const QString& phrase)
{
    // Scan and attachment hits get a page note. Page 0, the attachment's file-name row, gets the
    // file-name note instead of a page number.
    QString head = QStringLiteral("<b>%1</b>").arg(hit.documentName.toHtmlEscaped());
    if (hit.source != FullText::Source::Contract)
        head += hit.page > 0 ? QStringLiteral("　第 %1 页").arg(hit.page) : QStringLiteral("　（文件名）");
    // The phrase is emphasised wherever the words around it hold it.
    const QString needle = storedForm(phrase);
    // Finds of the storedForm needle are wrapped left to right, case-insensitively, and the search
    // resumes after each find, so finds never overlap. The snippet keeps its own case: needle "ab"
    // in "xAbyab" yields x, highlighted Ab, y, highlighted ab. With an empty needle the loop is
    // skipped and the whole snippet is only escaped.
    QString body;
    const QString& s = hit.snippet;
    int from = 0;
    while (!needle.isEmpty()) {
        const int at = s.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0) break;
        body += s.mid(from, at - from).toHtmlEscaped();
        body += QStringLiteral("<span style='background-color:#ffe47a;color:#000000;font-weight:bold'>%1</span>")
                    .arg(s.mid(at, needle.size()).toHtmlEscaped());
        from = at + needle.size();
    }
    body += s.mid(from).toHtmlEscaped();
    return head + QStringLiteral("<br>") + body;
}

void FullTextSearchPanel::openCurrentItem()
{
    const int row = list_->currentRow();
    // With no current item, currentRow is -1 and nothing opens.
    if (row < 0 || row >= hits_.size()) return;
    openHit(hits_[row]);
}

void FullTextSearchPanel::openHit(const FullText::Hit& hit)
{
    // A scan hit shows the scan detail page, selects the picture by record id and calls Modify on
    // the tabs. An attachment hit treats a refusal by showDetailKind as missing permission, finds
    // the record by F_ID in the attachment dataset, then makes that grid row current and focuses
    // it. A contract hit only switches the detail kind.
    switch (hit.source) {
    case FullText::Source::Scan: {
        DetailTabs* tabs = DetailTabs::of(mainWindow_);
        // Neither a missing DetailTabs nor a page that cannot be shown produces a message.
        if (!tabs || !browser_->showDetailKind(kScanPage)) return;
        if (!tabs->selectPicture(hit.recordId)) {
            ShowMess(QStringLiteral("这页扫描件已不存在。"), MessWarning);
            return;
        }
        tabs->Modify();  // the picture viewer on the selected page
        return;
    }
    case FullText::Source::Attachment: {
        if (!browser_->showDetailKind(kAttachmentPage)) {
            ShowMess(QStringLiteral("您没有查看合同附件的权限。"), MessWarning);
            return;
        }
        Dataset& ds = browser_->QryDetail(kAttachmentPage + 1);
        const int row = ds.find(ds.fieldIndex(QStringLiteral("F_ID")), hit.recordId);
        if (row < 0) {
            ShowMess(QStringLiteral("这个附件已不存在。"), MessWarning);
            return;
        }
        DataGrid* grid = browser_->detailGrid(kAttachmentPage + 1);
        grid->setCurrentRow(row);
        grid->view()->setFocus();
        return;
    }
    case FullText::Source::Contract:
        browser_->showDetailKind(-1);
        return;
    }
}

void FullTextSearchPanel::openContractDocument(const FullText::Hit& hit)
{
    // openHit acts on the browser's current contract, so the hit's contract must become the
    // current row first. When the filtered list lacks it, an info message tells the user to make
    // it visible.
    if (!browser_->locateContract(hit.contractId)) {
        ShowMess(QStringLiteral("合同列表中没有这份合同：请先在列表中显示它（例如清空查找内容）。"), MessInfo);
        return;
    }
    openHit(hit);
}

bool FullTextSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only the widgets kept at the start are touched: while the window closes,
    // its parts go one by one and events still arrive here.
    if (event->type() != QEvent::ToolTip && event->type() != QEvent::KeyPress) return false;
    QTableView* grid = grid_;
    if (!grid || !text_) return false;
    // The row under the cursor is -1 below the last row, and toolTipForRow answers that with an
    // empty tip. A non-empty tip is shown anchored to the viewport, and the event is consumed.
    if (watched == grid->viewport() && event->type() == QEvent::ToolTip && active()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = grid->indexAt(help->pos()).row();
        QString tip;
        runReported([&] { tip = toolTipForRow(row); });
        if (tip.isEmpty()) return false;  // the cell's own tooltip
        QToolTip::showText(help->globalPos(), tip, grid->viewport());
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // From the search text, Down goes to the hits in the list.
    if (watched == text_ && key->key() == Qt::Key_Down && active()) {
        // Focus moves to the contract grid, and the key is consumed so the line edit does not act
        // on it as well.
        grid->setFocus();
        return true;
    }
    // Left goes back from the hits to the contract list.
    if (watched == list_ && key->key() == Qt::Key_Left) {
        grid->setFocus();
        return true;
    }
    return false;
}
