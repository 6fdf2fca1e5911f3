#include "CDlgVideo.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CListFormView.h"
#include "CMediaPreviewWnd.h"
#include "CMediaSlider.h"
#include "EditorFiles.h"
#include "Prompt.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>

namespace {
constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
constexpr unsigned kIdsVideoTitle = 61627;    // "Video"
constexpr unsigned kIdsDvdTitle = 61628;      // "DVD"
constexpr unsigned kIdsVideoFilter = 61461;
constexpr unsigned kIdsDvdFilter = 61648;
constexpr int kVolumeSilent = -10000;
constexpr int kVolumeFull = 0;

QPushButton* Button(const char* id, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(id));
    return b;
}
} // namespace

CDlgVideo::CDlgVideo(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::Video);
    m_iDuration = 0;
    m_bAutoCycle = 1;

    setObjectName(QStringLiteral("CDlgVideo"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    auto* top = new QGridLayout(this);
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1010"));
    m_editName->setMaxLength(kNameWidth);
    m_editDesc = new QLineEdit(this);
    m_editDesc->setObjectName(QStringLiteral("1011"));
    m_editDesc->setMaxLength(kDescWidth);
    top->addWidget(new QLabel(QStringLiteral("Content Name"), this), 0, 0);
    top->addWidget(m_editName, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    top->addWidget(m_editDesc, 1, 1, 1, 2);

    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("1028"));
    m_path->setFrameShape(QFrame::Panel);
    m_path->setFrameShadow(QFrame::Sunken);
    m_path->setMinimumWidth(280);
    m_btnBrowse = Button("1039", this);
    top->addWidget(new QLabel(QStringLiteral("File"), this), 2, 0);
    top->addWidget(m_path, 2, 1);
    top->addWidget(m_btnBrowse, 2, 2);

    auto* options = new QHBoxLayout;
    m_spinDuration = new QSpinBox(this);
    m_spinDuration->setObjectName(QStringLiteral("1024"));
    m_spinDuration->setRange(0, 9999);
    m_chkAspect = new QCheckBox(QStringLiteral("Aspect Ratio"), this);
    m_chkAspect->setObjectName(QStringLiteral("1058"));
    m_chkMute = new QCheckBox(QStringLiteral("Mute"), this);
    m_chkMute->setObjectName(QStringLiteral("1057"));
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), this);
    m_chkRepeat->setObjectName(QStringLiteral("1066"));
    options->addWidget(new QLabel(QStringLiteral("Duration"), this));
    options->addWidget(m_spinDuration);
    options->addWidget(m_chkAspect);
    options->addWidget(m_chkMute);
    options->addWidget(m_chkRepeat);
    options->addStretch();
    top->addLayout(options, 3, 0, 1, 3);

    m_preview = new CMediaPreviewWnd(this);
    m_preview->setObjectName(QStringLiteral("1054"));
    m_preview->setMinimumSize(352, 264);
    m_cover = new QFrame(this);
    m_cover->setObjectName(QStringLiteral("1111"));
    m_cover->setStyleSheet(QStringLiteral("QFrame#1111 { background: black; }"));
    m_cover->setAutoFillBackground(true);
    top->addWidget(m_preview, 4, 0, 1, 3);

    auto* transport = new QHBoxLayout;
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
    transport->addWidget(m_btnPlay);
    transport->addWidget(m_btnPause);
    transport->addWidget(m_btnStop);
    transport->addWidget(m_slider, 1);
    transport->addWidget(m_time);
    transport->addWidget(m_sliderFrame2);
    top->addLayout(transport, 5, 0, 1, 3);

    auto* ok = Button("1112", this);
    ok->setText(QStringLiteral("OK"));
    auto* cancel = Button("2", this);
    cancel->setText(QStringLiteral("Cancel"));
    auto* apply = Button("1027", this);
    apply->setText(QStringLiteral("Apply"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    top->addLayout(buttons, 6, 0, 1, 3);

    CDialogHelper().SetupMediaSlider(m_sliderFrame1, m_sliderFrame2, m_slider, this);
    CDialogHelper().SetVideoEditorButtons(m_btnPlay, m_btnPause, m_btnStop, m_btnBrowse, ok, cancel, apply);

    connect(m_btnPlay, &QPushButton::clicked, this, [this] { OnPlay(); });
    connect(m_btnStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_btnPause, &QPushButton::clicked, this, [this] { OnPause(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_chkMute, &QCheckBox::clicked, this, [this] { OnMute(); });
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_chkAspect, &QCheckBox::clicked, this, [this] { OnAspectRatio(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_slider, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderPageStepSub: OnHScroll(PageUp); break;
        case QAbstractSlider::SliderPageStepAdd: OnHScroll(PageDown); break;
        case QAbstractSlider::SliderMove: OnHScroll(ThumbTrack); break;
        default: OnHScroll(-1); break;
        }
    });
}

CDlgVideo::~CDlgVideo() = default;

void CDlgVideo::SetItem(const VideoContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strTypeCode = item.typeCode;
    m_strVideoFile = item.videoFile;
    m_bMute = item.mute;
    m_iDuration = item.duration_s;
    m_bAspectRatio = item.keepAspectRatio;
    m_bAutoCycle = item.repeat;
}

VideoContent CDlgVideo::Item() const
{
    VideoContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = m_strTypeCode;
    item.videoFile = m_strVideoFile;
    item.mute = m_bMute != 0;
    item.duration_s = m_iDuration;
    item.keepAspectRatio = m_bAspectRatio != 0;
    item.repeat = m_bAutoCycle != 0;
    return item;
}

void CDlgVideo::UpdateData(bool save)
{
    if (save) {
        m_bMute = m_chkMute->isChecked();
        m_strVideoFile = m_path->text().toStdString();
        m_bAspectRatio = m_chkAspect->isChecked();
        m_bAutoCycle = m_chkRepeat->isChecked();
        m_iDuration = m_spinDuration->value();
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        return;
    }
    m_chkMute->setChecked(m_bMute);
    m_path->setText(QString::fromStdString(m_strVideoFile));
    m_chkAspect->setChecked(m_bAspectRatio);
    m_chkRepeat->setChecked(m_bAutoCycle);
    m_spinDuration->setValue(m_iDuration);
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
}

void CDlgVideo::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    setWindowTitle(
        QString::fromStdString(Res(m_strTypeCode == ContentTypeCode::Video ? kIdsVideoTitle : kIdsDvdTitle)));
    UpdateData(false);
    // The preview shows the picture as the item will play: with the aspect flag the box shows.
    m_preview->m_bKeepAspect = m_bAspectRatio ? 1 : 0;
    if (m_bNewContent == 1)
        UpdatePlayButtons(Stopped);
    else
        m_storedFileTimer = startTimer(1000);
}

int CDlgVideo::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgVideo::done(int result)
{
    // The preview's graph goes with the editor.
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    if (m_storedFileTimer)
        killTimer(std::exchange(m_storedFileTimer, 0));
    m_preview->OpenFile(std::string());
    CDlgContentBase::done(result);
}

void CDlgVideo::resizeEvent(QResizeEvent* event)
{
    CDlgContentBase::resizeEvent(event);
    m_cover->setGeometry(m_preview->geometry());
    m_cover->raise();
}

void CDlgVideo::UpdatePlayButtons(int state)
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

void CDlgVideo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nPositionTimer) {
        media::LONGLONG position = 0;
        m_preview->GetCurrentPosition(&position);
        CDialogHelper().UpdateSliderTime(m_slider, position, m_llMediaLength, m_time);
    } else if (event->timerId() == m_storedFileTimer) {
        killTimer(std::exchange(m_storedFileTimer, 0));
        OpenStoredFile();
    }
    CDlgContentBase::timerEvent(event);
}

int64_t CDlgVideo::ReadMediaLength()
{
    media::LONGLONG length = 0;
    m_preview->GetDuration(&length);
    return length;
}

void CDlgVideo::ApplyMute() { m_preview->SetVolume(m_chkMute->isChecked() ? kVolumeSilent : kVolumeFull); }

void CDlgVideo::OpenStoredFile()
{
    m_cover->hide();
    // The stored aspect flag and mute are what the item plays with; the preview shows it so.
    m_preview->m_bKeepAspect = m_bAspectRatio;
    m_preview->OpenFile(m_strVideoFile);
    UpdatePlayButtons(Stopped);
    m_llMediaLength = ReadMediaLength();
    m_preview->SetVolume(m_bMute ? kVolumeSilent : kVolumeFull);
}

void CDlgVideo::OnPlay()
{
    if (com::FAILED(m_preview->Run()))
        return;
    if (!m_nPositionTimer)
        m_nPositionTimer = startTimer(100);
    UpdatePlayButtons(Playing);
}

void CDlgVideo::OnPause()
{
    WaitCursor wait;
    if (com::SUCCEEDED(m_preview->Pause()))
        UpdatePlayButtons(Paused);
}

void CDlgVideo::OnStop()
{
    WaitCursor wait;
    if (com::SUCCEEDED(m_preview->Stop()))
        StopAndRewind();
}

void CDlgVideo::StopAndRewind()
{
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    PauseStopped();
    m_preview->SeekToFraction(0.0);
}

void CDlgVideo::PauseStopped()
{
    WaitCursor wait;
    media::OAFilterState state = 0;
    if (com::SUCCEEDED(m_preview->GetState(&state)) && com::SUCCEEDED(m_preview->Pause()))
        UpdatePlayButtons(Stopped);
}

void CDlgVideo::OnHScroll(int code)
{
    const std::string file = m_preview->GetFileName();
    if (file.size() >= 3) {
        const std::string last = file.substr(file.size() - 3);
        if (last == "mov" || last == "MOV")
            return;
    }
    const int minimum = m_slider->minimum(), maximum = m_slider->maximum();
    const int position = m_slider->sliderPosition();
    if (code != PageUp && code != PageDown && code != ThumbTrack)
        return;
    m_btnPlay->setEnabled(true);
    m_btnPause->setEnabled(false);
    if (maximum == minimum)
        return;
    const double fraction = double(position) / double(maximum - minimum);
    if (com::SUCCEEDED(m_preview->SeekTo(fraction, m_llMediaLength))) {
        media::LONGLONG current = 0;
        m_preview->GetCurrentPosition(&current);
        CDialogHelper().UpdateSliderTime(m_slider, current, m_llMediaLength, m_time);
    }
}

void CDlgVideo::OnBrowse()
{
    const std::string path = editorfiles::ChooseOpenFile(
        this, Res(m_strTypeCode == ContentTypeCode::Video ? kIdsVideoFilter : kIdsDvdFilter));
    if (path.empty())
        return;
    m_cover->hide();
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    m_path->setText(QString::fromStdString(path));
    CDialogHelper().OpenMediaPreview(m_preview, path, m_spinDuration);
    ApplyMute(); // the new file plays as the Mute box shows
    UpdatePlayButtons(Stopped);
    m_llMediaLength = ReadMediaLength();
}

void CDlgVideo::OnMute() { ApplyMute(); }

void CDlgVideo::OnAspectRatio()
{
    m_preview->m_bKeepAspect = m_chkAspect->isChecked() ? 1 : 0;
    // The file opens again with the new aspect handling; the Duration typed stays, the sound follows Mute.
    const int duration = m_spinDuration->value();
    CDialogHelper().OpenMediaPreview(m_preview, m_path->text().toStdString(), m_spinDuration);
    m_spinDuration->setValue(duration);
    ApplyMute();
    if (m_nPositionTimer)
        killTimer(std::exchange(m_nPositionTimer, 0));
    UpdatePlayButtons(Stopped);
}

int CDlgVideo::SaveContent(bool write)
{
    m_strVideoFile = m_path->text().toStdString();
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return 0;
    }
    if (write) {
        try {
            CDatabaseHelper().SaveVideoContent(Item()); // asks before overwriting an existing name
        } catch (const ado::Error& e) {
            Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
            return 0;
        }
    }
    return 1;
}

void CDlgVideo::OnApply() { SaveContent(true); }

void CDlgVideo::OnOkButton()
{
    if (SaveContent(true))
        accept();
}
