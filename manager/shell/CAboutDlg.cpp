/*
 * Builds the About dialog: the application's window icon at 32 pixels beside two fixed lines of
 * text, above a single OK button that accepts.
 */
#include "CAboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Brivane"));
    auto* icon = new QLabel(this);
    // A program without a window icon gets an empty pixmap, which leaves that space blank.
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Brivane Version 8.0"), this));
    texts->addWidget(new QLabel(QStringLiteral("Digital signage manager. All rights reserved."), this));
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}
