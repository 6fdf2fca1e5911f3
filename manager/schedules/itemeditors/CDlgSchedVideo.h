#pragma once
// The Video and DVD item editor: a video item's file, its mute, keep-aspect and repeat flags, its start
// and duration, with the preview the video editors share (the item's file opens a second after the
// editor starts). The title and Browse's filter follow the item's type code ("2" video, "3" DVD).
#include "ItemEditorFrame.h"
#include "VideoEditorBase.h"

class CDlgSchedVideo : public VideoEditorBase {
    Q_OBJECT
public:
    explicit CDlgSchedVideo(QWidget* parent = nullptr);

    void SetValues(const ZoneItemEditorValues& values);
    ZoneItemEditorValues Values() const { return m_values; }

    void Initialise();
    int exec() override;

    void OnOkButton();

private:
    ZoneItemEditorValues m_values;
    ItemTimePickers m_times;
    bool m_initialised = false;
};
