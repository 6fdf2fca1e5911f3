#pragma once
// The TV capture item editor: which capture device, input, analog video standard and channel a TV item
// shows, with mute, keep-aspect, its start and duration. The controls and their rules are the TV
// editors' shared ones (CaptureControls): the device plays live, the channels stored for the item's
// content are listed with the item's channel marked and tuned half a second after the editor opens, and
// a change of device rescans the channels when the preview reports a tuner (Mute is offered only then).
#include "CDlgContentBase.h"
#include "ItemEditorFrame.h"

#include <string>

class CCapturePreviewWnd;
class CaptureControls;
class QSpinBox;
class QTreeWidget;

class CDlgSchedTvCapture : public ItemEditorDialog<CDlgContentBase> {
    Q_OBJECT
public:
    explicit CDlgSchedTvCapture(QWidget* parent = nullptr);
    ~CDlgSchedTvCapture() override;

    void Initialise() override;

    void OnSourceChange();
    void OnScan();
    void OnChannelClick();
    void OnOkButton();

    CCapturePreviewWnd* Preview() const;
    QTreeWidget* ChannelList() const;
    bool ChannelTimerRunning() const;

protected:
    void done(int result) override;

private:
    CaptureControls* m_capture = nullptr;
    QSpinBox* m_spinDuration = nullptr;
    bool m_initialised = false;
};
