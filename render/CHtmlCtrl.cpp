/*
 * A web view that stands in for a placeholder widget and catches "app:" links: the navigation
 * filter set in the constructor refuses them and hands the rest of the address to OnAppCmd and the
 * AppCommand signal, while every other address loads normally.
 */
#include "CHtmlCtrl.h"

#include "PageAddress.h"

CHtmlCtrl::CHtmlCtrl(QWidget* parent, QWebEngineProfile* profile)
    : QWebEngineView(parent), m_page(new LegacyWebPage(profile, this))
{
    setPage(m_page);
    m_page->SetNavigationFilter([this](const QUrl& url, QWebEnginePage::NavigationType, bool) {
        const QString address = url.toString();
        if (!address.startsWith(QLatin1String("app:"), Qt::CaseInsensitive))
            return true;
        // Drops the four characters of "app:"; e.g. "APP:play" gives "play".
        const QString command = address.mid(4);
        OnAppCmd(command.toStdString());
        emit AppCommand(command);
        // False keeps the page from following the link.
        return false;
    });
}

bool CHtmlCtrl::CreateFromStatic(QWidget* placeholder)
{
    if (!placeholder)
        return false;
    QWidget* dialog = placeholder->parentWidget();
    const QRect rect = placeholder->geometry();
    setObjectName(placeholder->objectName());
    delete placeholder;
    setParent(dialog);
    setGeometry(rect);
    show();
    return true;
}

bool CHtmlCtrl::CreateFromStatic(const QString& placeholderName, QWidget* dialog)
{
    if (!dialog)
        return false;
    return CreateFromStatic(dialog->findChild<QWidget*>(placeholderName));
}

void CHtmlCtrl::Navigate(const std::string& address) { m_page->load(pageaddress::ToUrl(address)); }

void CHtmlCtrl::OnAppCmd(const std::string&) {}
