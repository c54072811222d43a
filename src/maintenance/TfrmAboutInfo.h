#pragma once
#include <QDialog>

namespace Ui { class TfrmAboutInfo; }

// The product title and version, the maker's web site, e-mail and telephone.
class TfrmAboutInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutInfo(QWidget* parent = nullptr);
    ~TfrmAboutInfo() override;

    // What a click on a link opens: the web site, or a new mail to the address.
    static void openLink(const QString& link);

private:
    Ui::TfrmAboutInfo* ui;
};
