#include "CDlgTvCapture.h"

#include "CCapturePreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CHarbeckApp.h"
#include "DataContext.h"
#include "Prompt.h"
#include "ResourceIcons.h"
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
#include <QTimerEvent>
#include <QTreeWidget>

namespace {
constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
constexpr unsigned kIdsChannelNo = 61630;     // "Channel No."
constexpr unsigned kIdsChannelName = 61631;   // "Channel Name"
constexpr int kChannelTimerPeriod_ms = 500;

Prompt& Ask() { return *DataContext::Current().prompt; }

// The channel rows: the channel icon, both columns right-aligned.
void DecorateRows(QTreeWidget* list)
{
    const QIcon icon = ResourceIcon(362);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        row->setIcon(0, icon);
        for (int column = 0; column < 2; ++column)
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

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
    setObjectName(QStringLiteral("CDlgEditChannel"));
    setWindowTitle(QStringLiteral("Edit Channel"));
    auto* grid = new QGridLayout(this);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("1152"));
    m_number->setFrameShape(QFrame::Panel);
    m_number->setFrameShadow(QFrame::Sunken);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("1028"));
    m_name->setMaxLength(200);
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

void CDlgEditChannel::DialogUpdateAndClose()
{
    m_strChannelName = m_name->text().toStdString();
    accept();
}

// ---- TV Capture ----

const std::array<const char*, 20>& CDlgTvCapture::VideoStandardList()
{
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
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    auto* top = new QGridLayout(this);
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1010"));
    m_editName->setMaxLength(50);
    m_editDesc = new QLineEdit(this);
    m_editDesc->setObjectName(QStringLiteral("1011"));
    m_editDesc->setMaxLength(80);
    m_sources = new QComboBox(this);
    m_sources->setObjectName(QStringLiteral("1031"));
    m_inputs = new QComboBox(this);
    m_inputs->setObjectName(QStringLiteral("1032"));
    m_standards = new QComboBox(this);
    m_standards->setObjectName(QStringLiteral("1033"));
    m_channels = new QTreeWidget(this);
    m_channels->setObjectName(QStringLiteral("1069"));
    m_preview = new CCapturePreviewWnd(this);
    m_preview->setObjectName(QStringLiteral("1054"));
    m_preview->setMinimumSize(320, 240);
    m_chkMute = new QCheckBox(QStringLiteral("Mute"), this);
    m_chkMute->setObjectName(QStringLiteral("1057"));
    m_chkAspect = new QCheckBox(QStringLiteral("Aspect Ratio"), this);
    m_chkAspect->setObjectName(QStringLiteral("1058"));
    m_spinDuration = new QSpinBox(this);
    m_spinDuration->setObjectName(QStringLiteral("1024"));

    int row = 0;
    const auto labelled = [&](const char* label, QWidget* w) {
        top->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        top->addWidget(w, row++, 1);
    };
    labelled("Content Name", m_editName);
    labelled("Description", m_editDesc);
    labelled("Video Sources", m_sources);
    labelled("Video Inputs", m_inputs);
    labelled("Video Standard", m_standards);
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Duration"), this));
    options->addWidget(m_spinDuration);
    options->addWidget(m_chkMute);
    options->addWidget(m_chkAspect);
    options->addStretch();
    top->addLayout(options, row++, 0, 1, 2);
    top->addWidget(m_channels, row++, 0, 1, 2);
    top->addWidget(m_preview, 0, 2, row, 1);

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
    connect(m_channels, &QTreeWidget::itemDoubleClicked, this, [this] { OnChannelDblClk(); });
    connect(m_channels, &QTreeWidget::itemClicked, this, [this] { OnChannelClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(m_chkMute, &QCheckBox::clicked, this, [this] { OnMute(); });
    connect(m_sources, &QComboBox::activated, this, [this] { OnSourceChange(); });
    connect(m_chkAspect, &QCheckBox::clicked, this, [this] { OnAspectRatio(); });
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_inputs, &QComboBox::activated, this, [this] { OnInputChange(); });
    connect(m_standards, &QComboBox::activated, this, [this] { OnStandardChange(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgTvCapture::~CDlgTvCapture() = default;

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

void CDlgTvCapture::UpdateData(bool save)
{
    if (save) {
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        m_bMute = m_chkMute->isChecked();
        m_iDuration = m_spinDuration->value();
        m_bAspectRatio = m_chkAspect->isChecked();
        return;
    }
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
    m_chkMute->setChecked(m_bMute);
    m_spinDuration->setValue(m_iDuration);
    m_chkAspect->setChecked(m_bAspectRatio);
}

void CDlgTvCapture::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_spinDuration->setRange(0, 9999);
    UpdateData(false);
    SetupChannelList(m_channels);
    m_preview->m_bKeepAspect = m_bAspectRatio ? 1 : 0;
    m_preview->SetAudioOff(m_bMute != 0);
    // The preview tunes with the configured country, the one the row stores and the player uses.
    m_preview->m_nCountryCode = ConfiguredCountryCode();
    m_preview->StartPreview(m_sources, m_inputs, m_strDeviceSource, m_iVideoInput);
    m_sources->model()->sort(0); // the source list is sorted
    m_sources->setCurrentIndex(-1);
    FillVideoStandards(m_standards);
    m_standards->setCurrentIndex(m_iVideoStand >= 0 && m_iVideoStand < m_standards->count() ? m_iVideoStand : -1);
    if (m_inputs->count() > 0) {
        m_inputs->setCurrentIndex(m_iVideoInput >= 0 && m_iVideoInput < m_inputs->count() ? m_iVideoInput : -1);
        m_preview->SetVideoStandard(m_iVideoStand);
    }
    if (!m_strDeviceSource.empty()) {
        const int at = m_sources->findText(QString::fromStdString(m_strDeviceSource), Qt::MatchStartsWith);
        if (at >= 0)
            m_sources->setCurrentIndex(at);
    }
    if (m_bNewContent)
        return;
    try {
        for (const ChannelEntry& c : CDatabaseHelper().LoadChannelList(m_strContentName))
            m_channels->addTopLevelItem(
                new QTreeWidgetItem(QStringList{QString::fromStdString(c.number), QString::fromStdString(c.name)}));
    } catch (const ado::Error& e) {
        Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
    }
    DecorateRows(m_channels);
    QTreeWidgetItem* marked = nullptr;
    for (int i = 0; i < m_channels->topLevelItemCount() && !marked; ++i)
        if (m_channels->topLevelItem(i)->text(0).toStdString() == m_strSelectChannel)
            marked = m_channels->topLevelItem(i);
    m_channels->setFocus();
    MarkRow(marked ? marked : m_channels->topLevelItem(0));
    m_channelTimer = startTimer(kChannelTimerPeriod_ms);
}

int CDlgTvCapture::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgTvCapture::done(int result)
{
    if (m_channelTimer)
        killTimer(std::exchange(m_channelTimer, 0));
    m_preview->TearDown(); // the device is free again once the editor ends
    QDialog::done(result);
}

void CDlgTvCapture::MarkRow(QTreeWidgetItem* row)
{
    if (!row)
        return;
    m_channels->setCurrentItem(row);
    row->setSelected(true);
}

std::string CDlgTvCapture::MarkedChannel() const
{
    const QList<QTreeWidgetItem*> rows = m_channels->selectedItems();
    return rows.isEmpty() ? std::string("0") : rows.front()->text(0).toStdString();
}

void CDlgTvCapture::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_channelTimer) {
        OnInputChange();
        m_preview->SetChannel(std::atoi(MarkedChannel().c_str()));
        killTimer(std::exchange(m_channelTimer, 0));
    }
    QDialog::timerEvent(event);
}

void CDlgTvCapture::OnSourceChange()
{
    const std::string source = m_sources->currentText().toStdString();
    m_channels->clear();
    m_inputs->clear();
    m_preview->SelectDevice(source, m_inputs, -1);
    if (m_inputs->count() > 0)
        m_inputs->setCurrentIndex(0);
    if (m_preview->m_bTunerPresent)
        m_preview->ScanChannels(m_channels);
    DecorateRows(m_channels);
}

void CDlgTvCapture::OnInputChange()
{
    if (m_inputs->currentIndex() >= 0)
        m_preview->SelectDevice(m_sources->currentText().toStdString(), m_inputs, m_inputs->currentIndex());
}

void CDlgTvCapture::OnStandardChange()
{
    if (m_standards->currentIndex() >= 0)
        m_preview->SetVideoStandard(m_standards->currentIndex());
}

void CDlgTvCapture::OnAspectRatio()
{
    m_preview->m_bKeepAspect = m_chkAspect->isChecked() ? 1 : 0;
    m_preview->SelectDevice(m_sources->currentText().toStdString(), m_inputs, -1);
}

void CDlgTvCapture::OnMute() { m_preview->SetAudioOff(m_chkMute->isChecked()); }

void CDlgTvCapture::OnScanTv()
{
    m_channels->clear();
    m_preview->ScanChannels(m_channels);
    DecorateRows(m_channels);
}

void CDlgTvCapture::OnChannelClick()
{
    const QList<QTreeWidgetItem*> rows = m_channels->selectedItems();
    if (!rows.isEmpty())
        m_preview->SetChannel(rows.front()->text(0).toInt());
}

void CDlgTvCapture::OnChannelDblClk()
{
    const QList<QTreeWidgetItem*> rows = m_channels->selectedItems();
    if (rows.isEmpty())
        return;
    QTreeWidgetItem* row = rows.front();
    CDlgEditChannel edit(this);
    edit.m_strChannelNo = row->text(0).toStdString();
    edit.m_strChannelName = row->text(1).toStdString();
    if (edit.exec() == QDialog::Accepted)
        row->setText(1, QString::fromStdString(edit.m_strChannelName));
}

bool CDlgTvCapture::SaveContent()
{
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(LoadResString(kIdsNoContentName));
        return false;
    }
    TvCaptureContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.deviceSource = m_sources->currentIndex() >= 0 ? m_sources->currentText().toStdString() : std::string();
    item.mute = m_bMute != 0;
    item.selectedChannel = MarkedChannel();
    item.duration_s = m_iDuration;
    item.countryCode = ConfiguredCountryCode();
    item.keepAspectRatio = m_bAspectRatio != 0;
    item.videoInput = m_inputs->currentIndex();
    item.videoStandard = m_standards->currentIndex();
    for (int i = 0; i < m_channels->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_channels->topLevelItem(i);
        item.channels.push_back({row->text(0).toStdString(), row->text(1).toStdString()});
    }
    try {
        CDatabaseHelper().SaveTvCaptureContent(item); // asks before overwriting an existing name
    } catch (const ado::Error& e) {
        Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    return true;
}

void CDlgTvCapture::OnApply() { SaveContent(); }

void CDlgTvCapture::OnOkButton()
{
    if (SaveContent())
        accept();
}
