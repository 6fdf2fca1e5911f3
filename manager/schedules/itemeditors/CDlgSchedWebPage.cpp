#include "CDlgSchedWebPage.h"

#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ContentWidths.h"
#include "HistoryComboBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace editorcontrols;

namespace {
// The preview's scroll steps: the arrows stay within these; a number typed is kept as typed.
constexpr int kStepsLow = 10;
constexpr int kStepsHigh = 500;
} // namespace

CDlgSchedWebPage::CDlgSchedWebPage(QWidget* parent) : ItemEditorDialog(parent)
{
    SetupEditor(this, "Web Page", "CDlgSchedWebPage");
    auto* top = new QGridLayout(this);

    m_spinDuration = Spin(this, "1033", 0, 9999);
    auto* time = ItemTimeGroup(this, m_times, m_spinDuration);

    int r = 1;
    m_web = MakeWebPageControls(this, top, r);
    // The address holds at most what a content row stores of it, as in the Web Page editor.
    HoldAtMost(m_web.address, contentwidth::kLongTextWidth);

    auto* scrolling = new QWidget(this);
    auto* sl = new QVBoxLayout(scrolling);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(m_web.scroll);
    auto* steps = new QHBoxLayout;
    m_editDelay = new UpDownEdit(kStepsLow, kStepsHigh, scrolling);
    m_editDelay->setObjectName(QStringLiteral("1022"));
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), scrolling);
    m_chkRepeat->setObjectName(QStringLiteral("1047"));
    steps->addWidget(new QLabel(QStringLiteral("Delay"), scrolling));
    steps->addWidget(m_editDelay);
    steps->addSpacing(16);
    steps->addWidget(m_chkRepeat);
    steps->addStretch();
    sl->addLayout(steps);
    sl->addStretch();

    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1068");
    buttons.apply->hide();
    // The step edit keeps what is typed, so its range is the edit's own, not the helper's.
    CDialogHelper().SetupScrollSpeedControls(nullptr, buttons.ok, buttons.cancel, buttons.apply, m_web.preview);

    top->addWidget(time, 0, 0, 1, 2);
    top->addWidget(scrolling, 0, 2, 1, 2);
    top->addLayout(buttons.row, r, 0, 1, 4);

    connect(m_web.preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_web.address, &QComboBox::activated, this, [this](int) { OnHistoryPick(); });
}

void CDlgSchedWebPage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_spinDuration->setValue(m_values.duration);
    m_web.address->LoadEntries(QStringLiteral("Addresses"), QStringLiteral("HistoryComboEx"), true);
    if (item.iScrollType >= 0 && item.iScrollType < 3)
        m_web.scrollType[item.iScrollType]->setChecked(true);
    m_editDelay->setValue(item.iDelay);
    m_chkRepeat->setChecked(item.bAutoCycle != 0);
    m_view = FillWithView<CInternetView>(m_web.placeholder, "9999");
    m_view->RecoverFromHungPages();
    if (!item.strWebSite.empty()) {
        // The item shows at once with its own scrolling.
        m_web.address->setEditText(QString::fromStdString(item.strWebSite));
        m_view->SetUrl(item.strWebSite);
        if (item.iDelay >= kStepsLow) {
            m_view->SetScrollSteps(item.iDelay);
            m_view->SetLoop(item.bAutoCycle != 0 ? 1 : 0);
        }
        m_view->SetScrollMode(item.iScrollType);
        m_view->OnInitialUpdate();
        ++m_previewStarts;
    }
    m_times.Show(m_values);
}


void CDlgSchedWebPage::ReadControls()
{
    ScheduleEntry& item = m_values.item;
    m_values.duration = m_spinDuration->value();
    item.iScrollType = CheckedIndex(m_web.scrollType, item.iScrollType);
    item.iDelay = m_editDelay->value(); // as typed, within the arrows' range or not
    item.bAutoCycle = m_chkRepeat->isChecked() ? 1 : 0;
    item.strWebSite = m_web.address->currentText().toStdString();
}

void CDlgSchedWebPage::OnPreview()
{
    ReadControls();
    // A step count below the arrows' range (typed) keeps the view as it was.
    CDialogHelper().ApplyWebPreview(m_editDelay, m_chkRepeat, m_web.scrollType[0], m_web.scrollType[1],
                                    m_web.scrollType[2], m_view, m_values.item.strWebSite);
    if (m_values.item.iDelay >= kStepsLow)
        ++m_previewStarts;
}

void CDlgSchedWebPage::OnHistoryPick()
{
    OnPreview();
    m_web.address->SaveEntries(true);
}

void CDlgSchedWebPage::OnOkButton()
{
    ReadControls();
    m_times.ReadStart(m_values);
    accept();
}
