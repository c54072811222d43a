/*
 * Shows a picture in a scrolling, zoomable view. The menu, tool bar and context menu are all built
 * from one set of named actions, and let the user load a picture file, export it as JPEG or BMP,
 * clear it or go full screen. Zoom is one of fifteen levels into kFactors, and every change goes
 * through ApplyZoom, which updates the view, the zoom commands and the status panels. ShowImage
 * runs the dialog modally; only when it is accepted does it return the dialog's picture, file name
 * and loaded bytes, and otherwise it returns the caller's own.
 */
#include "details/TfrmImageDisp.h"

#include "ui_TfrmImageDisp.h"

#include "details/ImageView.h"
#include "details/PictureImages.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <cmath>

namespace {
// Zoom factors indexed by level 1..15: level 1 is 0.05, level 9 is 1.0 and level 15 is 10.0.
const double kFactors[] = {0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 5.0, 7.0, 10.0};
constexpr int kLevels = int(std::size(kFactors));
const QString kOpenFilter = QStringLiteral("Image Files (*.bmp *.jpg *.jpeg);;Bitmap Files (*.jpg *.jpeg);;Bitmap Files (*.bmp)");
const QString kJpegType = QStringLiteral("Bitmap Files (*.jpg *.jpeg)");
const QString kBitmapType = QStringLiteral("Bitmap Files (*.bmp)");
const QString kSaveFilter = kJpegType + QStringLiteral(";;") + kBitmapType;

// "输出" writes the format of the file type chosen in the dialog; a dialog
// that reports none goes by the name typed.
bool bitmapOutput(const QString& chosenType, const QString& path)
{
    // Example: with the JPEG type chosen, a name ending in .bmp still writes JPEG; only an
    // unrecognised type falls back to the suffix.
    if (chosenType == kBitmapType) return true;
    if (chosenType == kJpegType) return false;
    return QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
}

// The name with an extension of the format written.
QString withExtension(const QString& path, bool bitmap)
{
    // Examples for JPEG: pic.png becomes pic.jpg, a.tar.gz becomes a.tar.jpg, a.JPEG stays as
    // typed, and a bare name such as scan becomes ./scan.jpg.
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    if (bitmap ? ext == QLatin1String("bmp") : (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")))
        return path;
    const QString base = ext.isEmpty() ? info.fileName() : info.completeBaseName();
    return info.path() + QLatin1Char('/') + base + (bitmap ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
}
}

TfrmImageDisp::TfrmImageDisp(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmImageDisp)
{
    ui->setupUi(this);
    // The surround colour is set on both the scroll area and its viewport, with auto-fill, so that
    // it shows around a picture smaller than the view.
    QPalette dark = ui->ScrollBox1->palette();
    dark.setColor(QPalette::Window, ImageView::surround());
    ui->ScrollBox1->setPalette(dark);
    ui->ScrollBox1->setBackgroundRole(QPalette::Window);
    ui->ScrollBox1->viewport()->setAutoFillBackground(true);
    ui->ScrollBox1->viewport()->setPalette(dark);
    const char* names[] = {"StatusPanel0", "StatusPanel1", "StatusPanel2", "StatusPanel3", "StatusPanel4"};
    // Five status labels; only the last gets stretch 1, so it takes the rest of the bar.
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QLatin1String(names[i]));
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        ui->StatusBar1->addWidget(panels_[i], i == 4 ? 1 : 0);
    }
    panels_[0]->setMinimumWidth(20);
    // Must run before anything calls ApplyZoom, which looks up the zoom actions by object name.
    buildCommands();
    updateStatus();
}

TfrmImageDisp::~TfrmImageDisp() { delete ui; }

// Out-of-range levels are clamped: level 0 gives 0.05 and level 20 gives 10.0.
double TfrmImageDisp::zoomFactor(int level) { return kFactors[qBound(1, level, kLevels) - 1]; }

QAction* TfrmImageDisp::command(const QString& objectName) const { return findChild<QAction*>(objectName); }

void TfrmImageDisp::buildCommands()
{
    // Each action gets an object name so that command() can find it later; ApplyZoom depends on
    // actZoomIn and actZoomOut keeping these names.
    auto make = [this](const char* name, const char* caption, auto slot, QKeySequence key = {}) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction* load = make("actLoad", "载入", [this] {
        const QString path = Desktop::instance().openFileName(this, QStringLiteral("载入图片"), QString(), kOpenFilter);
        if (!path.isEmpty()) LoadImageFile(path);
    }, QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* out = make("actExport", "输出", [this] { Export(); });
    QAction* clear = make("actClear", "清空", [this] { Clear(); });
    QAction* in = make("actZoomIn", "放大", [this] { ZoomIn(); }, QKeySequence(Qt::Key_Plus));
    QAction* outZoom = make("actZoomOut", "缩小", [this] { ZoomOut(); }, QKeySequence(Qt::Key_Minus));
    QAction* own = make("actOwnSize", "原始尺寸", [this] { OwnSize(); });
    own->setIconText(QStringLiteral("原始"));
    QAction* full = make("actFullScreen", "全屏", [this] { EnterFullScreen(); });
    QAction* save = make("actSave", "保存", [this] { accept(); });
    QAction* cancel = make("actCancel", "取消", [this] { reject(); });

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    menuEdit_ = bar->addMenu(QStringLiteral("编辑"));
    menuEdit_->setObjectName(QStringLiteral("miEdit"));
    menuEdit_->addActions({load, out, clear});
    menuEdit_->addSeparator();
    menuEdit_->addActions({save, cancel});
    menuZoom_ = bar->addMenu(QStringLiteral("缩放"));
    menuZoom_->setObjectName(QStringLiteral("miZoom"));
    menuZoom_->addActions({in, outZoom, own});
    menuZoom_->addSeparator();
    menuZoom_->addAction(full);
    layout()->setMenuBar(bar);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->addActions({load, out, clear});
    toolBar_->addSeparator();
    toolBar_->addActions({in, outZoom, own, full});
    toolBar_->addSeparator();
    toolBar_->addActions({save, cancel});
    // Assumes the layout from the ui is a QVBoxLayout; the tool bar is inserted above everything
    // else.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, toolBar_);

    // The picture's own context menu offers the same commands.
    ui->Image1->addActions({load, out, clear});
    auto* sep1 = new QAction(this);
    sep1->setSeparator(true);
    ui->Image1->addAction(sep1);
    ui->Image1->addActions({in, outZoom, own, full});
    auto* sep2 = new QAction(this);
    sep2->setSeparator(true);
    ui->Image1->addAction(sep2);
    ui->Image1->addActions({save, cancel});
}

void TfrmImageDisp::setPicture(const QString& fileName, const QImage& picture)
{
    fileName_ = fileName;
    // A picture handed in by the caller is not a loaded file, so loaded_ and its bytes are reset;
    // the zoom goes back to kOwnSizeLevel.
    loaded_ = false;
    loadedBytes_.clear();
    ui->Image1->setImage(picture);
    ApplyZoom(kOwnSizeLevel);
}

const QImage& TfrmImageDisp::picture() const { return ui->Image1->image(); }

bool TfrmImageDisp::LoadImageFile(const QString& path)
{
    // A missing path fails without a message; an unreadable one shows the reader's message, with
    // CR turned into line breaks.
    if (!QFileInfo::exists(path)) return false;
    QByteArray bytes;
    QImage image;
    if (!PictureImages::readPictureFile(path, &bytes, &image)) {
        ShowMess(PictureImages::unreadableMessage(path).replace(QLatin1Char('\r'), QLatin1Char('\n')), MessError);
        return false;
    }
    // The name changes only with a picture that did load.
    fileName_ = path;
    // The file's bytes are kept together with loaded_ so that ShowImage can return them as read.
    loadedBytes_ = bytes;
    loaded_ = true;
    ui->Image1->setImage(image);
    ApplyZoom(kOwnSizeLevel);
    return true;
}

void TfrmImageDisp::ApplyZoom(int level)
{
    // The level is clamped, and then zoom in is disabled at level 15 and zoom out at level 1; for
    // example, ApplyZoom(16) stays at 15 with zoom in off.
    level_ = qBound(1, level, kLevels);
    ui->Image1->setFactor(zoomFactor(level_));
    command(QStringLiteral("actZoomIn"))->setEnabled(level_ < kLevels);
    command(QStringLiteral("actZoomOut"))->setEnabled(level_ > 1);
    updateStatus();
}

void TfrmImageDisp::ZoomIn()
{
    if (level_ < kLevels) ApplyZoom(level_ + 1);
}

void TfrmImageDisp::ZoomOut()
{
    if (level_ > 1) ApplyZoom(level_ - 1);
}

void TfrmImageDisp::OwnSize() { ApplyZoom(kOwnSizeLevel); }

void TfrmImageDisp::Clear()
{
    // fileName_ is kept, so the status still shows it and Export still proposes it; the size panel
    // reads 0x0.
    ui->Image1->setImage(QImage());
    loaded_ = false;
    loadedBytes_.clear();
    updateStatus();
}

bool TfrmImageDisp::Export()
{
    const QImage& image = picture();
    if (image.isNull()) {
        ShowMess(QStringLiteral("当前没有图片，不能输出！"), MessInfo);
        return false;
    }
    QString chosenType;
    const QString chosen =
        Desktop::instance().saveFileName(this, QStringLiteral("输出图片"), fileName_, kSaveFilter, &chosenType);
    // An empty name ends the export with nothing written.
    if (chosen.isEmpty()) return false;
    const bool bitmap = bitmapOutput(chosenType, chosen);
    const QString path = withExtension(chosen, bitmap);
    // The dialog asked only about the name as typed; another file under the
    // changed name is replaced only when the user says so.
    if (path != chosen && QFileInfo::exists(path)
        && ShowMess(QStringLiteral("文件 \"") + QDir::toNativeSeparators(path)
                        + QStringLiteral("\" 已经存在，\n真的要替换它吗？"),
                    MessQuestion)
               != 1)
        return false;
    // Written whole or not at all: an existing file stays as it was on failure.
    QSaveFile file(path);
    QString error;
    if (file.open(QIODevice::WriteOnly)) {
        QImageWriter writer(&file, bitmap ? QByteArray("bmp") : QByteArray("jpeg"));
        // JPEG is written at quality 92; BMP takes no quality setting.
        if (!bitmap) writer.setQuality(92);
        if (!writer.write(image)) error = writer.errorString();
        else if (!file.commit()) error = file.errorString();
    } else {
        error = file.errorString();
    }
    // Any failure from open, write or commit discards the temporary file before the message is
    // shown.
    if (!error.isEmpty()) {
        file.cancelWriting();
        ShowMess(QStringLiteral("输出文件：") + path + QStringLiteral("时发生错误！\n") + error, MessError);
        return false;
    }
    return true;
}

void TfrmImageDisp::EnterFullScreen()
{
    // Repeated calls do nothing. The chrome is hidden so that only the picture fills the screen,
    // and the zoom returns to its own size.
    if (fullScreen_) return;
    fullScreen_ = true;
    layout()->menuBar()->hide();
    toolBar_->hide();
    ui->StatusBar1->hide();
    ui->ScrollBox1->setFrameShape(QFrame::NoFrame);
    showFullScreen();
    OwnSize();
}

void TfrmImageDisp::LeaveFullScreen()
{
    if (!fullScreen_) return;
    fullScreen_ = false;
    // Restores the chrome and puts the styled frame back; the zoom again returns to its own size.
    showNormal();
    layout()->menuBar()->show();
    toolBar_->show();
    ui->StatusBar1->show();
    ui->ScrollBox1->setFrameShape(QFrame::StyledPanel);
    OwnSize();
}

QString TfrmImageDisp::statusText(int panel) const { return panel >= 0 && panel < 5 ? panels_[panel]->text() : QString(); }

void TfrmImageDisp::updateStatus()
{
    const QImage& image = picture();
    // Panels 1 and 2 are sized to their text plus 20 pixels, and panel 3 keeps its width. The zoom
    // is rounded, so a factor of 0.07 shows as 7%.
    const QFontMetrics fm(panels_[1]->font());
    auto set = [&](int i, const QString& text, bool fit) {
        panels_[i]->setText(text);
        if (fit) panels_[i]->setFixedWidth(fm.horizontalAdvance(text) + 20);
    };
    set(1, fileName_, true);
    set(2, QStringLiteral("%1x%2").arg(image.width()).arg(image.height()), true);
    set(3, QString::number(std::lround(zoomFactor(level_) * 100)) + QLatin1Char('%'), false);
}

void TfrmImageDisp::scrollBy(int dx, int dy, bool page)
{
    // Page steps move only vertically and ignore dx; each arrow key moves one single step.
    QScrollBar* h = ui->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = ui->ScrollBox1->verticalScrollBar();
    if (page) {
        v->setValue(v->value() + dy * v->pageStep());
    } else {
        h->setValue(h->value() + dx * h->singleStep());
        v->setValue(v->value() + dy * v->singleStep());
    }
}

void TfrmImageDisp::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // These keys, the page keys and the arrow keys are handled here and not passed on to QDialog.
    case Qt::Key_Backspace:
    case Qt::Key_Space:
    case Qt::Key_Slash: OwnSize(); return;
    // Escape leaves full screen first; outside full screen it goes to QDialog's own handling,
    // which rejects the dialog.
    case Qt::Key_Escape:
        if (fullScreen_) {
            LeaveFullScreen();
            return;
        }
        break;
    case Qt::Key_PageUp: scrollBy(0, -1, true); return;
    case Qt::Key_PageDown: scrollBy(0, 1, true); return;
    case Qt::Key_Left: scrollBy(-1, 0, false); return;
    case Qt::Key_Right: scrollBy(1, 0, false); return;
    case Qt::Key_Up: scrollBy(0, -1, false); return;
    case Qt::Key_Down: scrollBy(0, 1, false); return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

ImageResult ShowImage(const QString& fileName, const QImage& picture, QWidget* parent)
{
    TfrmImageDisp dlg(parent);
    dlg.setPicture(fileName, picture);
    DispFormPos(&dlg, 0);
    ImageResult r;
    // On cancel, the caller's own name and picture come back unchanged, and loadedBytes stays
    // empty.
    r.accepted = execModal(&dlg) == QDialog::Accepted;
    r.fileName = r.accepted ? dlg.fileName() : fileName;
    r.picture = r.accepted ? dlg.picture() : picture;
    // loaded is true only when a file was loaded in the dialog after the last setPicture or Clear,
    // and the dialog was accepted.
    r.loaded = r.accepted && dlg.loaded();
    if (r.loaded) r.loadedBytes = dlg.loadedBytes();
    return r;
}
