/*
 * Shows the colour as an icon swatch and opens the colour dialog on click; every colour, set by
 * code or chosen in the dialog, goes through SetColor, which redraws the swatch and emits
 * ColorChanged.
 */
#include "ColorPickerButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

ColorPickerButton::ColorPickerButton(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(40, 14));
    setMinimumWidth(56);
    connect(this, &QToolButton::clicked, this, &ColorPickerButton::Choose);
    // Draws the first swatch; the ColorChanged emitted here happens before anyone can have
    // connected to it.
    SetColor(m_color);
}

void ColorPickerButton::SetColor(const QColor& color)
{
    m_color = color;
    QPixmap swatch(iconSize());
    swatch.fill(color);
    QPainter p(&swatch);
    p.setPen(Qt::gray);
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    setIcon(QIcon(swatch));
    setToolTip(QStringLiteral("RGB(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()));
    emit ColorChanged(color);
}

void ColorPickerButton::Choose()
{
    // A cancelled dialog returns an invalid colour, which keeps the current one.
    const QColor chosen = QColorDialog::getColor(m_color, this);
    if (chosen.isValid())
        SetColor(chosen);
}
