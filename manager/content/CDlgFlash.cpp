/*
 * One editor for Flash movies and PowerPoint presentations, switched by m_bPowerPoint, which the
 * opener sets before exec. SetItem overloads copy either record into the shared members, and
 * FlashItem and PowerPointItem pack them back. Initialise runs once: it pushes the members into
 * the controls, sets up the preview panel with the mode, colour and aspect flag, and for an
 * existing item starts a one-second timer whose single tick previews the stored file. Browsing
 * previews the newly chosen file. SaveContent validates the input and calls the save that matches
 * the mode.
 */
#include "CDlgFlash.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "Prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>

using namespace editorrules;
using namespace editorcontrols;

CDlgFlash::CDlgFlash(QWidget* parent) : CDlgContentBase(parent), m_preview(this, "1181")
{
    // Defaults are a 300-second duration and the Flash type code, whichever mode the opener later
    // picks.
    m_iDuration = 300;
    m_strTypeCode = std::string(ContentTypeCode::Flash);

    SetupEditor(this, "Flash", "CDlgFlash");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1034", r, 3);
    m_filePath = PathStatic(this, "1155", 380);
    m_btnBrowse = Button(this, "1156");
    m_btnBrowse->setFixedWidth(32);
    m_preview.Placeholder()->setMinimumSize(516, 364);
    m_preview.PresentationArea()->setMinimumSize(530, 366);
    m_spinDuration = new UpDownEdit(0, 9999, this); // any number typed is kept; the arrows stay in range
    m_spinDuration->setObjectName(QStringLiteral("1033"));

    top->addWidget(new QLabel(QStringLiteral("File"), this), r, 0);
    top->addWidget(m_filePath, r, 1, 1, 2);
    top->addWidget(m_btnBrowse, r++, 3, Qt::AlignLeft);
    top->addWidget(m_preview.ColourLabel(), r, 0);
    top->addWidget(m_preview.Picker(), r, 1, Qt::AlignLeft);
    top->addWidget(m_preview.AspectLabel(), r, 2, Qt::AlignRight);
    top->addWidget(m_preview.AspectCheck(), r++, 3);
    top->addWidget(m_preview.Placeholder(), r, 0, 1, 4);
    top->addWidget(m_preview.PresentationArea(), r++, 0, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Duration"), this), r, 0);
    top->addWidget(m_spinDuration, r++, 1, Qt::AlignLeft);

    const DialogButtons buttons = MakeDialogButtons(this, "1112", "1121", "1027");
    CDialogHelper().SetupIconButton(m_btnBrowse, 146);
    top->addLayout(buttons.row, r, 0, 1, 4);

    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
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

// A PowerPoint record has no colour or aspect, so those members keep whatever values they already
// held.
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
        // The aspect flag is read from the preview panel's check box, not from a separate control.
        m_bKeepAspect = m_preview.KeepAspect() ? 1 : 0;
        return;
    }
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    m_filePath->setText(QString::fromStdString(m_strFilePath));
    m_preview.SetKeepAspect(m_bKeepAspect != 0);
}

void CDlgFlash::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    // Only the title changes here; m_bPowerPoint must be set before exec for the panel setup and
    // the file filter to follow the mode.
    if (m_bPowerPoint)
        setWindowTitle(QStringLiteral("Power Point"));
    m_preview.Setup(m_bPowerPoint != 0, m_crBgColor, m_bKeepAspect != 0);
    // Only existing items get the delayed preview of their stored file.
    if (m_bNewContent == 0)
        m_timerId = startTimer(1000);
    // The shown surface follows UsePresentationPreview or UseFlashPlayer; without either call the
    // presentation area shows.
    m_preview.ShowPresentationArea(m_bPresentationPreview != 0);
}

int CDlgFlash::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgFlash::OnBrowse()
{
    // An empty result leaves both the path label and the preview unchanged.
    const std::string path =
        editorfiles::ChooseStoredFile(this, Res(m_bPowerPoint ? kIdsPowerPointFilter : kIdsFlashFilter));
    if (path.empty())
        return;
    // The path is kept exactly as chosen; only the suffix test ignores letter case.
    m_filePath->setText(QString::fromStdString(path));
    m_preview.PreviewChosen(path);
}

void CDlgFlash::timerEvent(QTimerEvent* event)
{
    // Every timer event, including this one, is also passed on to the base class.
    if (event->timerId() == m_timerId)
        OnTimer();
    CDlgContentBase::timerEvent(event);
}

void CDlgFlash::OnTimer()
{
    // The timer is killed on its first tick, so the stored file is previewed only once.
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    // The preview uses the member path loaded by SetItem, not the label text.
    m_preview.PreviewStored(m_strFilePath);
}

bool CDlgFlash::SaveContent(bool okButton)
{
    UpdateData(true);
    // okButton is passed through, so the same input can be judged differently for OK and for
    // Apply.
    const Refusal refusal = FlashSaveCheck(m_strContentName, m_strFilePath, okButton);
    if (refusal.refused()) {
        Ask().Notice(Res(refusal.id));
        return false;
    }
    // Only a Flash save takes the background colour from the preview panel; a PowerPoint item
    // carries no colour.
    if (!m_bPowerPoint) {
        m_crBgColor = m_preview.Background();
        m_bKeepAspect = m_preview.KeepAspect() ? 1 : 0;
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
    // The dialog closes only when the save reports success; Apply stays open.
    if (SaveContent(true))
        accept();
}

void CDlgFlash::OnApply() { SaveContent(false); }
