#pragma once
// The zone source choice of the schedule wizard (one per zone): a sequence or a content item, picked
// with "..." from the sequence list or the content list, and "Repeat this sequence".
#include <QWidget>

#include <string>

class CHarbeckApp;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CDlgSelectZoneSource : public QWidget {
    Q_OBJECT
public:
    explicit CDlgSelectZoneSource(CHarbeckApp& app, QWidget* parent = nullptr);

    // 0 sequence, 1 content.
    int Choice() const;
    void SetChoice(int choice);
    // Runs the picker of the current choice; a cancelled picker changes nothing.
    void OnChoose();

    QCheckBox* RepeatCheck() const { return m_repeat; }
    QPushButton* ChooseButton() const { return m_choose; }
    QLabel* NameLabel() const { return m_nameLabel; }

    std::string m_strName;
    std::string m_strTypeCode;
    std::string m_strDesc;
    int m_nDuration = 0;
    int m_nRepeat = 1;

private:
    void UpdateChooseButton();

    CHarbeckApp& m_app;
    QRadioButton* m_sequence;
    QRadioButton* m_content;
    QLabel* m_nameLabel;
    QPushButton* m_choose;
    QCheckBox* m_repeat;
};
