/*
 * Holds two dialogs: a small channel editor that renames one entry of the channel list, and the TV
 * Capture editor, which lays out name, description, source, input, standard, duration and options
 * around a CaptureControls object and its live preview. SetItem fills the fields; Initialise (from
 * exec) pushes them to the controls and starts the capture with the stored source, input,
 * standard, mute and aspect, and done stops it. Device changes, scanning and tuning are handed
 * straight to CaptureControls. SaveContent gathers the fields, the choice CaptureControls reports
 * and every row of the channel list into one row and writes it.
 */
#include "CDlgTvCapture.h"

#include "CCapturePreviewWnd.h"
#include "CaptureControls.h"
#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CHarbeckApp.h"
#include "ContentWidths.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "Prompt.h"
#include "StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {
constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
constexpr unsigned kIdsChannelNo = 61630;     // "Channel No."
constexpr unsigned kIdsChannelName = 61631;   // "Channel Name"

// The prompt is fetched from the current data context on each call, not kept.
Prompt& Ask() { return *DataContext::Current().prompt; }

// Buttons are made non-auto-default so Enter is not taken by whichever button has focus; only a
// button given setDefault answers Enter.
QPushButton* Button(const char* id, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    return b;
}
} // namespace

// ---- Edit Channel ----

CDlgEditChannel::CDlgEditChannel(QWidget* parent) : QDialog(parent)
{
    // The number is shown in a sunken label, so only the name can be edited; OK copies the name
    // back, and Cancel leaves both fields as the caller set them.
    setObjectName(QStringLiteral("CDlgEditChannel"));
    setWindowTitle(QStringLiteral("Edit Channel"));
    auto* grid = new QGridLayout(this);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("1152"));
    m_number->setFrameShape(QFrame::Panel);
    m_number->setFrameShadow(QFrame::Sunken);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("1028"));
    editorcontrols::HoldAtMost(m_name, contentwidth::kChannelNameWidth);
    grid->addWidget(new QLabel(QStringLiteral("Channel No."), this), 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Channel Name"), this), 1, 0);
    grid->addWidget(m_name, 1, 1);
    auto* ok = Button("1112", "OK", this);
    auto* cancel = Button("2", "Cancel", this);
    CDialogHelper().SetupIconButton(ok, 147);
    CDialogHelper().SetupIconButton(cancel, 155);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    grid->addLayout(row, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { DialogUpdateAndClose(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// exec calls this, so fields set between construction and exec are what the dialog shows.
void CDlgEditChannel::Initialise()
{
    m_number->setText(QString::fromStdString(m_strChannelNo));
    m_name->setText(QString::fromStdString(m_strChannelName));
}

int CDlgEditChannel::exec()
{
    Initialise();
    return QDialog::exec();
}

// Only the name is copied back; the channel number is not read from the dialog.
void CDlgEditChannel::DialogUpdateAndClose()
{
    m_strChannelName = m_name->text().toStdString();
    accept();
}

// ---- TV Capture ----

const std::array<const char*, 20>& CDlgTvCapture::VideoStandardList()
{
    // Built once on first use; FillVideoStandards adds the names in this order, so combo index i
    // shows names[i], 0 to 19.
    static const std::array<const char*, 20> names = {
        "Digital sensor",
        "NTSC (M) standard, 7.5 IRE black",
        "NTSC (M) standard, 0 IRE black",
        "NTSC-433",
        "PAL-B standard",
        "PAL (D) standard",
        "PAL (H) standard",
        "PAL (I) standard",
        "PAL (M) standard",
        "PAL (N) standard",
        "PAL-60 standard",
        "SECAM (B) standard",
        "SECAM (D) standard",
        "SECAM (G) standard",
        "SECAM (H) standard",
        "SECAM (K) standard",
        "SECAM (K1) standard",
        "SECAM (L) standard",
        "SECAM (L1) standard",
        "Combination (N) PAL standard",
    };
    return names;
}

void CDlgTvCapture::FillVideoStandards(QComboBox* combo)
{
    for (const char* name : VideoStandardList())
        combo->addItem(QString::fromLatin1(name));
}

// The headers come from the string table and are right-aligned. With sorting off and header clicks
// disabled, the rows keep the order they were added in, which is the order SaveContent writes
// them.
void CDlgTvCapture::SetupChannelList(QTreeWidget* list)
{
    list->setColumnCount(2);
    list->setHeaderLabels(
        {QString::fromStdString(LoadResString(kIdsChannelNo)), QString::fromStdString(LoadResString(kIdsChannelName))});
    list->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 220);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(false);
    list->setSortingEnabled(false);
}

// The running application's setting comes first; without one, the configuration is loaded from the
// database, and a load error keeps the ConfigTexts default.
int CDlgTvCapture::ConfiguredCountryCode()
{
    if (const CHarbeckApp* app = CHarbeckApp::Current())
        return app->m_nTVCountryCode;
    ConfigTexts config;
    try {
        CDatabaseHelper().LoadConfig(config);
    } catch (const ado::Error&) {
        // Without the configuration the default country stands.
    }
    return config.tvCountryCode;
}

CDlgTvCapture::CDlgTvCapture(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgTvCapture"));
    setWindowTitle(QStringLiteral("TV Capture"));
    // The whole dialog uses Tahoma at 8 points.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    auto* top = new QGridLayout(this);
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1010"));
    editorcontrols::HoldAtMost(m_editName, contentwidth::kNameWidth);
    m_editDesc = new QLineEdit(this);
    m_editDesc->setObjectName(QStringLiteral("1011"));
    editorcontrols::HoldAtMost(m_editDesc, contentwidth::kDescWidth);
    m_capture = new CaptureControls(this);
    m_spinDuration = editorcontrols::Spin(this, "1024", 0, 9999);

    int row = 0;
    // Places a label in column 0 and the widget in column 1, then moves row on. After the five
    // calls and the two increments below, row is 7: rows 0 to 6 hold the controls, the preview
    // spans those 7 rows in column 2, and the buttons take row 7 across three columns.
    const auto labelled = [&](const char* label, QWidget* w) {
        top->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        top->addWidget(w, row++, 1);
    };
    labelled("Content Name", m_editName);
    labelled("Description", m_editDesc);
    labelled("Video Sources", m_capture->sources);
    labelled("Video Inputs", m_capture->inputs);
    labelled("Video Standard", m_capture->standards);
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Duration"), this));
    options->addWidget(m_spinDuration);
    options->addWidget(m_capture->mute);
    options->addWidget(m_capture->aspect);
    options->addStretch();
    top->addLayout(options, row++, 0, 1, 2);
    top->addWidget(m_capture->channels, row++, 0, 1, 2);
    top->addWidget(m_capture->preview, 0, 2, row, 1);

    auto* scan = Button("1151", "Scan TV", this);
    auto* ok = Button("1112", "OK", this);
    auto* cancel = Button("2", "Cancel", this);
    auto* apply = Button("1027", "Apply", this);
    ok->setDefault(true); // Enter presses OK, which saves
    const CDialogHelper helper;
    helper.SetupIconButton(ok, 147);
    helper.SetupIconButton(cancel, 155);
    helper.SetupIconButton(apply, 151);
    helper.SetupIconButton(scan, 363);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(scan);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    top->addLayout(buttons, row, 0, 1, 3);

    connect(scan, &QPushButton::clicked, this, [this] { OnScanTv(); });
    // A double click opens the channel editor on the selected row; a single click tunes the marked
    // channel, if there is one.
    connect(m_capture->channels, &QTreeWidget::itemDoubleClicked, this, [this] { OnChannelDblClk(); });
    connect(m_capture->channels, &QTreeWidget::itemClicked, this, [this] { OnChannelClick(); });
    editorcontrols::ConnectSave(ok, this, [this] { OnOkButton(); });
    connect(m_capture->mute, &QCheckBox::clicked, this, [this] { OnMute(); });
    connect(m_capture->sources, &QComboBox::activated, this, [this] { OnSourceChange(); });
    connect(m_capture->aspect, &QCheckBox::clicked, this, [this] { OnAspectRatio(); });
    editorcontrols::ConnectSave(apply, this, [this] { OnApply(); });
    connect(m_capture->inputs, &QComboBox::activated, this, [this] { OnInputChange(); });
    connect(m_capture->standards, &QComboBox::activated, this, [this] { OnStandardChange(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgTvCapture::~CDlgTvCapture() = default;

CCapturePreviewWnd* CDlgTvCapture::Preview() const { return m_capture->preview; }

QTreeWidget* CDlgTvCapture::ChannelList() const { return m_capture->channels; }

bool CDlgTvCapture::ChannelTimerRunning() const { return m_capture->ChannelTimerRunning(); }

std::string CDlgTvCapture::MarkedChannel() const { return m_capture->MarkedChannel(); }

// Fields only; the source, input, standard and selected channel serve Initialise to start the
// capture and SaveContent as the stored choice.
void CDlgTvCapture::SetItem(const TvCaptureContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strDeviceSource = item.deviceSource;
    m_bMute = item.mute;
    m_strSelectChannel = item.selectedChannel;
    m_iDuration = item.duration_s;
    m_bAspectRatio = item.keepAspectRatio;
    m_iVideoInput = item.videoInput;
    m_iVideoStand = item.videoStandard;
}

// Only name, description, mute, duration and aspect are exchanged; on load, mute and aspect reach
// the controls through Start instead.
void CDlgTvCapture::UpdateData(bool save)
{
    if (save) {
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        m_bMute = m_capture->mute->isChecked();
        m_iDuration = m_spinDuration->value();
        m_bAspectRatio = m_capture->aspect->isChecked();
        return;
    }
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
    m_spinDuration->setValue(m_iDuration);
}

// Runs once per dialog. The stored channels are listed, keyed by the content name with the stored
// channel marked, only for existing content.
void CDlgTvCapture::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    m_capture->Start({m_strDeviceSource, m_iVideoInput, m_iVideoStand, m_bMute != 0, m_bAspectRatio != 0});
    if (!m_bNewContent)
        m_capture->ListStoredChannels(m_strContentName, m_strSelectChannel);
}

int CDlgTvCapture::exec()
{
    Initialise();
    return QDialog::exec();
}

// accept and reject both end here, so the capture is stopped however the dialog closes.
void CDlgTvCapture::done(int result)
{
    m_capture->Stop();
    QDialog::done(result);
}

void CDlgTvCapture::OnSourceChange() { m_capture->ChangeSource(); }

void CDlgTvCapture::OnInputChange() { m_capture->ApplyInput(); }

void CDlgTvCapture::OnStandardChange() { m_capture->ApplyStandard(); }

void CDlgTvCapture::OnAspectRatio() { m_capture->ApplyAspect(); }

void CDlgTvCapture::OnMute() { m_capture->ApplyMute(); }

void CDlgTvCapture::OnScanTv() { m_capture->Scan(); }

// Tunes only when CaptureControls reports a marked channel.
void CDlgTvCapture::OnChannelClick()
{
    if (m_capture->HasMarkedChannel())
        m_capture->TuneMarked();
}

// Works on the first selected row, since the list allows one. An accepted edit changes only the
// name column; the list holds the change until a save reads every row.
void CDlgTvCapture::OnChannelDblClk()
{
    const QList<QTreeWidgetItem*> rows = m_capture->channels->selectedItems();
    if (rows.isEmpty())
        return;
    QTreeWidgetItem* row = rows.front();
    CDlgEditChannel edit(this);
    edit.m_strChannelNo = row->text(0).toStdString();
    edit.m_strChannelName = row->text(1).toStdString();
    if (edit.exec() == QDialog::Accepted)
        row->setText(1, QString::fromStdString(edit.m_strChannelName));
}

// Returns false on an empty name or a database error, each with a message, and true otherwise. The
// device fields come from CaptureControls::Chosen, given the stored source, input, standard and
// channel; the channels are copied in list order as number and name text.
bool CDlgTvCapture::SaveContent()
{
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(LoadResString(kIdsNoContentName));
        return false;
    }
    const CaptureControls& c = *m_capture;
    TvCaptureContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    const CaptureControls::Choice chosen =
        c.Chosen({m_strDeviceSource, m_iVideoInput, m_iVideoStand, m_strSelectChannel});
    item.deviceSource = chosen.deviceSource;
    item.mute = m_bMute != 0;
    item.selectedChannel = chosen.channel;
    item.duration_s = m_iDuration;
    // The country code is looked up at each save, not held in a field.
    item.countryCode = ConfiguredCountryCode();
    item.keepAspectRatio = m_bAspectRatio != 0;
    item.videoInput = chosen.videoInput;
    item.videoStandard = chosen.videoStandard;
    for (int i = 0; i < c.channels->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = c.channels->topLevelItem(i);
        item.channels.push_back({row->text(0).toStdString(), row->text(1).toStdString()});
    }
    // Only ado::Error is caught here.
    try {
        CDatabaseHelper().SaveTvCaptureContent(item); // asks before overwriting an existing name
    } catch (const ado::Error& e) {
        Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    return true;
}

// Apply saves and stays open whatever the result.
void CDlgTvCapture::OnApply() { SaveContent(); }

// The dialog closes only after a successful save.
void CDlgTvCapture::OnOkButton()
{
    if (SaveContent())
        accept();
}
