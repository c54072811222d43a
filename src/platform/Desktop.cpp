/*
 * Wraps Qt's file, folder and password dialogs and the desktop's document and program launching
 * behind one virtual interface. instance() returns the installed replacement when there is one and
 * the static real object otherwise, so callers reach these services through instance().
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace {
Desktop g_real;
Desktop* g_current = nullptr;
}

QString Desktop::openFileName(QWidget* parent, const QString& title, const QString& dir,
                              const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString Desktop::saveFileName(QWidget* parent, const QString& title, const QString& path,
                              const QString& filter, QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, title, path, filter, selectedFilter);
}

QString Desktop::existingDirectory(QWidget* parent, const QString& title, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

// The caller owns the dialog; password() deletes it through unique_ptr once exec returns.
QInputDialog* Desktop::makePasswordPrompt(QWidget* parent, const QString& title, const QString& label)
{
    auto* d = new QInputDialog(parent);
    d->setWindowTitle(title);
    d->setLabelText(label);
    d->setTextEchoMode(QLineEdit::Password);
    d->setOkButtonText(QStringLiteral("确定"));
    d->setCancelButtonText(QStringLiteral("取消"));
    return d;
}

QString Desktop::password(QWidget* parent, const QString& title, const QString& label)
{
    std::unique_ptr<QInputDialog> d(makePasswordPrompt(parent, title, label));
    return d->exec() == QDialog::Accepted ? d->textValue() : QString();
}

bool Desktop::openDocument(const QString& pathOrUrl)
{
    // Text containing :// or starting with mailto: is taken as a URL. Anything else is a file path
    // made absolute, so report.xls becomes a file URL in the current directory.
    const QUrl url = pathOrUrl.contains(QLatin1String("://")) || pathOrUrl.startsWith(QLatin1String("mailto:"))
                         ? QUrl(pathOrUrl)
                         : QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
    return QDesktopServices::openUrl(url);
}

bool Desktop::startProgram(const QStringList& candidates, const QStringList& arguments)
{
    // Tries each name in order; a name found on the search path that fails to start moves on to
    // the next.
    for (const QString& name : candidates) {
        const QString exe = QStandardPaths::findExecutable(name);
        if (!exe.isEmpty() && QProcess::startDetached(exe, arguments)) return true;
    }
    return false;
}

Desktop& Desktop::instance() { return g_current ? *g_current : g_real; }

void Desktop::install(Desktop* replacement) { g_current = replacement; }
