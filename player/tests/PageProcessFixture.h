#pragma once
// The fixture of the tests of the operator's pages' processes: zone windows of web items (an operator's
// page, in its zone's own profile) or feed pages (the player's own) on a player window, and pages written
// to a folder of the test's own.
#include "CDlgThread.h"
#include "CWebZoneDlg.h"
#include "CTestHtmlView.h"
#include "SiteProfiles.h"
#include "ZoneTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

class PageProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        player.setGeometry(0, 0, 640, 480);
        player.show();
    }
    QString Page(const QString& name, const QByteArray& html)
    {
        QFile f(temp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
        return f.fileName();
    }
    // A web item (an operator's page) or a feed page (`feed`: the player's own) in `zone`.
    std::unique_ptr<CDlgThread> Start(int zone, const QString& page, bool feed = false)
    {
        ZoneItemSettings s;
        s.kind = ZoneKind::Web;
        s.zone = zone;
        s.rect = {zone * 100, 0, zone * 100 + 90, 90};
        s.url = page.toStdString();
        s.scrollType = 999;
        s.outsideContent = feed;
        auto item = std::make_unique<CDlgThread>(s);
        auto* window = new CWebZoneDlg(s, &player);
        window->SetSiteProfiles(&profiles);
        item->InitInstance(window);
        return item;
    }
    static CWebZoneDlg* Window(const std::unique_ptr<CDlgThread>& item)
    {
        return static_cast<CWebZoneDlg*>(item->Dialog());
    }
    static qint64 Pid(const std::unique_ptr<CDlgThread>& item)
    {
        return Window(item)->View()->page()->renderProcessPid();
    }
    static bool Shown(const std::unique_ptr<CDlgThread>& item) { return Window(item)->IsRevealed() && Pid(item) != 0; }

    QTemporaryDir temp;
    QWidget player;
    SiteProfiles profiles;
};

inline const QByteArray kPlain = "<html><body style='margin:0;background:#00ffff'>plain</body></html>";
