#pragma once
// The controls the TV capture editors share, the content editor and the schedule's item editor alike:
// the capture devices, the chosen device's inputs and the analog video standards in three lists, the
// tuner's channels in a list, Mute and Aspect Ratio, and the live preview of the device. Each editor
// lays the controls out and wires them to these operations; the operations are the editors' common
// rules (a change of device rescans the channels when the preview reports a tuner).
#include <QObject>

#include <string>

class CCapturePreviewWnd;
class QCheckBox;
class QComboBox;
class QTreeWidget;

class CaptureControls : public QObject {
    Q_OBJECT
public:
    // Makes the controls as children of the dialog: sources 1031, inputs 1032, standards 1033, channels
    // 1069, preview 1054, Mute 1057, Aspect Ratio 1058.
    explicit CaptureControls(QWidget* dialog);

    QComboBox* sources = nullptr;
    QComboBox* inputs = nullptr;
    QComboBox* standards = nullptr;
    QTreeWidget* channels = nullptr;
    CCapturePreviewWnd* preview = nullptr;
    QCheckBox* mute = nullptr;
    QCheckBox* aspect = nullptr;

    struct Settings {
        std::string deviceSource;
        int videoInput = 0;
        int videoStandard = 0;
        bool mute = false;
        bool keepAspect = false;
    };
    // Lists the devices (sorted), starts the preview on the stored device and input, fills the standards
    // and selects the stored input and standard and the first device whose name begins with the stored
    // one; the flags go to the check boxes and the preview.
    void Start(const Settings& settings);
    // Lists the channels stored for the content, gives the list the focus and marks the stored channel's
    // row (without tuning it): the first row when no channel is stored, none when the list lacks it; half
    // a second later the input is applied again and the marked channel tuned, once.
    void ListStoredChannels(const std::string& contentName, const std::string& channel);
    bool ChannelTimerRunning() const { return m_channelTimer != 0; }

    // A new device: the channels and inputs are emptied, the preview built for the device (its inputs
    // listed, the first selected), and the channels scanned again when the preview reports a tuner.
    // Whenever the preview is built again the chosen standard is set again on the device.
    void ChangeSource();
    void ApplyInput();    // the selected input, when one is
    void ApplyStandard(); // the selected standard, when one is
    void ApplyAspect();   // the preview rebuilt with the box's keep-aspect flag
    void ApplyMute();     // the box's state to the device
    void Scan();          // the channel list emptied and filled by a scan
    void TuneMarked();    // the marked channel's number tuned

    // The first column of the marked channel row, "0" when none is marked.
    std::string MarkedChannel() const;
    // What the lists show, each replaced by the stored value where its list shows none (a device, input,
    // standard or channel that this computer or the content lacks is kept).
    struct Choice {
        std::string deviceSource;
        int videoInput = 0;
        int videoStandard = 0;
        std::string channel;
    };
    Choice Chosen(const Choice& stored) const;
    bool HasMarkedChannel() const;
    // The timer stops and the device is freed (when the editor ends).
    void Stop();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void DecorateRows();
    void MarkRow(int row);

    int m_channelTimer = 0;
};
