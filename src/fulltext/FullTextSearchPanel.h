#pragma once
#include "fulltext/FullTextStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ContractBrowser;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableView;
class QWidget;

// The full-text side of the main window's search bar: while the field "全文"
// is chosen and a phrase typed, the current contract's hits (document, page,
// the words around the phrase) show in a small list beside the detail pages
// and the hits of a row under the mouse in its tooltip. Snippets are read for
// the current row and the row hovered only, never for the whole list. Enter or
// a double click on a hit opens the document's page.
class FullTextSearchPanel : public QObject {
    Q_OBJECT
public:
    // mainWindow owns the detail area (its DetailTabs open the scans).
    FullTextSearchPanel(ContractBrowser* browser, QWidget* mainWindow);

    // "全文" is chosen and a phrase typed.
    bool active() const;
    QString phrase() const;

    QListWidget* snippetList() const { return list_; }
    // The hits of the current contract, as the snippet list shows them.
    const QList<FullText::Hit>& currentHits() const { return hits_; }
    // The tooltip of a row of the contract list (rich text); empty when the
    // search is off or the row's contract has no hit.
    QString toolTipForRow(int row);

    // Opens the document of a hit of the current contract: a scanned page in
    // the picture viewer, an attachment selected on its page, a contract's own
    // text on the first detail page.
    void openHit(const FullText::Hit& hit);
    // The same for any contract: makes it the current row first; a message
    // when the list as filtered does not hold it.
    void openContractDocument(const FullText::Hit& hit);

    // One hit as the list and tooltip show it: name, page, the words around
    // the phrase with the phrase emphasised.
    static QString hitHtml(const FullText::Hit& hit, const QString& phrase);

private:
    void onContractScrolled();
    void onFieldChanged();
    void fillList();
    void openCurrentItem();
    QList<FullText::Hit> hitsOf(qint64 contractId);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ContractBrowser* browser_;
    QWidget* mainWindow_;
    QWidget* panel_ = nullptr;
    QListWidget* list_ = nullptr;
    QPointer<QTableView> grid_;  // the contract list
    QPointer<QLineEdit> text_;   // the search text
    QPointer<QComboBox> field_;  // the search field
    QList<FullText::Hit> hits_;
    // Hits already read for this phrase, by contract: hovering the same rows
    // again reads nothing.
    QString cachedPhrase_;
    QHash<qint64, QList<FullText::Hit>> cache_;
};
