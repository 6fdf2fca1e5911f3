#pragma once
// The wizard sheet of the display-unit wizards: pages shown one at a time with Back, Next (or Finish)
// and Cancel, the buttons enabled as each step says.
#include <QDialog>

#include <vector>

class QPushButton;
class QStackedWidget;

class UnitWizardSheet : public QDialog {
    Q_OBJECT
public:
    enum WizardButtons { kBack = 1, kNext = 2, kFinish = 4 };

    explicit UnitWizardSheet(QWidget* parent = nullptr);

    void AddPage(QWidget* page);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int ActiveIndex() const { return m_active; }
    QWidget* Page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    void SetActivePage(int index);
    void SetWizardButtons(int flags);
    int WizardButtonState() const { return m_buttons; }

    // The buttons as the operator presses them.
    void PressBack();
    void PressNext();
    void PressFinish();

protected:
    // The page being left by Next: false keeps the sheet on it.
    virtual bool OnNext(int index) = 0;
    virtual void OnFinish() = 0;
    // A page becomes the active one.
    virtual void OnSetActive(int) {}

private:
    std::vector<QWidget*> m_pages;
    int m_active = -1;
    int m_buttons = kNext;
    QStackedWidget* m_stack;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_cancel;
};
