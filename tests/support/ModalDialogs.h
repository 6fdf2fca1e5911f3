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

#include <functional>
#include <string>

namespace modal {

// Runs `handle` on the next modal widget that is not `current` (e.g. the dialog already open).
// Gives up after `limit_ms` of waiting, leaving the dialog to the test's own time-out.
inline void OnNext(std::function<void(QWidget*)> handle, QWidget* current = nullptr, int limit_ms = 10000)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, handle, current, limit_ms] {
        // A dialog is answered once it is on the screen, as a person would: before its window is exposed
        // it has not painted, and a dialog whose paint applies what was typed (the layout editor's
        // Change) would not take the answers in.
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != current && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            handle(w);
            return;
        }
        if (clock->elapsed() > limit_ms) {
            timer->stop();
            timer->deleteLater();
            delete clock;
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
