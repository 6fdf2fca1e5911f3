#pragma once
// A colour picker: a button that shows its colour and lets the user choose another.
#include <QColor>
#include <QToolButton>

class ColorPickerButton : public QToolButton {
    Q_OBJECT
public:
    explicit ColorPickerButton(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    // The colour offered as the default in the choice.
    void SetDefaultColor(const QColor& color) { m_default = color; }

signals:
    void ColorChanged(const QColor& color);

private:
    void Choose();

    QColor m_color{Qt::black};
    QColor m_default{Qt::black};
};
