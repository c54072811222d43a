#pragma once
#include <QByteArray>
#include <QDialog>
#include <QImage>

namespace Ui { class TfrmImageDisp; }
class ImageView;
class QAction;
class QLabel;
class QMenu;
class QToolBar;

// The image viewer "图像显示": one picture in a zoomable view, with "载入"
// (replace it from a file), "输出" (write it to a file), "清空", zoom in 15
// steps, own size, full screen, "保存" and "取消". It never touches the database.
class TfrmImageDisp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImageDisp(QWidget* parent = nullptr);
    ~TfrmImageDisp() override;

    static double zoomFactor(int level);  // 1 … 15
    static constexpr int kOwnSizeLevel = 9;

    void setPicture(const QString& fileName, const QImage& picture);
    const QImage& picture() const;
    const QString& fileName() const { return fileName_; }
    // The bytes of the file last loaded with "载入", while its picture is shown.
    const QByteArray& loadedBytes() const { return loadedBytes_; }
    bool loaded() const { return loaded_; }
    int zoomLevel() const { return level_; }
    bool isFullScreenView() const { return fullScreen_; }
    QString statusText(int panel) const;
    QAction* command(const QString& objectName) const;

    // Replaces the picture by a file's; on failure the message, and nothing changes.
    bool LoadImageFile(const QString& path);
    void ApplyZoom(int level);  // kOwnSizeLevel: own size
    void ZoomIn();
    void ZoomOut();
    void OwnSize();
    void Clear();
    bool Export();  // asks for the target file
    void EnterFullScreen();
    void LeaveFullScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildCommands();
    void updateStatus();
    void scrollBy(int dx, int dy, bool page);

    Ui::TfrmImageDisp* ui;
    QMenu* menuEdit_ = nullptr;
    QMenu* menuZoom_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* panels_[5] = {};
    QString fileName_;
    QByteArray loadedBytes_;
    bool loaded_ = false;
    int level_ = kOwnSizeLevel;
    bool fullScreen_ = false;
};

// What the viewer gives back: accepted after "保存", the picture and the file
// name as they are then (the name given, unless a file was loaded), and the
// loaded file's bytes when the picture shown is the loaded file's.
struct ImageResult {
    bool accepted = false;
    QImage picture;
    QString fileName;
    bool loaded = false;
    QByteArray loadedBytes;
};

// Shows a picture in the viewer, modally.
ImageResult ShowImage(const QString& fileName, const QImage& picture, QWidget* parent = nullptr);
