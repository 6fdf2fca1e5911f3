#pragma once
// The Video and DVD editor: one media file with a name, a description, a duration and the mute, keep
// aspect and repeat flags; the file plays in an inline preview with a position slider, a time label and
// Play, Pause and Stop, so that the operator can check it and take its length as the duration. The
// mode (type code "2" video, "3" DVD) is fixed before the editor opens: it sets the title, the file
// filter of Browse and the stored type.
#include "CDlgContentBase.h"
#include "ContentRecords.h"

#include <cstdint>

class CMediaPreviewWnd;
class CMediaSlider;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CDlgVideo : public CDlgContentBase {
    Q_OBJECT
public:
    // The preview states of UpdatePlayButtons.
    enum PlayState { Stopped = 0, Paused = 1, Playing = 2 };
    // The slider's movements that seek (the trackbar's page up, page down and thumb track).
    enum SliderCode { PageUp = 2, PageDown = 3, ThumbTrack = 5 };

    explicit CDlgVideo(QWidget* parent = nullptr);
    ~CDlgVideo() override;

    int m_nPositionTimer = 0; // running while it is not 0
    int64_t m_llMediaLength = 0;
    int m_bMute = 0;
    std::string m_strVideoFile;
    int m_bAspectRatio = 0;

    void SetItem(const VideoContent& item);
    VideoContent Item() const;

    void Initialise();
    int exec() override;

    void OnPlay();
    void OnPause();
    void OnStop();
    void OnBrowse();
    void OnMute();
    void OnAspectRatio();
    void OnApply();
    void OnOkButton();
    // A slider movement: the code is the trackbar's (PageUp, PageDown, ThumbTrack seek; others do not).
    void OnHScroll(int code);
    void UpdatePlayButtons(int state);
    void OpenStoredFile();
    void StopAndRewind();
    void PauseStopped();
    int SaveContent(bool write);

    CMediaPreviewWnd* Preview() const { return m_preview; }
    CMediaSlider* Slider() const { return m_slider; }
    // The timer that opens a stored item's file once, a second after the editor starts.
    bool StoredFileTimerRunning() const { return m_storedFileTimer != 0; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void UpdateData(bool save);
    int64_t ReadMediaLength();
    void ApplyMute();

    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    QLabel* m_path = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QSpinBox* m_spinDuration = nullptr;
    QCheckBox* m_chkAspect = nullptr;
    QCheckBox* m_chkMute = nullptr;
    QCheckBox* m_chkRepeat = nullptr;
    QFrame* m_previewArea = nullptr;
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
    bool m_initialised = false;
};
