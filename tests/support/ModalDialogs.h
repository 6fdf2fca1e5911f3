#pragma once
// Answers modal dialogs that a test's action opens: the handler runs on the dialog once it is the
// active modal widget (polled on the event loop), and the test goes on when the action returns.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "TestWatchdog.h"

#include <algorithm>
#include <functional>
#include <source_location>
#include <string>

namespace modal {

// Runs `handle` on the next modal widget that is not `current` (e.g. the dialog already open). Waits as
// long as the test may run (at least `limit_ms`); a dialog that is still not answered then fails the
// test, saying what was on the screen, and the modal dialog on top is closed, so that the action waiting
// in it returns and the test ends with a message instead of being ended by CTest. When the test that
// armed it ends first, it stops without a word (the action opened no dialog; the test's own checks say
// whether one was due).
inline void OnNext(std::function<void(QWidget*)> handle, QWidget* current = nullptr, int limit_ms = 10000,
                   const std::source_location& where = std::source_location::current())
{
    auto* timer = new QTimer;
    const long long started = suitetest::SteadyMs();
    const long long limit = std::max<long long>(limit_ms, suitetest::Patience_ms());
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, started, limit, test, handle, current, where] {
        auto stop = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            stop();
            return;
        }
        // A dialog is answered once it is on the screen, as a person would: before its window is exposed
        // it has not painted, and a dialog whose paint applies what was typed (the layout editor's
        // Change) would not take the answers in.
        QWidget* w = QApplication::activeModalWidget();
        const bool other = w && w != current;
        if (other && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) {
            stop();
            handle(w);
            return;
        }
        if (suitetest::SteadyMs() - started <= limit)
            return;
        stop();
        std::string seen = "no modal dialog came up";
        if (other)
            seen = std::string("the modal ") + w->metaObject()->className() + " \"" +
                   w->windowTitle().toStdString() + "\" came up but was " +
                   (!w->isVisible()                                            ? "never shown"
                    : !w->windowHandle() || !w->windowHandle()->isExposed() ? "never on the screen"
                                                                             : "not answered");
        else if (w)
            seen = std::string("only the dialog open before, the ") + w->metaObject()->className() + " \"" +
                   w->windowTitle().toStdString() + "\", stayed";
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << "the dialog this test answers was not there within " << limit / 1000 << " s: " << seen
            << (w ? "; it is closed now" : "");
        // The dialog on top goes, so that the action waiting in it returns and the test ends.
        if (w) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
    });
    timer->start();
}

// The modal dialog's child of a type by its object name (the control id), or null.
template <typename T>
T* Child(QWidget* w, const char* id)
{
    return w ? w->findChild<T*>(QString::fromLatin1(id)) : nullptr;
}

// Saves a picture of a widget when SUITE_GRAB_DIR is set (developers look at the dialogs with it).
inline void Grab(QWidget* w, const std::string& name)
{
    const QByteArray dir = qgetenv("SUITE_GRAB_DIR");
    if (dir.isEmpty() || !w)
        return;
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + ".png");
}

// What a shown widget has on the screen, read from its window's backing store (web views paint there,
// not into a widget grab).
inline QImage Shot(QWidget* w)
{
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

} // namespace modal
