#include "Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

PromptAnswer QtPrompt::Show(const std::string& text, PromptButtons buttons, PromptIcon icon, const std::string& caption)
{
    QMessageBox box(m_parent ? m_parent : QApplication::activeWindow());
    const std::string title = !caption.empty()     ? caption
                              : !m_caption.empty() ? m_caption
                                                   : QApplication::applicationName().toStdString();
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // A box without an owner window is a window of its own: it stays above other programs' windows (a
    // full-screen player would otherwise cover it), also where no window manager keeps it there.
    QTimer keepAbove;
    if (!box.parentWidget()) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        keepAbove.setInterval(500);
        QObject::connect(&keepAbove, &QTimer::timeout, &box, [&box] { box.raise(); });
        keepAbove.start();
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default: return PromptAnswer::Cancel;
    }
}

PromptAnswer ScriptedPrompt::Show(const std::string& text, PromptButtons buttons, PromptIcon icon, const std::string&)
{
    m_asked.push_back({text, buttons, icon});
    if (m_answers.empty())
        return m_fallback;
    const PromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}
