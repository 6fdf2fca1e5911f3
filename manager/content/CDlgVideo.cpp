/*
 * Edits one video item. The constructor puts the name and description rows above the media
 * controls of VideoEditorBase. SetItem and Item copy between a stored VideoContent and the
 * members, and UpdateData moves the members to or from the controls. Initialise fills the controls
 * once and starts the media. Apply and OK both go through SaveContent, which refuses an empty name
 * and reports database errors; only OK closes, and only after a save that succeeded.
 */
#include "CDlgVideo.h"

#include "CDatabaseHelper.h"
#include "EditorControls.h"
#include "Prompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
} // namespace

CDlgVideo::CDlgVideo(QWidget* parent) : VideoEditorBase(parent)
{
    // New items start as plain video; SetItem replaces the code with the stored item's own, so a
    // DVD item keeps its code.
    m_strTypeCode = std::string(ContentTypeCode::Video);
    m_iDuration = 0;
    m_bAutoCycle = 1;
    setObjectName(QStringLiteral("CDlgVideo"));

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
    MakeMediaControls();
    // The media rows start at row 2, below the name and description rows at 0 and 1.
    LayOutMedia(top, 2, 3, DurationPlace::WithFlags);

    editorcontrols::ConnectSave(m_btnApply, this, [this] { OnApply(); });
    editorcontrols::ConnectSave(m_btnOk, this, [this] { OnOkButton(); });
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
    // Any nonzero flag is stored as true.
    item.mute = m_bMute != 0;
    item.duration_s = m_iDuration;
    item.keepAspectRatio = m_bAspectRatio != 0;
    item.repeat = m_bAutoCycle != 0;
    return item;
}

void CDlgVideo::UpdateData(bool save)
{
    // The base's media controls move in the same direction as the name and description.
    ExchangeMedia(save);
    if (save) {
        m_strContentName = m_editName->text().toStdString();
        m_strDesc = m_editDesc->text().toStdString();
        return;
    }
    m_editName->setText(QString::fromStdString(m_strContentName));
    m_editDesc->setText(QString::fromStdString(m_strDesc));
}

void CDlgVideo::Initialise()
{
    // A second exec, or Initialise before exec, neither reloads the controls nor starts the media
    // again.
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    StartMedia();
}

int CDlgVideo::exec()
{
    Initialise();
    return VideoEditorBase::exec();
}

int CDlgVideo::SaveContent(bool write)
{
    // The controls are read first, so the check sees what is typed.
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return 0;
    }
    // With write false the call only reads and checks the fields and returns 1.
    if (write) {
        try {
            CDatabaseHelper().SaveVideoContent(Item()); // asks before overwriting an existing name
        } catch (const ado::Error& e) {
            Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
            // Returning 0 keeps OK from closing the dialog after a failed write.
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
