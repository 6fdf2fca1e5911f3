#pragma once
// Driving the manager as the operator does, for the roads through the manager: a command of the main
// frame, a control by its id (its object name), a click, typing into an edit, a choice in a combo box, a
// row of a list dialog.
#include "CMainFrame.h"
#include "ModalDialogs.h"
#include "StripedListCtrl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace managerdrive {

template <typename T>
T* C(QWidget* w, const char* id)
{
    T* c = modal::Child<T>(w, id);
    EXPECT_NE(c, nullptr) << id;
    return c;
}

// Runs a command of the main frame as its menu does: it must be there and enabled.
inline void RunCommand(CMainFrame* frame, int command)
{
    frame->UpdateCommandStates();
    QAction* action = frame->Action(command);
    ASSERT_NE(action, nullptr) << command;
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
}

inline void Click(QWidget* w, const char* id)
{
    auto* b = modal::Child<QAbstractButton>(w, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

inline void Type(QWidget* w, const char* id, const QString& text)
{
    auto* e = modal::Child<QLineEdit>(w, id);
    ASSERT_NE(e, nullptr) << id;
    e->clear();
    QTest::keyClicks(e, text);
}

inline void Choose(QWidget* w, const char* id, const QString& text)
{
    QComboBox* c = C<QComboBox>(w, id);
    const int at = c->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    c->setCurrentIndex(at);
    emit c->activated(at);
}

// Selects the row of that name in a list dialog and presses its OK.
inline void PickRow(StripedListCtrl* rows, QWidget* dialog, const std::string& name)
{
    rows->clearSelection();
    for (int r = 0; r < rows->RowCount(); ++r)
        if (rows->ItemText(r, 0) == name)
            rows->SelectRow(r);
    Click(dialog, "1038");
}

// The box that says the hand-over is done, the next modal window after `current`: closed as soon as it
// shows; `completed` tells whether it came. A window that comes before it (a busy machine shows the copy's
// progress long enough to be seen) is left to close itself. `seen`, when given, gets what came.
inline void OnHandoverDone(QWidget* current, bool& completed, std::string* seen)
{
    modal::OnNext(
        [&completed, seen](QWidget* done) {
            const QWidget* message = modal::Child<QWidget>(done, "message");
            if (seen) {
                const auto* label = qobject_cast<const QLabel*>(message);
                *seen += std::string(seen->empty() ? "" : ", then ") + done->metaObject()->className() + " \"" +
                         done->windowTitle().toStdString() + "\"" +
                         (label ? ": " + label->text().toStdString() : std::string());
            }
            if (!message) {
                OnHandoverDone(done, completed, seen);
                return;
            }
            completed = true;
            done->close();
        },
        current);
}

// Answers the Transfer Schedule sheet that the next action opens: the page must show `expected` as the
// chosen schedule; Finish hands it over, and the completion box is closed as soon as it shows.
// `completed` tells whether that box came; `seen`, when given, gets the windows that came after Finish.
inline void FinishTransferSheet(const QString& expected, bool& completed, std::string* seen = nullptr)
{
    completed = false;
    modal::OnNext([expected, &completed, seen](QWidget* sheet) {
        QLabel* chosen = C<QLabel>(sheet, "1100");
        EXPECT_EQ(chosen ? chosen->text() : QString(), expected);
        OnHandoverDone(sheet, completed, seen);
        Click(sheet, "12325");
    });
}

} // namespace managerdrive
