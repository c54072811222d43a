/*
 * A folder-picking dialog: a tree that shows only folders and drives, whose current item writes
 * its native path into the path edit, while the edit can also be typed in freely. The constructor
 * opens the tree on the nearest existing folder of the given text but leaves the text as given.
 * SelectPath runs the dialog modally and returns the trimmed edit text on accept, or the original
 * text unchanged on cancel.
 */
#include "maintenance/TDlgSelectPath.h"

#include "ui_TDlgSelectPath.h"

#include "platform/Messages.h"
#include "widgets/WindowKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

TDlgSelectPath::TDlgSelectPath(const QString& folder, QWidget* parent)
    : QDialog(parent), ui(new Ui::TDlgSelectPath), model_(new QFileSystemModel(this))
{
    ui->setupUi(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    ui->DirTree->setModel(model_);
    // Column 0 holds the name; the other file-system columns are hidden so the tree shows names
    // only.
    for (int c = 1; c < model_->columnCount(); ++c) ui->DirTree->hideColumn(c);
    ui->DirTree->setHeaderHidden(true);
    connect(ui->DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) ui->edtPathName->setText(QDir::toNativeSeparators(model_->filePath(current)));
            });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    WindowKeys::forEditor(this, ui->btnOK, ui->btnCancel);

    // Opens on the nearest existing folder of the text; the text itself stays.
    QString start = folder.trimmed();
    // Climbs one parent at a time until a directory is found; when QFileInfo::path() gives back
    // the same string, the loop ends with an empty start instead of spinning.
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString up = QFileInfo(start).path();
        start = up == start ? QString() : up;
    }
    // Relative starts, such as "." reached by climbing from a bare folder name, open on the home
    // folder instead.
    if (QDir::isRelativePath(start)) start = QDir::homePath();
    const QModelIndex at = model_->index(start);
    ui->DirTree->setCurrentIndex(at);
    ui->DirTree->scrollTo(at);
    ui->DirTree->expand(at);
    // Set last, because setCurrentIndex above fires currentChanged, which would otherwise replace
    // the given text with the folder that was found.
    ui->edtPathName->setText(folder.trimmed());
}

TDlgSelectPath::~TDlgSelectPath() { delete ui; }

QString TDlgSelectPath::pathName() const { return ui->edtPathName->text(); }
void TDlgSelectPath::setPathName(const QString& path) { ui->edtPathName->setText(path); }

QString TDlgSelectPath::SelectPath(const QString& folder, QWidget* parent)
{
    TDlgSelectPath dlg(folder, parent);
    DispFormPos(&dlg, 1);
    // Cancel returns the original text untrimmed, exactly as the caller passed it.
    if (execModal(&dlg) != QDialog::Accepted) return folder;
    return dlg.pathName().trimmed();
}
