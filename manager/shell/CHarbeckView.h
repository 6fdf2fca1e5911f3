#pragma once
// The tab view: the list tabs in their order (content, sequences, layouts, schedules, display units and,
// when the display-unit part provides it, the Timer Upload tab).
#include <QTabWidget>

class CHarbeckApp;
class CListFormView;

class CHarbeckView : public QTabWidget {
    Q_OBJECT
public:
    CHarbeckView(CHarbeckApp& app, QWidget* parent = nullptr);

    // The form view of a tab, or null for an index without a tab.
    CListFormView* View(int index) const;
    void ActivateTab(int index);
    void ReloadTab(int index);
    // The selected tab's view, which gets every command first.
    CListFormView* ActiveView() const { return View(currentIndex()); }

signals:
    void TabChanged(int index);

private:
    CHarbeckApp& m_app;
};
