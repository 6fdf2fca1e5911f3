#pragma once
// The Video and DVD item editor: a video item's file, its mute, keep-aspect and repeat flags, its start
// and duration, with the preview the video editors share (the item's file opens a second after the
// editor starts). The title and Browse's filter follow the item's type code ("2" video, "3" DVD).
#include "ItemEditorFrame.h"
#include "VideoEditorBase.h"

class CDlgSchedVideo : public ItemEditorDialog<VideoEditorBase> {
    Q_OBJECT
public:
    explicit CDlgSchedVideo(QWidget* parent = nullptr);

    void SetValues(const ZoneItemEditorValues& values);
    void Initialise() override;
    void OnOkButton();

private:
    bool m_initialised = false;
};
