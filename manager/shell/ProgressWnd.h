#pragma once
// A popup with a message line and a progress bar that a long operation creates, advances and destroys.
// Its title shows the percentage reached ("Title [50%]"); it reappears where the user last left it
// (the profile's "Settings" "X" and "Y"), or centred when that place is off the screen.
#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWnd : public QWidget {
    Q_OBJECT
public:
    ProgressWnd(QWidget* parent, const std::string& caption, bool smooth = false);
    ~ProgressWnd() override;

    // Returns the bar's previous step, or 0 when the window does not exist.
    int SetRange(int lower, int upper, int step = 1);
    // Advance by the step / to a position; both return the bar's previous position (or the position
    // unchanged when the window does not exist).
    int StepIt();
    int SetPos(int position);
    // The message line; any length.
    void SetText(const std::string& text);

    int Percentage() const { return m_nPercent; }
    int Position() const { return m_nPos; }
    QString MessageText() const;
    // The percentage shown for a position in a range: rounded half up, 0 unless lower < upper.
    static int PercentageOf(int position, int lower, int upper);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout(int lines, int width);
    void PlaceWindow();
    void ShowWindow();
    void SavePosition();

    bool m_bSavePosition = true;
    bool m_bCreated = false;
    bool m_bSaved = false;
    int m_nPos = 0;
    int m_nPercent = 0;
    int m_nStep = 1;
    int m_nUpper = 100;
    int m_nLower = 0;
    int m_nTextLines = 4;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_strTitle;
    QString m_strCancelLabel = QStringLiteral(" Cancel ");
};
