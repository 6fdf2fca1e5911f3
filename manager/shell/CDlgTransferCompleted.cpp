/*
 * Builds the completion notice: an icon beside the message, an empty label as a spacer row, and a
 * Close button that is the default and accepts the dialog.
 */
#include "CDlgTransferCompleted.h"

#include "ResourceIcons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CDlgTransferCompleted::CDlgTransferCompleted(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Transfer Schedule"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ResourcePixmap(235, 32));
    auto* text = new QLabel(QStringLiteral("Transfer Schedule Completed"), this);
    text->setObjectName(QStringLiteral("message"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 and 1 (message and spacer), so the Close button in row 2 sits under
    // the text column, aligned right.
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(text, 0, 1);
    grid->addWidget(new QLabel(this), 1, 1);
    grid->addWidget(close, 2, 1, Qt::AlignRight);
}
