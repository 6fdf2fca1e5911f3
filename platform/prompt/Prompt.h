#pragma once
// Every message box of the suite goes through a Prompt, so that tests can answer it.
#include <deque>
#include <string>
#include <vector>

class QWidget;

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Question, Warning, Error };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual PromptAnswer Show(const std::string& text, PromptButtons buttons = PromptButtons::Ok,
                              PromptIcon icon = PromptIcon::None, const std::string& caption = {}) = 0;

    // Shorthands of the suite's habits: a notice with OK and no icon; the overwrite question.
    void Notice(const std::string& text) { Show(text, PromptButtons::Ok, PromptIcon::None); }
    bool AskYesNo(const std::string& text)
    {
        return Show(text, PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes;
    }
};

// Shows a real QMessageBox, modal to the parent (or the active window). Without either it stays above
// the other windows of the screen.
class QtPrompt : public Prompt {
public:
    explicit QtPrompt(QWidget* parent = nullptr, std::string defaultCaption = {})
        : m_parent(parent), m_caption(std::move(defaultCaption))
    {}
    PromptAnswer Show(const std::string& text, PromptButtons buttons, PromptIcon icon,
                      const std::string& caption) override;

private:
    QWidget* m_parent;
    std::string m_caption;
};

// Answers from a queue and records every question; an empty queue answers with the default.
class ScriptedPrompt : public Prompt {
public:
    struct Asked {
        std::string text;
        PromptButtons buttons;
        PromptIcon icon;
    };
    explicit ScriptedPrompt(PromptAnswer fallback = PromptAnswer::Ok) : m_fallback(fallback) {}
    void Queue(PromptAnswer a) { m_answers.push_back(a); }
    PromptAnswer Show(const std::string& text, PromptButtons buttons, PromptIcon icon,
                      const std::string& caption) override;
    const std::vector<Asked>& AskedList() const { return m_asked; }
    std::string LastText() const { return m_asked.empty() ? std::string() : m_asked.back().text; }
    void Clear()
    {
        m_asked.clear();
        m_answers.clear();
    }

private:
    PromptAnswer m_fallback;
    std::deque<PromptAnswer> m_answers;
    std::vector<Asked> m_asked;
};
