#pragma once
// The Clock item editor: a digital clock item's date, time and weekday parts, font, size, colours,
// position and background colour or picture, with its start and duration; the clock page is written to
// temp.htm and shown in a web view as soon as the editor opens.
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ItemEditorFrame.h"

class CInternetView;
class QCheckBox;
class QComboBox;
class QFrame;
class QSpinBox;

class CDlgSchedClock : public ItemEditorDialog<CDlgContentBase> {
    Q_OBJECT
public:
    explicit CDlgSchedClock(QWidget* parent = nullptr);

    void Initialise() override;
    void done(int result) override;

    void OnPreview();
    void OnOkButton();
    int PageWrites() const { return m_pageWrites; }
    const std::string& PagePath() const { return m_strPagePath; }

private:
    void ReadControls();

    editorcontrols::BackgroundGroup m_bg;
    editorcontrols::ClockGroups m_clock;
    QSpinBox* m_spinDuration = nullptr;
    CInternetView* m_view = nullptr;
    std::string m_strPagePath;
    bool m_initialised = false;
    int m_pageWrites = 0;
};
