/*
 * Builds the wait popup as a frameless dialog that stays on top, with an icon and one line of text
 * in a row with wide margins.
 */
#include "CDlgUpdatingDatabase.h"

#include "ResourceIcons.h"

#include <QHBoxLayout>
#include <QLabel>

CDlgUpdatingDatabase::CDlgUpdatingDatabase(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CDlgUpdatingDatabase"));
    // Without a window frame the popup would have no visible edge, so the style sheet draws a
    // one-pixel border in the palette's dark colour.
    setStyleSheet(QStringLiteral("CDlgUpdatingDatabase { border: 1px solid palette(dark); }"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ResourcePixmap(235, 32));
    auto* text = new QLabel(QStringLiteral("Updating the sample database, please wait..."), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->addWidget(icon);
    row->addWidget(text);
}
