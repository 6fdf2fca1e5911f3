/*
 * A dialog that shows added pages one at a time in a stacked widget above Back, Next, Finish and
 * Cancel. The subclass decides in OnNext whether Next may leave a page, does the work in OnFinish
 * and hears of each page change in OnSetActive. PressBack and PressNext store the button flags
 * before switching the page, so an OnSetActive that sets its own buttons has the last word.
 */
#include "UnitWizardSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

UnitWizardSheet::UnitWizardSheet(QWidget* parent) : QDialog(parent)
{
    m_stack = new QStackedWidget(this);
    m_back = new QPushButton(QStringLiteral("< Back"), this);
    m_back->setObjectName(QStringLiteral("12323"));
    m_next = new QPushButton(QStringLiteral("Next >"), this);
    m_next->setObjectName(QStringLiteral("12324"));
    m_finish = new QPushButton(QStringLiteral("Finish"), this);
    m_finish->setObjectName(QStringLiteral("12325"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    // QDialog makes push buttons auto-default, so Enter would press one of them; turned off, Enter
    // presses none.
    for (QPushButton* b : {m_back, m_next, m_finish, m_cancel})
        b->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &UnitWizardSheet::PressBack);
    connect(m_next, &QPushButton::clicked, this, &UnitWizardSheet::PressNext);
    connect(m_finish, &QPushButton::clicked, this, &UnitWizardSheet::PressFinish);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_finish);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    layout->addLayout(buttons);
    SetWizardButtons(kNext);
}

void UnitWizardSheet::AddPage(QWidget* page)
{
    m_pages.push_back(page);
    m_stack->addWidget(page);
    // The first page added becomes the active one; later pages only join the stack.
    if (m_active < 0)
        SetActivePage(0);
}

void UnitWizardSheet::SetActivePage(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    m_active = index;
    m_stack->setCurrentIndex(index);
    OnSetActive(index);
}

void UnitWizardSheet::SetWizardButtons(int flags)
{
    m_buttons = flags;
    m_back->setEnabled(flags & kBack);
    // Finish takes the place of Next.
    m_finish->setVisible(flags & kFinish);
    m_next->setVisible(!(flags & kFinish));
    m_next->setEnabled(flags & kNext);
}

void UnitWizardSheet::PressBack()
{
    if (m_active <= 0)
        return;
    // Going back to page 0 leaves only Next; from page 2, m_active is 2, so page 1 gets Back and
    // Next.
    SetWizardButtons(m_active >= 2 ? kBack | kNext : kNext);
    SetActivePage(m_active - 1);
}

void UnitWizardSheet::PressNext()
{
    if (m_active < 0 || m_active + 1 >= PageCount() || !OnNext(m_active))
        return;
    // With three pages, Next from page 0 gives Back|Next (0 < 1), and from page 1 gives
    // Back|Finish, since page 2 is the last.
    SetWizardButtons(m_active < PageCount() - 2 ? kBack | kNext : kBack | kFinish);
    SetActivePage(m_active + 1);
}

void UnitWizardSheet::PressFinish()
{
    // Finish acts only while the flags offer it, whoever calls this.
    if (m_buttons & kFinish)
        OnFinish();
}
