#pragma once
// The schedule wizard: a quick way to a schedule of one time slot. The operator names it, chooses the
// range and the daily flag, a layout, and for every zone a sequence or a content item; Finish fills each
// zone with its items (repeated to the range end when asked) and writes the schedule's database and its
// row in the schedule list, showing a progress window meanwhile.
#include "DateTime.h"

#include <QWizard>

#include <string>

class CDlgWizSchedule1;
class CDlgWizSchedule2;
class CDlgWizSchedule3;
class CDlgWizSchedule4;
class CHarbeckApp;

class CWizardSchedule : public QWizard {
    Q_OBJECT
public:
    explicit CWizardSchedule(CHarbeckApp& app, QWidget* parent = nullptr);
    ~CWizardSchedule() override;

    // Taken from the pages as the operator moves on.
    std::string m_strScheduleName;
    std::string m_strLayoutName;
    DateTime m_dtStart;
    DateTime m_dtEnd;
    int m_bDaily = 0;

    CDlgWizSchedule1* Page1() const { return m_page1; }
    CDlgWizSchedule2* Page2() const { return m_page2; }
    CDlgWizSchedule3* Page3() const { return m_page3; }
    CDlgWizSchedule4* Page4() const { return m_page4; }

    // Finish: builds and writes the schedule; false (the wizard stays open) only when a database error
    // was shown before anything was written.
    bool OnFinish();

    void accept() override;

private:
    CDlgWizSchedule1* m_page1;
    CDlgWizSchedule2* m_page2;
    CDlgWizSchedule3* m_page3;
    CDlgWizSchedule4* m_page4;
};
