#pragma once
// An IPv4 address control: four number fields of 0 to 255, each empty until typed.
#include <QWidget>

#include <array>
#include <string>

class QLineEdit;

class IpAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit IpAddressCtrl(QWidget* parent = nullptr);

    // Splits a dotted text at its dots, each part read as a leading decimal; a text of fewer than four
    // parts fills the first fields only.
    void SetText(const std::string& dotted);
    void SetAddress(int a, int b, int c, int d);
    // The four numbers; an empty field reads 0.
    std::array<int, 4> Numbers() const;
    // "%d.%d.%d.%d" of the numbers.
    std::string Text() const;
    QLineEdit* Field(int i) const { return m_fields[static_cast<size_t>(i)]; }

private:
    std::array<QLineEdit*, 4> m_fields;
};
