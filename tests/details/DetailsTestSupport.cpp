/*
 * Registers with modals a handler for a TDLGeditCurList dialog: empty text rejects it untouched,
 * otherwise the text goes into Edit1 and btnOK is clicked.
 */
#include "DetailsTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

void DetailsTest::answerName(const QString& text)
{
    modals.expect(QStringLiteral("TDLGeditCurList"), [text](QDialog* d) {
        if (text.isEmpty()) return int(QDialog::Rejected);
        d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(text);
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });
}
