/*
 * The about box: a banner painted at the screen's pixel ratio, the product title with its version,
 * and the maker's web site, e-mail and phone. The web site and e-mail labels are rich-text links
 * whose activation goes to openLink. openLink opens the e-mail as a mailto draft and any other
 * link as given. OpenMakerWebSite opens the same web site without the dialog.
 */
#include "maintenance/TfrmAboutInfo.h"

#include "ui_TfrmAboutInfo.h"

#include "data/AppState.h"
#include "maintenance/Maintenance.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "widgets/WindowKeys.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {
// The banner across the top: drawn, so it stays sharp at any scale.
QPixmap banner(const QSize& size, const QFont& base, qreal ratio)
{
    // The pixmap holds size × ratio device pixels but reports the logical size; on a 2× screen, a
    // 400×80 banner is drawn on 800×160 pixels.
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x0c, 0x24, 0x48));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Six faint lines fan out from the right part of the top edge to the right edge; each start
    // lies 25 further right and each end 15 higher.
    for (int i = 0; i < 6; ++i) p.drawLine(size.width() - 150 + i * 25, 0, size.width(), size.height() - i * 15);
    p.setPen(Qt::white);
    QFont title = base;
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    // The title fills the top 60% of the height, aligned to its bottom, and the subtitle the
    // remaining 40%, aligned to its top; for an 80-high banner that is 0–48 and 48–80.
    p.drawText(QRect(20, 0, size.width() - 40, size.height() * 6 / 10), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Korvan"));
    QFont sub = base;
    sub.setPointSize(11);
    p.setFont(sub);
    p.setPen(QColor(0xc8, 0xd8, 0xf0));
    p.drawText(QRect(20, size.height() * 6 / 10, size.width() - 40, size.height() * 4 / 10),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("合同管理软件（企业版）"));
    return pm;
}
}

void ShowAboutInfo(QWidget* parent)
{
    TfrmAboutInfo frm(parent);
    DispFormPos(&frm, 1);
    execModal(&frm);
}

void OpenMakerWebSite() { Desktop::instance().openDocument(Maker::WebSite); }

void TfrmAboutInfo::openLink(const QString& link)
{
    if (link == Maker::Email)
        Desktop::instance().openDocument(QStringLiteral("mailto:") + Maker::Email + QStringLiteral("?subject"));
    else
        Desktop::instance().openDocument(link);
}

TfrmAboutInfo::TfrmAboutInfo(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmAboutInfo)
{
    ui->setupUi(this);
    // The banner takes the minimum size of the image label, so it fills the space the form
    // reserves for it.
    ui->imgBanner->setPixmap(banner(ui->imgBanner->minimumSize(), font(), devicePixelRatioF()));
    ui->lblTitle->setText(AppStateRecord::ProductTitle + AppStateRecord::VersionText);
    // Rich-text links: the pointer turns into a hand over them; the click goes
    // through the desktop service instead of the label's own browser call.
    auto link = [](const QString& target, const QString& text) {
        // Both the target and the text are HTML-escaped, so characters such as & do not break the
        // markup.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
    };
    ui->lblWebSite->setText(QStringLiteral("网站：") + link(Maker::WebSite, Maker::WebSite));
    ui->lblEmail->setText(QStringLiteral("邮箱：") + link(Maker::Email, Maker::Email));
    ui->lblPhone->setText(QStringLiteral("电话：") + Maker::Phone);
    for (QLabel* l : {ui->lblWebSite, ui->lblEmail}) {
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // External opening is off, so the click raises linkActivated and openLink decides how the
        // link opens.
        l->setOpenExternalLinks(false);
        connect(l, &QLabel::linkActivated, this, &TfrmAboutInfo::openLink);
    }
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // The OK button is given as both the accept and the close target, so either key closes the box
    // through it.
    WindowKeys::forEditor(this, ui->btnOK, ui->btnOK);
    // Fixed at the size hint only after all texts are set, so the window fits the final label
    // contents.
    setFixedSize(sizeHint());
}

TfrmAboutInfo::~TfrmAboutInfo() { delete ui; }
