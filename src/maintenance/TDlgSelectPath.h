#pragma once
#include <QDialog>

namespace Ui { class TDlgSelectPath; }
class QFileSystemModel;

// Chooses a folder from the folder tree, or as typed in "路径名：".
class TDlgSelectPath : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSelectPath(const QString& folder, QWidget* parent = nullptr);
    ~TDlgSelectPath() override;

    // The chosen folder, trimmed, after "确定"; otherwise the text it was opened with.
    static QString SelectPath(const QString& folder, QWidget* parent);

    QString pathName() const;
    void setPathName(const QString& path);

private:
    Ui::TDlgSelectPath* ui;
    QFileSystemModel* model_;
};
