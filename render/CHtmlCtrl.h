#pragma once
// CHtmlCtrl: a web view that takes the place of a placeholder widget in a dialog and behaves as an
// ordinary child control. Links of the "app:" pseudo-protocol (any letter case) are not followed: the
// rest of the address goes to OnAppCmd. The PowerPoint and Flash editors show their previews in it.
#include "LegacyWebPage.h"

#include <QWebEngineView>

#include <string>

class QWebEngineProfile;

class CHtmlCtrl : public QWebEngineView {
    Q_OBJECT
public:
    // A view whose page belongs to `profile` (the default one when null).
    explicit CHtmlCtrl(QWidget* parent = nullptr, QWebEngineProfile* profile = nullptr);

    // Replaces the placeholder: takes its parent, geometry and object name, deletes it and shows the
    // view there. False (nothing created) when there is no placeholder.
    bool CreateFromStatic(QWidget* placeholder);
    // The same for the dialog's child with that object name.
    bool CreateFromStatic(const QString& placeholderName, QWidget* dialog);

    // Loads a URL or a file path.
    void Navigate(const std::string& address);

    LegacyWebPage* Page() const { return m_page; }

signals:
    void AppCommand(const QString& command);

protected:
    // Called with what follows "app:" in a link's address; does nothing by default.
    virtual void OnAppCmd(const std::string& command);

private:
    LegacyWebPage* m_page;
};
