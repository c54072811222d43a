/*
 * Builds a test fixture around a TFrmMain window. Helpers insert contracts and pictures straight
 * into the database, produce encoded images and files on disk, and reach the window's contract
 * browser, detail tabs and picture list by object name. Tests seed rows first, call openWindow,
 * and only then use b(), tabs() or view(), which all dereference frm.
 */
#pragma once
#include "support/Fixture.h"

#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "details/DetailTabs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <memory>

// The main window over a few contracts, with the detail area installed.
class DetailsTest : public KorvanTest {
protected:
    void TearDown() override
    {
        // Destroys the window before the base teardown runs, so it goes while the fixture's
        // database is still in place.
        frm.reset();
        KorvanTest::TearDown();
    }
    qint64 addContract(int cltId, const QString& name)
    {
        // The code is HT- followed by the id and the day of the month is 10 plus the id, so
        // contract 2 gets code HT-2.
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_date) values(?,?,?,?)"),
                  {cltId, QStringLiteral("HT-%1").arg(cltId), name, QStringLiteral("2026-01-%1").arg(10 + cltId)});
        return db().lastInsertId();
    }
    qint64 addPicture(int cltId, const QString& name, const QString& ext, const QByteArray& bytes)
    {
        db().exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_FileExt,F_HTimage) values(?,?,?,?)"),
                  {cltId, name, ext, bytes});
        return db().lastInsertId();
    }
    static QByteArray pictureBytes(int w, int h, const char* format = "JPEG", QColor colour = QColor(40, 90, 200))
    {
        // Fills a solid image of the given size and encodes it in memory in the named format, for
        // use as picture content or file content.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, format);
        return bytes;
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = home() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    void openWindow()
    {
        frm = std::make_unique<TFrmMain>();
        frm->show();
    }
    ContractBrowser& b() { return *frm->browser(); }
    DetailTabs& tabs() { return *frm->findChild<DetailTabs*>(QStringLiteral("DetailTabs")); }
    QListWidget& view() { return *tabs().pictureView(); }
    void showPictures()
    {
        b().SelectDetailTab(4);
        tabs().finishImages();
    }
    void selectThumb(int i)
    {
        view().setCurrentItem(view().item(i));
        view().item(i)->setSelected(true);
    }
    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toString();
    }
    // Answers the value-entry dialog with a text ("" cancels).
    void answerName(const QString& text);

    std::unique_ptr<TFrmMain> frm;
};
