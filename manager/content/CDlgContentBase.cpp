/*
 * Enforces the content editors' keyboard rules. Every child widget gets the dialog as its event
 * filter, which turns Enter into a move to the next control. Every push button loses its default
 * and auto-default status. Children are hooked when the dialog is shown, and again whenever one is
 * added later.
 */
#include "CDlgContentBase.h"

#include "DataContext.h"
#include "Prompt.h"
#include "StringTable.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

CDlgContentBase::CDlgContentBase(QWidget* parent) : QDialog(parent) {}

CDlgContentBase::~CDlgContentBase() = default;

Prompt& CDlgContentBase::Ask() { return *DataContext::Current().prompt; }

std::string CDlgContentBase::Res(unsigned id) { return LoadResString(id); }

void CDlgContentBase::WatchChildren(QObject* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // The filter is removed before it is installed, so a widget reached both from showEvent
        // and from childEvent holds it once.
        w->removeEventFilter(this);
        w->installEventFilter(this);
        // No button is the dialog's default: Enter never presses one.
        if (auto* push = qobject_cast<QPushButton*>(w)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }
}

void CDlgContentBase::showEvent(QShowEvent* event)
{
    WatchChildren(this);
    QDialog::showEvent(event);
}

void CDlgContentBase::childEvent(QChildEvent* event)
{
    QDialog::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
        WatchChildren(event->child());
    }
}

bool CDlgContentBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter with Ctrl or Alt held passes on unchanged.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Enter is Tab: the focus moves to the next control.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgContentBase::keyPressEvent(QKeyEvent* event)
{
    // This catches an Enter that reaches the dialog itself, so QDialog's default-button handling
    // never runs for it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
