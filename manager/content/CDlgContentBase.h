#pragma once
// The common base of the content editors: the fields every content row has, the flag that tells a
// new item from a stored one, and the editors' conventions: Enter moves the focus like Tab in every
// control (multi-line edits included) and never closes the editor, the dialog has no default button
// (an editor saves only through its own OK and Apply), and Cancel or the close box end it unsaved.
#include "ColorText.h"
#include "ContentWidths.h"

#include <QDialog>

#include <string>

class Prompt;

class CDlgContentBase : public QDialog {
    Q_OBJECT
public:
    explicit CDlgContentBase(QWidget* parent = nullptr);
    ~CDlgContentBase() override;

    int m_bNewContent = 1;
    std::string m_strContentName;
    std::string m_strDesc;
    std::string m_strTypeCode;
    std::string m_strBgPic;
    std::string m_strFgPic;
    Rgb m_crBgColor{0, 0, 0};
    Rgb m_crFgColor{255, 255, 255};
    int m_iDuration = 60;
    int m_iDelay = 10;
    int m_bAutoCycle = 1;
    // The item's times, for the schedule item editors (start, then end: year, month, day, minute,
    // hour, second).
    int m_nTimes[12] = {};

    // The longest content name and description the editors accept (the stored widths).
    static constexpr int kNameWidth = contentwidth::Chars(contentwidth::kNameWidth);
    static constexpr int kDescWidth = contentwidth::Chars(contentwidth::kDescWidth);

    // Shared Cancel: ends the dialog unsaved.
    void EditorOnCancel() { reject(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Every child gets the Enter-as-Tab filter (also those created after construction).
    void childEvent(QChildEvent* event) override;

    static Prompt& Ask();
    static std::string Res(unsigned id);

private:
    void WatchChildren(QObject* root);
};
