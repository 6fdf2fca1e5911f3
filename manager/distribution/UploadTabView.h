#pragma once
// The Timer Upload tab as the tab view holds it: the upload list with its once-a-second pass, and the
// tab's commands (Upload Again on the row at the selection mark, Delete and Ctrl+A on the selected rows).
#include "CListFormView.h"
#include "UnitRoad.h"

class CFormViewUploadSchList;
class Clock;

class UploadTabView : public CListFormView {
    Q_OBJECT
public:
    UploadTabView(CHarbeckApp& app, UnitNetWorker& worker, UnitRoad road, const Clock& clock,
                  QWidget* parent = nullptr);

    void Reload() override;
    // Fills the list and starts the timed uploads.
    void OnInitialUpdate() override;
    bool IsCommandAvailable(int id) const override;
    bool OnCommand(int id) override;

    CFormViewUploadSchList* Uploads() const { return m_uploads; }

private:
    CFormViewUploadSchList* m_uploads;
};
