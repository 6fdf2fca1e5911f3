/*
 * Edits one web page item on top of CDlgContentBase. The constructor lays out the name rows, the
 * shared web page controls and the duration. It also creates Browse, the delay spin box and the
 * repeat box, hidden but still exchanged with the members. Initialise pushes the members into the
 * controls once, loads the address history and fills the placeholder with the browser view.
 * Preview, Enter and Browse all end in OnPreview, which takes the typed address and restarts the
 * view through StartView. SaveContent checks the fields with WebPageSaveCheck before writing.
 */
#include "CDlgWebPage.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CTestHtmlView.h"
#include "ContentEditorRules.h"
#include "ContentWidths.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "HistoryComboBox.h"
#include "Prompt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace editorrules;
using namespace editorcontrols;

namespace {
constexpr const char* kPageFilter = "Html file(*.htm *.html)|*.htm;*.html|ALL files(*.*)|*.*||";
}

CDlgWebPage::CDlgWebPage(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::WebPage);
    // New item defaults: a 60 s duration and 10 scroll steps, which is exactly the smallest delay
    // for which the preview applies steps. Repeat is on.
    m_iDuration = 60;
    m_iDelay = 10;
    m_bAutoCycle = 1;

    SetupEditor(this, "Web Page", "CDlgWebPage");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1034", r, 3);
    m_web = MakeWebPageControls(this, top, r);
    HoldAtMost(m_web.address, contentwidth::kLongTextWidth);
    QPushButton* preview = m_web.preview;
    m_btnBrowse = Button(this, "1156");
    m_btnBrowse->hide();
    // Duration runs from 0 to 9999 and delay from 1 to 999.
    m_spinDuration = Spin(this, "1033", 0, 9999);
    m_spinDelay = Spin(this, "1022", 1, 999);
    m_spinDelay->hide();
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), this);
    m_chkRepeat->setObjectName(QStringLiteral("1047"));
    m_chkRepeat->hide();
    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1068");
    CDialogHelper().SetupIconButton(m_btnBrowse, 146);
    // The delay keeps its own arrows' range (1 to 999), not the helper's.
    CDialogHelper().SetupScrollSpeedControls(nullptr, buttons.ok, buttons.cancel, buttons.apply, preview);

    top->addWidget(m_web.scroll, r, 0, 1, 2);
    auto* duration = new QHBoxLayout;
    duration->addWidget(new QLabel(QStringLiteral("Duration"), this));
    duration->addWidget(m_spinDuration);
    // The duration shares the row of the scroll controls; the buttons take the next row.
    top->addLayout(duration, r++, 2, 1, 2);
    top->addLayout(buttons.row, r, 0, 1, 4);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Choosing an address from the list acts like pressing Enter: preview, then history.
    connect(m_web.address, &QComboBox::activated, this, [this](int) { OnEnter(); });
}

CDlgWebPage::~CDlgWebPage() = default;

void CDlgWebPage::SetItem(const WebPageContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strAddress = item.address;
    m_bAutoCycle = item.repeat ? 1 : 0;
    m_nScrollType = item.scrollType;
    m_iDelay = item.delay;
    m_iDuration = item.duration_s;
}

WebPageContent CDlgWebPage::Item() const
{
    WebPageContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = m_strTypeCode;
    // The address comes from the box, not from m_strAddress, so an address typed but never
    // previewed is still saved.
    item.address = m_web.address->currentText().toStdString(); // stored as typed
    item.scrollType = m_nScrollType;
    item.duration_s = m_iDuration;
    item.delay = m_iDelay;
    item.repeat = m_bAutoCycle != 0;
    return item;
}

void CDlgWebPage::UpdateData(bool save)
{
    if (save) {
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        m_nScrollType = CheckedIndex(m_web.scrollType, m_nScrollType);
        m_iDelay = m_spinDelay->value();
        m_bAutoCycle = m_chkRepeat->isChecked() ? 1 : 0;
        return;
    }
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    // A scroll type outside 0 to 2 checks no button and leaves the member unchanged.
    if (m_nScrollType >= 0 && m_nScrollType < 3)
        m_web.scrollType[m_nScrollType]->setChecked(true);
    m_spinDelay->setValue(m_iDelay);
    m_chkRepeat->setChecked(m_bAutoCycle != 0);
}

void CDlgWebPage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    m_web.address->LoadEntries(QStringLiteral("Addresses"), QStringLiteral("HistoryComboEx"), true,
                               QStringLiteral("HistoryComboEx"));
    // The browser view fills the placeholder and takes no input.
    m_view = FillWithView<CTestHtmlView>(m_web.placeholder, "9999");
    m_view->SetNoScrollBars(1);
    m_view->SetNo3DBorder(1);
    m_view->SetOpenNewWindow(1);
    m_view->NavigateSilent(1);
    m_view->RecoverFromHungPages();
    // A new item starts with an empty address box even if the history would fill it.
    if (m_bNewContent)
        m_web.address->setEditText(QString());
    // Only a stored address starts the view at once. With a delay under 10, for example 5,
    // StartView(false) leaves the view's own steps and loop.
    if (!m_strAddress.empty()) {
        m_web.address->setEditText(QString::fromStdString(m_strAddress));
        // The stored item shows at once, with its own scroll settings.
        StartView(m_iDelay >= 10);
    }
}

int CDlgWebPage::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

bool CDlgWebPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Enter is not Tab here: on a button it presses the button, elsewhere it previews.
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->click();
            else
                OnEnter();
            // The key is consumed, so neither the watched widget nor the base filter sees it.
            return true;
        }
    }
    // Other events, and Enter with Ctrl or Alt, go to the base.
    return CDlgContentBase::eventFilter(watched, event);
}

void CDlgWebPage::StartView(bool withSteps)
{
    // Before Initialise there is no view, and nothing starts.
    if (!m_view)
        return;
    m_view->SetUrl(m_strAddress);
    // Without steps, the view keeps whatever scroll steps and loop it had.
    if (withSteps) {
        m_view->SetScrollSteps(m_iDelay);
        m_view->SetLoop(m_bAutoCycle);
    }
    m_view->SetScrollMode(m_nScrollType);
    m_view->OnInitialUpdate();
    // Counts every start of the view; PreviewStarts reads it.
    ++m_previewStarts;
}

void CDlgWebPage::OnPreview()
{
    const std::string address = m_web.address->currentText().toStdString();
    // A Flash address is refused before anything changes, so m_strAddress keeps its previous
    // value.
    if (IsFlashAddress(address)) {
        Ask().Notice(kFormatNotSupported);
        return;
    }
    m_strAddress = address;
    // UpdateData does not touch the address, so the value just taken survives it.
    UpdateData(true);
    if (!m_view)
        return;
    // The address is set even when the view is not restarted. The check reads the spin box, which
    // UpdateData has just copied into m_iDelay.
    m_view->SetUrl(m_strAddress);
    if (m_spinDelay->value() < 10)
        return; // too few steps: the view is not started again
    StartView(true);
}

void CDlgWebPage::OnEnter()
{
    OnPreview();
    // The address is saved to the history even when Preview refused it.
    m_web.address->SaveEntries(true);
}

bool CDlgWebPage::SaveContent()
{
    // The address is read for the check only; m_strAddress is not updated here.
    const std::string address = m_web.address->currentText().toStdString();
    UpdateData(true);
    const Refusal refusal = WebPageSaveCheck(m_strContentName, address, m_iDuration);
    if (refusal.refused()) {
        // A refusal carries either a resource id or its own text; a nonzero id wins.
        Ask().Notice(refusal.id ? Res(refusal.id) : refusal.text);
        return false;
    }
    // The save asks before overwriting an existing name.
    return Guarded([this] { CDatabaseHelper().SaveWebPageContent(Item()); });
}

void CDlgWebPage::OnOkButton()
{
    if (SaveContent())
        accept();
}

void CDlgWebPage::OnApply() { SaveContent(); }

void CDlgWebPage::OnBrowse()
{
    const std::string path = editorfiles::ChooseStoredFile(this, kPageFilter);
    // An empty path means nothing was chosen, and the box is left unchanged.
    if (path.empty())
        return;
    m_web.address->setEditText(QString::fromStdString(path));
    // The chosen file is previewed at once but, unlike Enter, is not added to the history.
    OnPreview();
}
