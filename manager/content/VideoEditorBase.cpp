/*
 * Builds the media controls that the Video and DVD editors share, places them in an editor's grid,
 * copies the media fields to and from them, and drives the inline preview from the transport
 * buttons, the slider and two Qt timers. MakeMediaControls must run before LayOutMedia,
 * ExchangeMedia and StartMedia, because all of them use the widget pointers it fills. The two
 * timer ids are the shared state. m_nPositionTimer, while non-zero, refreshes the slider and the
 * time label every 100 ms, and m_storedFileTimer fires once to open a stored item's file. Each id
 * is set to zero wherever it is killed. A black cover frame hides the preview until OpenStoredFile
 * or OnBrowse opens a file.
 */
#include "VideoEditorBase.h"

#include "CDialogHelper.h"
#include "CListFormView.h"
#include "CMediaPreviewWnd.h"
#include "CMediaSlider.h"
#include "ContentRecords.h"
#include "EditorControls.h"
#include "EditorFiles.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>

#include <utility>

namespace {
// These resource ids are read through Res. The title and the Browse filter are each chosen by
// whether the type code is Video, and any other code gets the DVD id.
constexpr unsigned kIdsVideoTitle = 61627; // "Video"
constexpr unsigned kIdsDvdTitle = 61628;   // "DVD"
constexpr unsigned kIdsVideoFilter = 61461;
constexpr unsigned kIdsDvdFilter = 61648;
// These are the two values passed to SetVolume: the silent one whenever mute applies (the stored
// flag or the Mute box), and the full one otherwise.
constexpr int kVolumeSilent = -10000;
constexpr int kVolumeFull = 0;
// The stored file opens this long after StartMedia, and while the timer runs the position
// refreshes at this period.
constexpr int kStoredFileDelay_ms = 1000;
constexpr int kPositionPeriod_ms = 100;

// Makes a button whose object name is the numeric id, which is how the tests find controls. The
// text is empty unless one is given.
QPushButton* Button(const char* id, QWidget* parent, const char* text = "")
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(id));
    return b;
}
} // namespace

VideoEditorBase::VideoEditorBase(QWidget* parent) : CDlgContentBase(parent)
{
    // The font is set on the dialog itself, so every child made later inherits Tahoma 8 pt unless
    // it sets its own font.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
}

VideoEditorBase::~VideoEditorBase() = default;

void VideoEditorBase::MakeMediaControls()
{
    // The path is a sunken label, not an edit, so it changes only through Browse and
    // ExchangeMedia.
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("1028"));
    m_path->setFrameShape(QFrame::Panel);
    m_path->setFrameShadow(QFrame::Sunken);
    m_path->setMinimumWidth(280);
    m_btnBrowse = Button("1039", this);

    // The duration is limited to 0 to 9999 by the spin box, and ExchangeMedia moves it to and from
    // m_iDuration.
    m_spinDuration = editorcontrols::Spin(this, "1024", 0, 9999);
    m_chkAspect = new QCheckBox(QStringLiteral("Aspect Ratio"), this);
    m_chkAspect->setObjectName(QStringLiteral("1058"));
    m_chkMute = new QCheckBox(QStringLiteral("Mute"), this);
    m_chkMute->setObjectName(QStringLiteral("1057"));
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), this);
    m_chkRepeat->setObjectName(QStringLiteral("1066"));

    m_preview = new CMediaPreviewWnd(this);
    m_preview->setObjectName(QStringLiteral("1054"));
    m_preview->setMinimumSize(352, 264);
    // resizeEvent keeps the cover over the preview. OpenStoredFile and OnBrowse hide it, and
    // nothing here shows it again.
    m_cover = new QFrame(this);
    m_cover->setObjectName(QStringLiteral("1111"));
    m_cover->setStyleSheet(QStringLiteral("QFrame#1111 { background: black; }"));
    m_cover->setAutoFillBackground(true);

    // Frame 1 is made hidden and left out of the layout, and only frame 2 goes into the transport
    // row. Both frames are still passed to SetupMediaSlider.
    m_sliderFrame1 = new QLabel(this);
    m_sliderFrame1->setObjectName(QStringLiteral("1053"));
    m_sliderFrame1->hide();
    m_sliderFrame2 = new QLabel(this);
    m_sliderFrame2->setObjectName(QStringLiteral("1056"));
    m_slider = new CMediaSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("1055"));
    m_slider->setRange(0, 100);
    m_time = new QLabel(QStringLiteral("00:00"), this);
    m_time->setObjectName(QStringLiteral("1077"));
    m_btnPlay = Button("1005", this);
    m_btnPause = Button("1033", this);
    m_btnStop = Button("1035", this);

    m_btnOk = Button("1112", this, "OK");
    m_btnCancel = Button("2", this, "Cancel");
    m_btnApply = Button("1027", this, "Apply");

    // The helpers run only after every control they take exists.
    CDialogHelper().SetupMediaSlider(m_sliderFrame1, m_sliderFrame2, m_slider, this);
    CDialogHelper().SetVideoEditorButtons(m_btnPlay, m_btnPause, m_btnStop, m_btnBrowse, m_btnOk, m_btnCancel,
                                          m_btnApply);

    connect(m_btnPlay, &QPushButton::clicked, this, [this] { OnPlay(); });
    connect(m_btnStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_btnPause, &QPushButton::clicked, this, [this] { OnPause(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_chkMute, &QCheckBox::clicked, this, [this] { OnMute(); });
    connect(m_chkAspect, &QCheckBox::clicked, this, [this] { OnAspectRatio(); });
    // Only Cancel is connected here. OK and Apply get no handler in this class.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    // Qt has already moved sliderPosition for the action when actionTriggered is emitted, so
    // OnHScroll reads the new position. Page steps and drags map to the trackbar codes. Single
    // steps, jumps to the ends and all other actions pass -1, which OnHScroll ignores.
    connect(m_slider, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderPageStepSub: OnHScroll(PageUp); break;
        case QAbstractSlider::SliderPageStepAdd: OnHScroll(PageDown); break;
        case QAbstractSlider::SliderMove: OnHScroll(ThumbTrack); break;
        default: OnHScroll(-1); break;
        }
    });
}

// columns must be at least 3, because the path spans columns 1 to columns-2 and Browse takes the
// last column. With 4 columns, the path covers columns 1 and 2 and Browse sits in column 3. Five
// grid rows are used, from row to row+4, and the grid takes ownership of the new sub-layouts.
void VideoEditorBase::LayOutMedia(QGridLayout* top, int row, int columns, DurationPlace place)
{
    top->addWidget(new QLabel(QStringLiteral("File"), this), row, 0);
    top->addWidget(m_path, row, 1, 1, columns - 2);
    top->addWidget(m_btnBrowse, row++, columns - 1);

    auto* options = new QHBoxLayout;
    // With Elsewhere the spin box is not added here, so the editor has to put m_spinDuration into
    // its own layout.
    if (place == DurationPlace::WithFlags) {
        options->addWidget(new QLabel(QStringLiteral("Duration"), this));
        options->addWidget(m_spinDuration);
    }
    options->addWidget(m_chkAspect);
    options->addWidget(m_chkMute);
    options->addWidget(m_chkRepeat);
    options->addStretch();
    top->addLayout(options, row++, 0, 1, columns);

    top->addWidget(m_preview, row++, 0, 1, columns);

    auto* transport = new QHBoxLayout;
    transport->addWidget(m_btnPlay);
    transport->addWidget(m_btnPause);
    transport->addWidget(m_btnStop);
    // Stretch 1 gives the slider all the spare width of the transport row.
    transport->addWidget(m_slider, 1);
    transport->addWidget(m_time);
    transport->addWidget(m_sliderFrame2);
    top->addLayout(transport, row++, 0, 1, columns);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnApply);
    top->addLayout(buttons, row, 0, 1, columns);
}

// With save true the controls are read into the fields, and with false the fields are written into
// the controls. The int flags receive the bools as 0 or 1, and setChecked treats any non-zero flag
// as checked.
void VideoEditorBase::ExchangeMedia(bool save)
{
    if (save) {
        m_bMute = m_chkMute->isChecked();
        m_strVideoFile = m_path->text().toStdString();
        m_bAspectRatio = m_chkAspect->isChecked();
        m_bAutoCycle = m_chkRepeat->isChecked();
        m_iDuration = m_spinDuration->value();
        return;
    }
    m_chkMute->setChecked(m_bMute);
    m_path->setText(QString::fromStdString(m_strVideoFile));
    m_chkAspect->setChecked(m_bAspectRatio);
    m_chkRepeat->setChecked(m_bAutoCycle);
    m_spinDuration->setValue(m_iDuration);
}

void VideoEditorBase::StartMedia()
{
    setWindowTitle(
        QString::fromStdString(Res(m_strTypeCode == ContentTypeCode::Video ? kIdsVideoTitle : kIdsDvdTitle)));
    // The preview shows the picture as the item will play: with the aspect flag the box shows.
    m_preview->m_bKeepAspect = m_bAspectRatio ? 1 : 0;
    // Nothing plays until a file is open: a stored item's buttons come on when its file has opened.
    UpdatePlayButtons(Stopped);
    // Only a stored item (m_bNewContent other than 1) gets the delayed open; a new item waits for
    // Browse. A zero id from startTimer would leave the stored file unopened.
    if (m_bNewContent != 1)
        m_storedFileTimer = startTimer(kStoredFileDelay_ms);
}

// Both timers are killed before the file is dropped, so no tick reaches the preview or
// OpenStoredFile after that. std::exchange zeroes each id as it is killed.
void VideoEditorBase::done(int result)
{
    // The preview's graph goes with the editor.
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    if (m_storedFileTimer)
        killTimer(std::exchange(m_storedFileTimer, 0));
    m_preview->OpenFile(std::string());
    CDlgContentBase::done(result);
}

void VideoEditorBase::resizeEvent(QResizeEvent* event)
{
    CDlgContentBase::resizeEvent(event);
    // On every resize the cover takes the preview's geometry and is raised so it stays above the
    // preview while shown.
    m_cover->setGeometry(m_preview->geometry());
    m_cover->raise();
}

// For example, Playing with the position timer running enables Stop and Pause and disables Play.
// Any Stopped call, or any call while the timer is not running, disables Stop and resets the
// slider and the time to 0 of 0. Play, Pause and the slider also need a non-empty file name in the
// preview.
void VideoEditorBase::UpdatePlayButtons(int state)
{
    if (m_nPositionTimer && state != Stopped) {
        m_btnStop->setEnabled(true);
    } else {
        CDialogHelper().UpdateSliderTime(m_slider, 0, 0, m_time);
        m_btnStop->setEnabled(false);
    }
    const bool file = !m_preview->GetFileName().empty();
    m_btnPlay->setEnabled(file && state != Playing);
    m_btnPause->setEnabled(file && state == Playing);
    m_slider->setEnabled(file);
}

void VideoEditorBase::timerEvent(QTimerEvent* event)
{
    // Each tick asks the preview for its position and shows it against the length that was read
    // when the file opened.
    if (event->timerId() == m_nPositionTimer) {
        media::LONGLONG position = 0;
        m_preview->GetCurrentPosition(&position);
        CDialogHelper().UpdateSliderTime(m_slider, position, m_llMediaLength, m_time);
    } else if (event->timerId() == m_storedFileTimer) {
        // The timer is killed before the file opens, so the stored file opens only once.
        killTimer(std::exchange(m_storedFileTimer, 0));
        OpenStoredFile();
    }
    // Every timer event, whether it belongs to this class or not, is passed on to the base class.
    CDlgContentBase::timerEvent(event);
}

// length starts at 0, so if GetDuration leaves it unwritten the length is 0 for seeking and for
// the time label.
int64_t VideoEditorBase::ReadMediaLength()
{
    media::LONGLONG length = 0;
    m_preview->GetDuration(&length);
    return length;
}

void VideoEditorBase::ApplyMute() { m_preview->SetVolume(m_chkMute->isChecked() ? kVolumeSilent : kVolumeFull); }

// UpdatePlayButtons runs after OpenFile, so the file name is already set and Play and the slider
// come on. The volume comes from m_bMute, not from the Mute box.
void VideoEditorBase::OpenStoredFile()
{
    m_cover->hide();
    // The stored aspect flag and mute are what the item plays with; the preview shows it so.
    m_preview->m_bKeepAspect = m_bAspectRatio;
    m_preview->OpenFile(m_strVideoFile);
    UpdatePlayButtons(Stopped);
    m_llMediaLength = ReadMediaLength();
    m_preview->SetVolume(m_bMute ? kVolumeSilent : kVolumeFull);
}

void VideoEditorBase::OnPlay()
{
    // A failed Run changes nothing. The timer starts only if none is running, so repeated Play
    // never stacks timers.
    if (com::FAILED(m_preview->Run()))
        return;
    if (!m_nPositionTimer)
        m_nPositionTimer = startTimer(kPositionPeriod_ms);
    UpdatePlayButtons(Playing);
}

void VideoEditorBase::OnPause()
{
    // WaitCursor is held for the length of the call, and the buttons change only if Pause
    // succeeds.
    WaitCursor wait;
    if (com::SUCCEEDED(m_preview->Pause()))
        UpdatePlayButtons(Paused);
}

void VideoEditorBase::OnStop()
{
    // A failed Stop leaves the timer and the buttons as they were.
    WaitCursor wait;
    if (com::SUCCEEDED(m_preview->Stop()))
        StopAndRewind();
}

// The position timer is killed first so that no tick writes a position after the rewind. The
// stopped graph is then paused and sought to the start.
void VideoEditorBase::StopAndRewind()
{
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    PauseStopped();
    m_preview->SeekToFraction(0.0);
}

void VideoEditorBase::PauseStopped()
{
    WaitCursor wait;
    media::OAFilterState state = 0;
    // Pause is tried only when GetState succeeds, and the buttons go to Stopped only if both calls
    // succeed. The state that is read is not used further.
    if (com::SUCCEEDED(m_preview->GetState(&state)) && com::SUCCEEDED(m_preview->Pause()))
        UpdatePlayButtons(Stopped);
}

void VideoEditorBase::OnHScroll(int code)
{
    // QuickTime files are not sought: exactly "mov" or "MOV" at the end of the name (a mixed-case
    // ending seeks).
    const std::string file = m_preview->GetFileName();
    // Names shorter than 3 characters skip this check. For example, "clip.mov" and "CLIP.MOV"
    // return here and leave the buttons untouched, while "clip.Mov" goes on to seek.
    if (file.size() >= 3) {
        const std::string last = file.substr(file.size() - 3);
        if (last == "mov" || last == "MOV")
            return;
    }
    const int minimum = m_slider->minimum(), maximum = m_slider->maximum();
    const int position = m_slider->sliderPosition();
    // Codes other than the three seeking ones return before any button changes.
    if (code != PageUp && code != PageDown && code != ThumbTrack)
        return;
    // After a seek the buttons show the preview as not playing: Play on, Pause off.
    m_btnPlay->setEnabled(true);
    m_btnPause->setEnabled(false);
    // An empty range returns before the division.
    if (maximum == minimum)
        return;
    // For example, with a range of 0 to 100, position 25 gives a fraction of 0.25 of
    // m_llMediaLength.
    const double fraction = double(position) / double(maximum - minimum);
    // The slider and the time are refreshed from the position the preview reports after the seek,
    // not from the requested fraction.
    if (com::SUCCEEDED(m_preview->SeekTo(fraction, m_llMediaLength))) {
        media::LONGLONG current = 0;
        m_preview->GetCurrentPosition(&current);
        CDialogHelper().UpdateSliderTime(m_slider, current, m_llMediaLength, m_time);
    }
}

void VideoEditorBase::OnBrowse()
{
    // The filter resource follows the type code in the same way as the title. An empty path means
    // the choice was cancelled, and nothing changes.
    const std::string path = editorfiles::ChooseStoredFile(
        this, Res(m_strTypeCode == ContentTypeCode::Video ? kIdsVideoFilter : kIdsDvdFilter));
    if (path.empty())
        return;
    m_cover->hide();
    // The old file's position timer stops, and the buttons then show Stopped for the new file.
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    m_path->setText(QString::fromStdString(path));
    CDialogHelper().OpenMediaPreview(m_preview, path, m_spinDuration);
    ApplyMute(); // the new file plays as the Mute box shows
    UpdatePlayButtons(Stopped);
    // The length is read after the file opens, so seeks and the time label use the new file's
    // length.
    m_llMediaLength = ReadMediaLength();
}

void VideoEditorBase::OnMute() { ApplyMute(); }

void VideoEditorBase::OnAspectRatio()
{
    // The keep-aspect flag is set before reopening, so the reopened file uses it.
    m_preview->m_bKeepAspect = m_chkAspect->isChecked() ? 1 : 0;
    // The file opens again with the new aspect handling; the Duration typed stays, the sound follows Mute.
    const int duration = m_spinDuration->value();
    CDialogHelper().OpenMediaPreview(m_preview, m_path->text().toStdString(), m_spinDuration);
    m_spinDuration->setValue(duration);
    ApplyMute();
    // The timer is killed after reopening and the buttons show Stopped. m_llMediaLength is not
    // read again here, so the length from the last open stays.
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    UpdatePlayButtons(Stopped);
}
