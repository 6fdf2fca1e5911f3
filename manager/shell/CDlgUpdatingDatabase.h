#pragma once
// The wait popup of the first start: an icon and one line saying that the sample database is being
// updated. A frameless popup without a caption.
#include <QDialog>

class CDlgUpdatingDatabase : public QDialog {
    Q_OBJECT
public:
    explicit CDlgUpdatingDatabase(QWidget* parent = nullptr);
};
