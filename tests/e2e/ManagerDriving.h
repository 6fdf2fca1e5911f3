#pragma once
// Driving the manager's dialogs as the operator does, for the roads through the manager: a control by
// its id (its object name), a click, typing into an edit, a choice in a combo box.
#include "ModalDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace managerdrive {

template <typename T>
T* C(QWidget* w, const char* id)
{
    T* c = modal::Child<T>(w, id);
    EXPECT_NE(c, nullptr) << id;
    return c;
}

inline void Click(QWidget* w, const char* id) { QTest::mouseClick(C<QPushButton>(w, id), Qt::LeftButton); }

inline void Type(QWidget* w, const char* id, const QString& text)
{
    QLineEdit* e = C<QLineEdit>(w, id);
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

} // namespace managerdrive
