#pragma once
// The notice after a schedule was handed over: "Transfer Schedule Completed" and "Close".
#include <QDialog>

class CDlgTransferCompleted : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTransferCompleted(QWidget* parent = nullptr);
};
