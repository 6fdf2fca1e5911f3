#pragma once
// What the Video and DVD editors share, the content editor and the schedule's item editor alike: one
// media file with the mute, keep-aspect and repeat flags and a duration, played in an inline preview
// with a position slider, a time label and Play, Pause and Stop, so that the operator can check it and
// take its length as the duration. The mode (type code "2" video, "3" DVD) sets the title and the file
// filter of Browse. A stored item's file opens a second after the editor starts.
//
// The editors add their own fields (name and description, or the item's times) and their OK.
#include "CDlgContentBase.h"

#include <cstdint>
#include <string>

class CMediaPreviewWnd;
class CMediaSlider;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;

class VideoEditorBase : public CDlgContentBase {
    Q_OBJECT
public:
    // The preview states of UpdatePlayButtons.
    enum PlayState { Stopped = 0, Paused = 1, Playing = 2 };
    // The slider's movements that seek (the trackbar's page up, page down and thumb track).
    enum SliderCode { PageUp = 2, PageDown = 3, ThumbTrack = 5 };

    explicit VideoEditorBase(QWidget* parent = nullptr);
    ~VideoEditorBase() override;

    int m_nPositionTimer = 0; // running while it is not 0
    int64_t m_llMediaLength = 0;
    int m_bMute = 0;
    std::string m_strVideoFile;
    int m_bAspectRatio = 0;

    void OnPlay();
    void OnPause();
    void OnStop();
    void OnBrowse();
    void OnMute();
    void OnAspectRatio();
    // A slider movement: the code is the trackbar's (PageUp, PageDown, ThumbTrack seek; others do not).
    void OnHScroll(int code);
    // Play, Pause, Stop and the slider for a play state: Stop only while the position timer runs (and
    // the state is not Stopped), Play unless playing, Pause only while playing, the slider with a file.
    void UpdatePlayButtons(int state);
    void OpenStoredFile();
    void StopAndRewind();
    void PauseStopped();

    CMediaPreviewWnd* Preview() const { return m_preview; }
    CMediaSlider* Slider() const { return m_slider; }
    // The timer that opens a stored item's file once, a second after the editor starts.
    bool StoredFileTimerRunning() const { return m_storedFileTimer != 0; }

protected:
    // Makes the media controls; an editor calls it after making the fields that come before them, so
    // that the focus (and Enter) moves through the dialog from top to bottom.
    void MakeMediaControls();
    // Where the duration edit stands: in the row of the flags, or placed by the editor itself.
    enum class DurationPlace { WithFlags, Elsewhere };
    // Lays out, from `row` on, the file, the flags, the preview, the transport and OK, Cancel, Apply.
    void LayOutMedia(QGridLayout* grid, int row, int columns, DurationPlace place);
    // The media fields into the controls (false) or back (true).
    void ExchangeMedia(bool save);
    // Title by mode, preview aspect, the buttons for no file, and the stored file's timer (a stored item).
    void StartMedia();

    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

    QLabel* m_path = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QSpinBox* m_spinDuration = nullptr;
    QCheckBox* m_chkAspect = nullptr;
    QCheckBox* m_chkMute = nullptr;
    QCheckBox* m_chkRepeat = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnApply = nullptr;

private:
    int64_t ReadMediaLength();
    void ApplyMute();

    CMediaPreviewWnd* m_preview = nullptr;
    QFrame* m_cover = nullptr;
    CMediaSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_sliderFrame1 = nullptr;
    QLabel* m_sliderFrame2 = nullptr;
    QPushButton* m_btnPlay = nullptr;
    QPushButton* m_btnPause = nullptr;
    QPushButton* m_btnStop = nullptr;
    int m_storedFileTimer = 0;
};
