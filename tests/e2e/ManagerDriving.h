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

// Answers the Transfer Schedule sheet that the next action opens: the page must show `expected` as the
// chosen schedule; Finish hands it over, and the completion box is closed as soon as it shows.
// `completed` tells whether that box came.
inline void FinishTransferSheet(const QString& expected, bool& completed)
{
    completed = false;
    modal::OnNext([expected, &completed](QWidget* sheet) {
        QLabel* chosen = C<QLabel>(sheet, "1100");
        EXPECT_EQ(chosen ? chosen->text() : QString(), expected);
        modal::OnNext(
            [&completed](QWidget* done) {
                completed = modal::Child<QWidget>(done, "message") != nullptr;
                done->close();
            },
            sheet);
        Click(sheet, "12325");
    });
}

} // namespace managerdrive
