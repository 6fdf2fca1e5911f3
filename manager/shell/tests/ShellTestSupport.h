#pragma once
// Helpers of the shell's GUI tests: a private profile per test, a running manager on a fresh base
// folder, modal dialogs answered from a timer, and pictures of widgets for a developer to look at.
#include "CHarbeckApp.h"
#include "CMainFrame.h"
#include "TempBaseFolder.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// The profile (QSettings) of this test alone.
class ScopedProfile {
public:
    ScopedProfile()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings().clear();
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Runs `answer` on the next modal dialog of type T once it is open.
template <typename T>
void AnswerModal(std::function<void(T*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dlg);
        }
    });
    timer->start();
}

// Writes a picture of the widget to $SHELL_GRAB_DIR/<name>.png when that variable is set.
inline void GrabIfAsked(QWidget* widget, const char* name)
{
    const QByteArray dir = qgetenv("SHELL_GRAB_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QCoreApplication::processEvents(); // pending layouts first
    widget->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// A small BMP picture of one colour.
inline void WriteBmp(const std::string& path, int width, int height, QColor colour = QColor(40, 90, 160))
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(QString::fromStdString(path), "BMP")) << path;
}

struct ManagerFixture : ::testing::Test {
    ScopedProfile profile;
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 2, 12, 0, 0)};
    std::unique_ptr<CHarbeckApp> app;

    // Creates the application object; registering dialogs may follow before Start().
    CHarbeckApp& Make()
    {
        app = std::make_unique<CHarbeckApp>(base.Str(), prompt, clock);
        app->m_bFirstStartCheck = false;
        return *app;
    }
    void Start()
    {
        if (!app)
            Make();
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->MainFrame()));
    }
    DataContext Ctx() { return DataContext{base.Str(), &prompt, &clock}; }
};
