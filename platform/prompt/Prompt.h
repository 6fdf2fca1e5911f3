#pragma once
// Every message box of the suite goes through a Prompt, so that tests can answer it.
#include <deque>
#include <memory>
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

    // A notice that does not wait for its answer: it stays on the screen until someone presses OK or the
    // program withdraws it. One at a time: a new notice replaces the one that is open. By default it is
    // shown as Show shows it (a prompt that does not stay open has nothing to withdraw).
    virtual void OpenNotice(const std::string& text, PromptIcon icon = PromptIcon::None)
    {
        Show(text, PromptButtons::Ok, icon);
    }
    virtual void WithdrawNotice() {}
    // The notice is still on the screen.
    virtual bool NoticeOpen() const { return false; }
    // The program is ending (a signal asked it to): nothing more is asked of anyone. A box asked for from
    // now on is not shown and answers as its Escape would (Cancel; No when it has no Cancel; OK when OK
    // is its only button), and the open notice goes.
    virtual void EndQuestions() {}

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
    explicit QtPrompt(QWidget* parent = nullptr, std::string defaultCaption = {});
    ~QtPrompt() override;
    PromptAnswer Show(const std::string& text, PromptButtons buttons, PromptIcon icon,
                      const std::string& caption) override;
    void OpenNotice(const std::string& text, PromptIcon icon) override;
    void WithdrawNotice() override;
    bool NoticeOpen() const override;
    void EndQuestions() override;

private:
    std::string Title(const std::string& caption) const;
    bool m_ended = false;

    QWidget* m_parent;
    std::string m_caption;
    struct Notice;
    std::unique_ptr<Notice> m_notice; // the open notice's box, which deletes itself when it is closed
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
    // A notice is recorded as asked and stays open until withdrawn or answered (AnswerNotice).
    void OpenNotice(const std::string& text, PromptIcon icon) override
    {
        m_asked.push_back({text, PromptButtons::Ok, icon});
        m_noticeOpen = true;
    }
    void WithdrawNotice() override { m_noticeOpen = false; }
    bool NoticeOpen() const override { return m_noticeOpen; }
    void AnswerNotice() { m_noticeOpen = false; }
    const std::vector<Asked>& AskedList() const { return m_asked; }
    std::string LastText() const { return m_asked.empty() ? std::string() : m_asked.back().text; }
    void Clear()
    {
        m_asked.clear();
        m_answers.clear();
        m_noticeOpen = false;
    }

private:
    PromptAnswer m_fallback;
    std::deque<PromptAnswer> m_answers;
    std::vector<Asked> m_asked;
    bool m_noticeOpen = false;
};
