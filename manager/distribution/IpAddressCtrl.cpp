/*
 * Builds a row of four line edits separated by dot labels, each limited to three characters and
 * validated to 0 to 255. SetText and SetAddress fill the fields, Numbers reads them back with
 * atoi, and Text joins those numbers with dots, so an empty field reads and prints as 0.
 */
#include "IpAddressCtrl.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>

IpAddressCtrl::IpAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < 4; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QStringLiteral("part%1").arg(i));
        m_fields[i]->setValidator(new QIntValidator(0, 255, m_fields[i]));
        m_fields[i]->setMaxLength(3);
        m_fields[i]->setFixedWidth(40);
        layout->addWidget(m_fields[i]);
        if (i < 3)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
    }
    layout->addStretch();
}

void IpAddressCtrl::SetText(const std::string& dotted)
{
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        // A start past the end means an earlier part had no following dot; every remaining field
        // is then cleared, so "10.1" fills "10" and "1" and clears the last two.
        if (start > dotted.size()) {
            m_fields[i]->clear();
            continue;
        }
        const size_t dot = dotted.find('.', start);
        const std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const int n = std::atoi(part.c_str());
        // Only a wholly empty text leaves the first field empty; an empty part inside a text, as
        // in "1..2", shows 0, and "300" shows 255 after the clamp.
        m_fields[i]->setText(part.empty() && dotted.empty() ? QString() : QString::number(std::clamp(n, 0, 255)));
        // When no dot follows, start jumps to one past the end, which sends every later field into
        // the clearing branch.
        start = dot == std::string::npos ? dotted.size() + 1 : dot + 1;
    }
}

void IpAddressCtrl::SetAddress(int a, int b, int c, int d)
{
    const int n[4] = {a, b, c, d};
    for (size_t i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number(n[i]));
}

std::array<int, 4> IpAddressCtrl::Numbers() const
{
    std::array<int, 4> n{};
    for (size_t i = 0; i < 4; ++i)
        n[i] = std::atoi(m_fields[i]->text().toLatin1().constData());
    return n;
}

std::string IpAddressCtrl::Text() const
{
    const auto n = Numbers();
    return std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." + std::to_string(n[3]);
}
