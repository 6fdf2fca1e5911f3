#include "CDlgFlash.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CShockwaveFlash.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "Prompt.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>

using namespace editorrules;
using namespace editorcontrols;

CDlgFlash::CDlgFlash(QWidget* parent) : CDlgContentBase(parent)
{
    m_iDuration = 300;
    m_strTypeCode = std::string(ContentTypeCode::Flash);

    SetupEditor(this, "Flash", "CDlgFlash");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1034", r, 3);
    m_filePath = PathStatic(this, "1155", 380);
    m_btnBrowse = Button(this, "1156");
    m_btnBrowse->setFixedWidth(32);
    m_colourLabel = new QLabel(QStringLiteral("Background Color"), this);
    m_colourLabel->setObjectName(QStringLiteral("1165"));
    m_picker = new ColorPickerButton(this);
    m_picker->setObjectName(QStringLiteral("1164"));
    m_aspectLabel = new QLabel(QStringLiteral("Keep Aspect Ratio"), this);
    m_aspectLabel->setObjectName(QStringLiteral("1166"));
    m_chkAspect = new QCheckBox(this);
    m_chkAspect->setObjectName(QStringLiteral("1047"));
    m_placeholder = new QFrame(this);
    m_placeholder->setObjectName(QStringLiteral("1154"));
    m_placeholder->setMinimumSize(516, 364);
    m_presentationArea = new QFrame(this);
    m_presentationArea->setObjectName(QStringLiteral("1181"));
    m_presentationArea->setStyleSheet(QStringLiteral("QFrame#1181 { background: black; }"));
    m_presentationArea->setMinimumSize(530, 366);
    m_spinDuration = new UpDownEdit(0, 9999, this); // any number typed is kept; the arrows stay in range
    m_spinDuration->setObjectName(QStringLiteral("1033"));

    top->addWidget(new QLabel(QStringLiteral("File"), this), r, 0);
    top->addWidget(m_filePath, r, 1, 1, 2);
    top->addWidget(m_btnBrowse, r++, 3, Qt::AlignLeft);
    top->addWidget(m_colourLabel, r, 0);
    top->addWidget(m_picker, r, 1, Qt::AlignLeft);
    top->addWidget(m_aspectLabel, r, 2, Qt::AlignRight);
    top->addWidget(m_chkAspect, r++, 3);
    top->addWidget(m_placeholder, r, 0, 1, 4);
    top->addWidget(m_presentationArea, r++, 0, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Duration"), this), r, 0);
    top->addWidget(m_spinDuration, r++, 1, Qt::AlignLeft);

    const DialogButtons buttons = MakeDialogButtons(this, "1112", "1121", "1027");
    CDialogHelper().SetupIconButton(m_btnBrowse, 146);
    top->addLayout(buttons.row, r, 0, 1, 4);

    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_picker, &ColorPickerButton::ColorChanged, this, [this](const QColor& c) {
        if (m_flash)
            m_flash->SetBackgroundColor(FlashBackground(ToRgb(c)));
    });
    connect(m_chkAspect, &QCheckBox::clicked, this, [this] {
        if (m_flash)
            m_flash->SetScaleMode(FlashScaleMode(m_chkAspect->isChecked()));
    });
}

CDlgFlash::~CDlgFlash() = default;

void CDlgFlash::SetItem(const FlashContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strFilePath = item.file;
    m_iDuration = item.duration_s;
    m_crBgColor = item.bgColor;
    m_bKeepAspect = item.keepAspectRatio ? 1 : 0;
}

void CDlgFlash::SetItem(const PowerPointContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strFilePath = item.file;
    m_iDuration = item.duration_s;
}

FlashContent CDlgFlash::FlashItem() const
{
    FlashContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.file = m_strFilePath;
    item.duration_s = m_iDuration;
    item.bgColor = m_crBgColor;
    item.keepAspectRatio = m_bKeepAspect != 0;
    return item;
}

PowerPointContent CDlgFlash::PowerPointItem() const
{
    PowerPointContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.file = m_strFilePath;
    item.duration_s = m_iDuration;
    return item;
}

void CDlgFlash::UpdateData(bool save)
{
    if (save) {
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        m_strFilePath = m_filePath->text().toStdString();
        m_bKeepAspect = m_chkAspect->isChecked() ? 1 : 0;
        return;
    }
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    m_filePath->setText(QString::fromStdString(m_strFilePath));
    m_chkAspect->setChecked(m_bKeepAspect != 0);
}

void CDlgFlash::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    if (m_bPowerPoint)
        setWindowTitle(QStringLiteral("Power Point"));
    const bool flashMode = m_bPowerPoint == 0;
    for (QWidget* w : {static_cast<QWidget*>(m_picker), static_cast<QWidget*>(m_chkAspect),
                       static_cast<QWidget*>(m_colourLabel), static_cast<QWidget*>(m_aspectLabel)})
        w->setVisible(flashMode);
    if (flashMode) {
        CDialogHelper().SetupColorPicker(m_picker, ToQColor(m_crBgColor));
        // The Flash control takes the placeholder's place.
        m_flash = new CShockwaveFlash(m_placeholder);
        m_flash->setObjectName(QStringLiteral("989"));
        auto* fill = new QVBoxLayout(m_placeholder);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(m_flash);
        m_flash->SetBackgroundColor(FlashBackground(m_crBgColor));
        m_flash->SetScaleMode(FlashScaleMode(m_chkAspect->isChecked()));
    }
    if (m_bNewContent == 0)
        m_timerId = startTimer(1000);
    ShowPresentationArea(m_bPresentationPreview != 0);
}

int CDlgFlash::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgFlash::ShowPresentationArea(bool presentation)
{
    // The Flash control fills the placeholder; the presentation area lies at the same place.
    m_placeholder->setVisible(!presentation && m_flash);
    m_presentationArea->setVisible(presentation || !m_flash);
}

void CDlgFlash::OpenPresentation(const std::string& path)
{
    m_presentation.SetVideoOwner(m_presentationArea);
    ++m_presentationOpens;
    m_presentation.OpenPresentation(path, 1024, 768);
}

void CDlgFlash::OnBrowse()
{
    const std::string path =
        editorfiles::ChooseOpenFile(this, Res(m_bPowerPoint ? kIdsPowerPointFilter : kIdsFlashFilter));
    if (path.empty())
        return;
    // The path is kept exactly as chosen; only the suffix test ignores letter case.
    m_filePath->setText(QString::fromStdString(path));
    switch (PreviewOfFile(path, m_bPowerPoint != 0)) {
    case FlashPreview::Presentation:
        ShowPresentationArea(true);
        OpenPresentation(path);
        break;
    case FlashPreview::Movie:
        m_presentation.Close();
        ShowPresentationArea(false);
        m_flash->SetQuality(1);
        m_flash->SetBackgroundColor(FlashBackground(ToRgb(m_picker->Color())));
        m_flash->SetScaleMode(FlashScaleMode(m_chkAspect->isChecked()));
        m_flash->LoadMovie(0, path);
        break;
    case FlashPreview::None:
        // A Power Point item whose file is no package: kept, but nothing to preview.
        m_presentation.Close();
        break;
    }
}

void CDlgFlash::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        OnTimer();
    CDlgContentBase::timerEvent(event);
}

void CDlgFlash::OnTimer()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_bPowerPoint) {
        if (PreviewOfFile(m_strFilePath, true) == FlashPreview::Presentation)
            OpenPresentation(m_strFilePath);
    } else if (m_flash) {
        m_flash->LoadMovie(0, m_strFilePath);
    }
}

bool CDlgFlash::SaveContent(bool okButton)
{
    UpdateData(true);
    const Refusal refusal = FlashSaveCheck(m_strContentName, m_strFilePath, okButton);
    if (refusal.refused()) {
        Ask().Notice(Res(refusal.id));
        return false;
    }
    if (!m_bPowerPoint) {
        m_crBgColor = ToRgb(m_picker->Color());
        m_bKeepAspect = m_chkAspect->isChecked() ? 1 : 0;
    }
    // The saves ask before overwriting an existing name; a No still counts as done.
    return Guarded([this] {
        if (m_bPowerPoint)
            CDatabaseHelper().SavePowerPointContent(PowerPointItem());
        else
            CDatabaseHelper().SaveFlashContent(FlashItem());
    });
}

void CDlgFlash::OnOkButton()
{
    if (SaveContent(true))
        accept();
}

void CDlgFlash::OnApply() { SaveContent(false); }
