/*
 * Builds the shared banner editor and the two kinds that fill its content grid. Initialise loads
 * the controls from m_values once, then calls InitialiseKind for the kind's own fields.
 * ReadControls copies the common controls back before each preview or OK. OK then runs
 * CheckBackground, the kind's own checks and Finish, which stores colours, font and list choices
 * and closes. The Text kind shows its preview at once; the RSS Text kind shows it when its reader
 * answers.
 */
#include "CDlgSchedBanner.h"

#include "CBannerPreviewWnd.h"
#include "CDialogHelper.h"
#include "CRssHtmlWriter.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "HistoryComboBox.h"
#include "Prompt.h"
#include "RssFeedReader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace editorcontrols;

namespace {
constexpr unsigned kIdsNoText = 61698;  // "Please input the text"
constexpr unsigned kIdsTextCut = 61638; // "The Text larger than 255 character, the text will truncate"
} // namespace

// durationLow is the lowest duration the spin box allows: Text passes 1, RSS Text 0. behaviourStay
// decides whether Initialise adds a second behaviour entry.
CDlgSchedBanner::CDlgSchedBanner(QWidget* parent, const char* caption, const char* name, int durationLow,
                                 bool behaviourStay)
    : ItemEditorDialog(parent), m_behaviourStay(behaviourStay)
{
    SetupEditor(this, caption, name);
    auto* top = new QGridLayout(this);

    m_spinDuration = Spin(this, "1024", durationLow, 9999);
    auto* time = ItemTimeGroup(this, m_times, m_spinDuration);

    auto* content = new QGroupBox(QStringLiteral("Content"), this);
    m_contentLayout = new QGridLayout(content);
    m_banner.font = MakeBannerFont(content);
    PlaceBannerFont(m_contentLayout, content, m_banner.font, 10);

    m_bg = MakeBackgroundGroup(this);
    // The banner takes its background colour from the same picker the background group shows.
    m_banner.back = m_bg.picker;

    m_banner.effect = MakeBannerEffect(this, 1, "Scrolls Speed");
    m_banner.effect.delay->SetArrows(1, 999);

    m_banner.window = MakeBannerPreview(this);

    QPushButton* preview = Button(this, "1051", "Preview");
    DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027", preview);
    // The apply button is hidden but still created, because the helper call below takes it along
    // with the others.
    buttons.apply->hide();
    CDialogHelper().SetTextEditorButtons(m_bg.picker, QColor(), m_banner.font.fgPicker, QColor(), m_bg.browse, preview,
                                         buttons.ok, buttons.cancel, buttons.apply);

    top->addWidget(time, 0, 0);
    top->addWidget(content, 1, 0);
    top->addWidget(m_bg.box, 2, 0);
    // The effect group spans rows 0 and 1 of the second column, beside the time and content
    // groups. The preview window sits below it, and the button row spans both columns.
    top->addWidget(m_banner.effect.box, 0, 1, 2, 1);
    top->addWidget(m_banner.window, 2, 1);
    top->addLayout(buttons.row, 3, 0, 1, 2);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] { OnBrowsePicture(); });
    connect(m_bg.color, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_bg.picture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
}

void CDlgSchedBanner::Initialise()
{
    // Without this guard, a second call would add the behaviour entries again and reset controls
    // the operator has already changed.
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_banner.effect.behaviour->addItem(QString::fromStdString(Res(61695)));
    // The second entry exists only for Text. In RSS Text a stored behaviour index of 1 therefore
    // falls outside the list.
    if (m_behaviourStay)
        m_banner.effect.behaviour->addItem(QString::fromStdString(Res(61696)));
    CDialogHelper().SetupColorPicker(m_bg.picker, ToQColor(item.strBgColor));
    CDialogHelper().SetupColorPicker(m_banner.font.fgPicker, ToQColor(item.strFgColor));
    FillFontList(m_banner.font.face, item.strFontName);
    CDialogHelper().FillScrollDirectionCombo(m_banner.effect.direction);
    CDialogHelper().FillTextStyleCombo(m_banner.effect.fade);
    // A stored index not below the entry count selects nothing (-1) instead of a missing row.
    // Finish later passes the current index and the stored value to KeptListIndex.
    m_banner.effect.behaviour->setCurrentIndex(item.iLang < m_banner.effect.behaviour->count() ? item.iLang : -1);
    m_banner.effect.direction->setCurrentIndex(
        item.iTextDirection < m_banner.effect.direction->count() ? item.iTextDirection : -1);
    m_banner.effect.fade->setCurrentIndex(item.iTextBehavior < m_banner.effect.fade->count() ? item.iTextBehavior : -1);
    SelectPrefix(m_banner.font.face, item.strFontName);
    FillFontSizes(m_banner.font.size, editorrules::FontSizes(true), item.strFontSize);
    m_banner.font.style.bold->setChecked(item.bFontBold != 0);
    m_banner.font.style.italic->setChecked(item.bFontItalic != 0);
    m_banner.font.style.underline->setChecked(item.bFontUnderLine != 0);
    m_banner.effect.left->setValue(item.iQueX);
    m_banner.effect.top->setValue(item.iTextTopPos);
    m_banner.effect.speed->setValue(item.iTextScrollPixel);
    m_banner.effect.delay->setValue(item.iDelay);
    m_banner.effect.repeat->setChecked(item.bAutoCycle != 0);
    m_spinDuration->setValue(m_values.duration);
    (m_values.bgChoice == 1 ? m_bg.picture : m_bg.color)->setChecked(true);
    m_bg.path->setText(QString::fromStdString(item.strBgPic));
    // Browse is usable only with the picture background.
    m_bg.browse->setEnabled(m_values.bgChoice == 1);
    m_times.Show(m_values);
    // Called last, so the kind's controls are filled after the common ones.
    InitialiseKind();
}

void CDlgSchedBanner::OnColorChoice() { ShowColorChoice(m_bg, PickerFollows::No); }

void CDlgSchedBanner::OnPictureChoice() { ShowPictureChoice(m_bg, PickerFollows::No); }

void CDlgSchedBanner::OnBrowsePicture() { BrowsePicture(this, m_bg.path); }

// Copies only the common controls. Colours, font face and size and the three lists are read in
// Finish, and the kind's own fields in each OnOkButton. A checked picture radio gives bgChoice 1,
// anything else 0.
void CDlgSchedBanner::ReadControls()
{
    ScheduleEntry& item = m_values.item;
    m_values.duration = m_spinDuration->value();
    m_values.bgChoice = m_bg.picture->isChecked() ? 1 : 0;
    item.strBgPic = m_bg.path->text().toStdString();
    item.bFontBold = m_banner.font.style.bold->isChecked();
    item.bFontItalic = m_banner.font.style.italic->isChecked();
    item.bFontUnderLine = m_banner.font.style.underline->isChecked();
    item.iQueX = m_banner.effect.left->value();
    item.iTextTopPos = m_banner.effect.top->value();
    item.iTextScrollPixel = m_banner.effect.speed->value();
    item.iDelay = m_banner.effect.delay->value();
    item.bAutoCycle = m_banner.effect.repeat->isChecked();
}

void CDlgSchedBanner::ShowBanner(const std::string& text)
{
    // The picture comes from strBgPic as ReadControls last stored it, so callers run ReadControls
    // first.
    BannerPreviewSettings s = ReadBanner(m_banner);
    s.text = text;
    s.picture = m_values.item.strBgPic;
    // A non-empty face chosen for the preview is written into the item straight away, before OK.
    if (!s.fontFace.empty())
        m_values.item.strFontName = s.fontFace;
    // Kept for LastPreview and PreviewCount, so observers can see what was shown and how often.
    m_lastPreview = s;
    ++m_previewCount;
    editorcontrols::ShowBanner(*m_banner.window, s);
}

bool CDlgSchedBanner::CheckBackground()
{
    // Only a picture background needs a file; with the colour choice an empty path passes. The
    // path tested is the one ReadControls stored.
    if (!m_bg.color->isChecked() && m_values.item.strBgPic.empty()) {
        Ask().Notice(Res(editorrules::kIdsNoBgPicture));
        return false;
    }
    return true;
}

void CDlgSchedBanner::Finish()
{
    ScheduleEntry& item = m_values.item;
    item.strBgColor = ToRgb(m_bg.picker->Color());
    item.strFgColor = ToRgb(m_banner.font.fgPicker->Color());
    item.strFontName = m_banner.font.face->currentText().toStdString();
    item.strFontSize = m_banner.font.size->currentText().toStdString();
    // Each list passes its current index and the stored value to KeptListIndex, so the result
    // depends on the index shown, including -1.
    item.iLang = editorrules::KeptListIndex(m_banner.effect.behaviour->currentIndex(), item.iLang);
    item.iTextDirection = editorrules::KeptListIndex(m_banner.effect.direction->currentIndex(), item.iTextDirection);
    item.iTextBehavior = editorrules::KeptListIndex(m_banner.effect.fade->currentIndex(), item.iTextBehavior);
    // The start parts are taken from the time controls just before accept closes the editor with
    // success.
    m_times.ReadStart(m_values);
    accept();
}

// ---- Text ----

CDlgSchedText::CDlgSchedText(QWidget* parent) : CDlgSchedBanner(parent, "Text", "CDlgSchedText", 1, true)
{
    m_editText = new QPlainTextEdit(this);
    m_editText->setObjectName(QStringLiteral("1060"));
    m_editText->setFixedHeight(56);
    m_contentLayout->addWidget(new QLabel(QStringLiteral("Text"), this), 0, 0);
    // The text box fills row 0 of the content grid across four columns, after its label in column
    // 0.
    m_contentLayout->addWidget(m_editText, 0, 1, 1, 4);
}

void CDlgSchedText::InitialiseKind() { m_editText->setPlainText(QString::fromStdString(m_values.item.strText)); }

void CDlgSchedText::OnPreview()
{
    ReadControls();
    // The item's text is replaced before the empty check, so a refused preview still leaves the
    // empty text in the item.
    m_values.item.strText = m_editText->toPlainText().toStdString();
    if (m_values.item.strText.empty()) {
        Ask().Notice(Res(kIdsNoText));
        return;
    }
    ShowBanner(m_values.item.strText);
}

void CDlgSchedText::OnOkButton()
{
    ReadControls();
    // Works on a copy; the item's text is set only after all checks pass.
    std::string text = m_editText->toPlainText().toStdString();
    // The background is checked first, so a missing picture is reported before any text problem.
    if (!CheckBackground())
        return;
    // When CutItemText reports a cut, the notice is shown and the box is refilled with the
    // shortened text, which OK still accepts.
    if (CutItemText(text)) {
        Ask().Notice(Res(kIdsTextCut));
        m_editText->setPlainText(QString::fromStdString(text));
    }
    // The empty check comes after the cut, so it judges the text that would be stored.
    if (text.empty()) {
        Ask().Notice(Res(kIdsNoText));
        return;
    }
    m_values.item.strText = text;
    // The text is stored before Finish, which then writes the common fields and closes.
    Finish();
}

// ---- RSS Text ----

CDlgSchedRssText::CDlgSchedRssText(QWidget* parent)
    : CDlgSchedBanner(parent, "RSS Text", "CDlgSchedRssText", 0, false), m_reader(MakeFeedReader(this))
{
    m_address = new HistoryComboBox(this);
    m_address->setObjectName(QStringLiteral("1118"));
    m_address->setMinimumWidth(260);
    m_spinItems = Spin(this, "1046", 0, 100);
    m_editPrefix = new QLineEdit(this);
    m_editPrefix->setObjectName(QStringLiteral("1028"));
    m_editSuffix = new QLineEdit(this);
    m_editSuffix->setObjectName(QStringLiteral("1029"));
    auto* show = new QGroupBox(QStringLiteral("Show Mode"), this);
    auto* sl = new QVBoxLayout(show);
    auto* group = new QButtonGroup(show);
    const char* ids[3] = {"1030", "1167", "1168"};
    const char* texts[3] = {"Show Title && Description", "Show Title Only", "Show Description Only"};
    for (int i = 0; i < 3; ++i) {
        m_radioShow[i] = new QRadioButton(QString::fromLatin1(texts[i]), show);
        m_radioShow[i]->setObjectName(QString::fromLatin1(ids[i]));
        // The group's button ids 0 to 2 match the array index, which is also the show mode stored
        // in iQueY and sent as showMode.
        group->addButton(m_radioShow[i], i);
        sl->addWidget(m_radioShow[i]);
    }
    m_contentLayout->addWidget(new QLabel(QStringLiteral("Address"), this), 0, 0);
    m_contentLayout->addWidget(m_address, 0, 1, 1, 4);
    m_contentLayout->addWidget(new QLabel(QStringLiteral("Feed Items"), this), 1, 0);
    m_contentLayout->addWidget(m_spinItems, 1, 1);
    m_contentLayout->addWidget(new QLabel(QStringLiteral("Title Prefix"), this), 2, 0);
    m_contentLayout->addWidget(m_editPrefix, 2, 1);
    m_contentLayout->addWidget(new QLabel(QStringLiteral("Title Suffix"), this), 2, 2);
    m_contentLayout->addWidget(m_editSuffix, 2, 3, 1, 2);
    m_contentLayout->addWidget(show, 3, 0, 1, 5);
}

void CDlgSchedRssText::InitialiseKind()
{
    // The feed addresses are read from their own history list, which this editor does not write.
    m_address->LoadEntries(QStringLiteral("Addresses2"), QStringLiteral("HistoryComboEx"), true);
    const ScheduleEntry& item = m_values.item;
    // An empty stored address leaves the edit text the history list loaded.
    if (!item.strWebSite.empty())
        m_address->setEditText(QString::fromStdString(item.strWebSite));
    m_spinItems->setValue(item.iImageEffect);
    m_editPrefix->setText(QString::fromStdString(item.strCounterText));
    m_editSuffix->setText(QString::fromStdString(item.strTicketText));
    // A stored mode outside 0 to 2 checks no radio; OK then leaves iQueY unchanged.
    if (item.iQueY >= 0 && item.iQueY < 3)
        m_radioShow[item.iQueY]->setChecked(true);
}

void CDlgSchedRssText::OnPreview()
{
    ReadControls();
    // The address is taken from the box as typed; the item gets it only on OK.
    const std::string address = m_address->currentText().toStdString();
    if (address.empty()) {
        Ask().Notice(Res(editorrules::kIdsNoRssAddress));
        return;
    }
    RssTextContent feed;
    feed.feedAddress = address;
    feed.itemCount = m_spinItems->value();
    feed.titlePrefix = m_editPrefix->text().toStdString();
    feed.titleSuffix = m_editSuffix->text().toStdString();
    // The last checked radio wins. If none is checked, showMode keeps the value RssTextContent
    // starts with.
    for (int i = 0; i < 3; ++i)
        if (m_radioShow[i]->isChecked())
            feed.showMode = i;
    // The reader is this dialog's child: no answer comes once the dialog has gone.
    m_reader->Read(address, editorrules::RssTextWriter(feed), RssFeedReader::Make::Text,
                   [this](CRssHtmlWriter& writer, const std::string& error) {
                       // Any error text fails the preview: a notice, then PreviewDone(false), so
                       // whoever waits still learns the outcome.
                       if (!error.empty()) {
                           Ask().Notice(editorrules::kFeedFailed);
                           emit PreviewDone(false);
                           return;
                       }
                       // The writer's text becomes the banner, and PreviewDone(true) is sent after
                       // it is shown.
                       ShowBanner(writer.GetText());
                       emit PreviewDone(true);
                   });
}

void CDlgSchedRssText::done(int result)
{
    // A preview still being read is given up: nothing waits for it.
    m_reader->Cancel();
    // Cancelled first, so no answer can arrive while or after the dialog closes.
    CDlgSchedBanner::done(result);
}

void CDlgSchedRssText::OnOkButton()
{
    ReadControls();
    if (!CheckBackground())
        return;
    ScheduleEntry& item = m_values.item;
    // The address is stored as typed; unlike Preview, OK does not refuse an empty one.
    item.strWebSite = m_address->currentText().toStdString();
    item.iImageEffect = m_spinItems->value();
    item.strCounterText = m_editPrefix->text().toStdString();
    item.strTicketText = m_editSuffix->text().toStdString();
    // With no radio checked, iQueY keeps its stored value.
    for (int i = 0; i < 3; ++i)
        if (m_radioShow[i]->isChecked())
            item.iQueY = i;
    Finish();
}
