#pragma once
// Base of the four list tabs: a list, a reload from the database, the first-show hook and the commands
// that reach the selected tab before the application.
#include <QWidget>

class CHarbeckApp;
class QTreeWidget;

class CListFormView : public QWidget {
    Q_OBJECT
public:
    CListFormView(CHarbeckApp& app, QWidget* parent = nullptr);

    // Reads the list again from its database.
    virtual void Reload() {}
    // Runs once, the first time the tab is shown.
    virtual void OnInitialUpdate() { Reload(); }
    // Commands of the tab's own toolbar; false when the tab does not handle the command.
    virtual bool IsCommandAvailable(int) const { return false; }
    virtual bool OnCommand(int) { return false; }

    QTreeWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

    CHarbeckApp& m_app;
    QTreeWidget* m_list;

private:
    bool m_initialised = false;
};
