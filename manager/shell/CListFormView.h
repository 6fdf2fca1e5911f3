#pragma once
// Base of the list tabs: a reload from the database, the first-show hook, the commands that reach the
// selected tab before the application, and the behaviour the list tabs share (Delete and Ctrl+A act on
// the list, a header click sorts, Edit takes the selection mark, Delete asks once, in the singular or
// the plural, and visits each selected row once).
#include <QWidget>

class QTreeWidgetItem;

#include <functional>
#include <memory>
#include <string>

class CHarbeckApp;
class StripedListCtrl;

class CListFormView : public QWidget {
    Q_OBJECT
public:
    CListFormView(CHarbeckApp& app, QWidget* parent = nullptr);

    // Reads the list again from its database.
    virtual void Reload() {}
    // Runs once, the first time the tab is shown (or when asked before that).
    virtual void OnInitialUpdate() { Reload(); }
    // Commands of the tab's own toolbar; false when the tab does not handle the command.
    virtual bool IsCommandAvailable(int) const { return false; }
    virtual bool OnCommand(int) { return false; }
    // Gives the list the focus and selects and marks its first row.
    virtual void SelectFirstRow();

    // Runs the initial update now unless it ran already.
    void EnsureInitialised();
    bool Initialised() const { return m_initialised; }
    // The tab's list (null for a tab without one).
    StripedListCtrl* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

    // Puts the list into the tab and gives it the application's list font.
    void SetList(StripedListCtrl* list);
    std::string Text(unsigned id) const;
    // Asks the delete question (plural with two or more selected rows) with Yes, No and Cancel.
    bool AskDelete(unsigned singularId, unsigned pluralId) const;
    // A cell that shows a text other than the stored one (escaped for the screen) keeps the stored one in
    // this role; StoredText gives it, else the cell's text.
    static constexpr int kStoredTextRole = Qt::UserRole + 7;
    static std::string StoredText(const QTreeWidgetItem* item, int column);
    // Deletes each selected row once, by the (stored) name in column 0: a row goes from the list when `remove`
    // says it was deleted; a refused row stays selected.
    void DeleteSelectedRows(const std::function<bool(const std::string& name)>& remove);
    // Double clicks on rows run this command while it is available.
    void EditOnDoubleClick(int commandId);

    CHarbeckApp& m_app;
    StripedListCtrl* m_list = nullptr;

private:
    bool m_initialised = false;
};

// The wait cursor for the time of a command, until a dialog that the command opens is on screen.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    static void RestoreOnce(bool& on);
    std::shared_ptr<bool> m_on; // still showing
};
