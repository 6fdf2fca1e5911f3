#pragma once
#include <QDialog>

// "About Brivane": the program icon, the product name with its version, the maker's notice and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
