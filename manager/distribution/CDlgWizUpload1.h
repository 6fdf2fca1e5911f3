#pragma once
// The page on which a transfer picks its schedule ("Transfer Schedule"): every schedule of the schedule
// list in plain rows (name, description, start, end, modification time), sortable by a click on a
// column's header, the text "Please select one of the following schedule names", and under the list the
// name of the row chosen last. A preselected name is marked and shown when the page is filled.
#include "DataContext.h"

#include <QWidget>

#include <string>

class QLabel;
class ScheduleStatusList;

class CDlgWizUpload1 : public QWidget {
    Q_OBJECT
public:
    explicit CDlgWizUpload1(QWidget* parent = nullptr);

    // The schedule to mark when the page is filled; empty: none.
    std::string m_strScheduleName;

    // Fills the list with every schedule and marks the preselected one, if it is there. A database
    // error is shown and leaves the list empty.
    void OnInitDialog(const DataContext& context);

    // The name shown under the list: the row chosen last, or the preselection; empty until then.
    std::string ScheduleName() const;

    ScheduleStatusList* List() const { return m_list; }
    QLabel* NameStatic() const { return m_name; }

private:
    ScheduleStatusList* m_list;
    QLabel* m_name;
};
