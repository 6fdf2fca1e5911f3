/*
 * Edits an RSS feed item and previews it as a page in a web view. Members hold the item as it
 * passes between SetItem, the controls and Item. UpdateData moves scroll type, item count, refresh
 * and header text, while address, font and colours go through the feed page controls via
 * ShowFeedPage and ReadFeedPage. Initialise runs once from exec, builds the view and, when an
 * address is stored, schedules a preview. OnPreview hands the current record to PreviewFeedPage
 * with a callback guarded by QPointer, done ends any running preview before closing, and the
 * destructor deletes the page file.
 */
#include "CDlgRssFeeder.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ContentEditorRules.h"
#include "ContentWidths.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "HistoryComboBox.h"
#include "MediaPath.h"
#include "Prompt.h"
#include "RssFeedReader.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace editorrules;

using namespace editorcontrols;

CDlgRssFeeder::CDlgRssFeeder(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::RssFeed);
    m_iDuration = 300;
    // The reader is created with the dialog, before any control, and later Preview calls and done
    // reuse it.
    m_reader = MakeFeedReader(this);

    SetupEditor(this, "RSS Feeder", "CDlgRssFeeder");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1034", r, 3);
    m_feed = MakeFeedPageControls(this, top, r);
    HoldAtMost(m_feed.address, contentwidth::kLongTextWidth);
    HoldAtMost(m_feed.header, contentwidth::kLongTextWidth);
    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("1083"));
    m_previewArea->setFrameShape(QFrame::StyledPanel);
    m_previewArea->setMinimumSize(420, 320);
    QGroupBox* scroll = MakeScrollTypeGroup(this, m_radio);
    // The third scroll radio is hidden, so the user chooses between the first two, but a stored
    // type 2 still checks it in UpdateData.
    m_radio[2]->hide();
    m_spinDuration = Spin(this, "1033", 0, 9999);
    m_spinItems = Spin(this, "1046", 0, 9999);
    m_spinRefresh = Spin(this, "1044", 0, 9999);
    // The refresh spin box is hidden but still exchanged, so a stored refresh value passes through
    // unchanged.
    m_spinRefresh->hide();
    auto* preview = Button(this, "1005", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1", "2", "1068", preview);

    top->addWidget(scroll, r++, 0, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Duration (sec)"), this), r, 0);
    top->addWidget(m_spinDuration, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Feed Items"), this), r, 2);
    top->addWidget(m_spinItems, r++, 3);
    top->addWidget(m_previewArea, 0, 4, r, 1);
    top->addLayout(buttons.row, r, 0, 1, 5);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
}

CDlgRssFeeder::~CDlgRssFeeder()
{
    // The path is set only by OnPreview, so a dialog that never previewed deletes nothing.
    if (!m_strPagePath.empty())
        QFile::remove(QString::fromStdString(m_strPagePath));
}

void CDlgRssFeeder::SetItem(const RssFeederContent& item)
{
    m_strContentName = item.name;
    m_strDesc = item.desc;
    m_strAddress = item.address;
    m_strFontName = item.fontName;
    m_strFontSize = item.fontSize;
    m_nScrollType = item.scrollType;
    m_nRefresh_s = item.refresh_s;
    m_iDuration = item.duration_s;
    m_nFeedItems = item.itemCount;
    m_strChannelHeader = item.channelHeader;
    m_crHeader = item.headerColor;
    m_crText = item.textColor;
}

RssFeederContent CDlgRssFeeder::Item() const
{
    RssFeederContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    item.typeCode = m_strTypeCode;
    // ReadFeedPage fills the address, header, font and colours from the feed controls, while the
    // remaining fields come from members.
    ReadFeedPage(m_feed, item);
    item.scrollType = m_nScrollType;
    item.duration_s = m_iDuration;
    item.itemCount = m_nFeedItems;
    item.refresh_s = m_nRefresh_s;
    return item;
}

void CDlgRssFeeder::UpdateData(bool save)
{
    if (save) {
        m_nScrollType = CheckedIndex(m_radio, m_nScrollType);
        m_nFeedItems = m_spinItems->value();
        m_nRefresh_s = m_spinRefresh->value();
        m_strChannelHeader = m_feed.header->toPlainText().toStdString();
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        return;
    }
    // A stored scroll type outside 0 to 2 leaves every radio as it is instead of indexing past the
    // array.
    if (m_nScrollType >= 0 && m_nScrollType < 3)
        m_radio[m_nScrollType]->setChecked(true);
    m_spinItems->setValue(m_nFeedItems);
    m_spinRefresh->setValue(m_nRefresh_s);
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
}

void CDlgRssFeeder::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    RssFeederContent shown;
    shown.address = m_strAddress;
    shown.channelHeader = m_strChannelHeader;
    shown.fontName = m_strFontName;
    shown.fontSize = m_strFontSize;
    shown.textColor = m_crText;
    shown.headerColor = m_crHeader;
    ShowFeedPage(m_feed, shown);
    // The view fills the preview area and is created only here, so OnPreview and done rely on
    // Initialise having run.
    m_view = FillWithView<CInternetView>(m_previewArea, "9978");
    // The preview is a page built from a feed: outside content, shown without a script of its own.
    m_view->SetOutsideContent(true);
    // With a stored address, the preview runs one second later from the event loop, and the dialog
    // as context drops the call if it is destroyed first.
    if (!m_strAddress.empty())
        QTimer::singleShot(1000, this, [this] { OnPreview(); });
}

int CDlgRssFeeder::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgRssFeeder::done(int result)
{
    // Any running preview is ended before the base closes the dialog, so no callback lands on a
    // closed editor.
    EndFeedPreview(m_reader, m_view, m_strPagePath);
    CDlgContentBase::done(result);
}

void CDlgRssFeeder::OnPreview()
{
    UpdateData(true);
    // Every preview writes to the same tempr.htm in the base folder, and the destructor deletes
    // that file.
    m_strPagePath = mediapath::Join(DataContext::Current().baseFolder, "tempr.htm");
    m_strAddress = m_feed.address->currentText().toStdString();
    // The callback can arrive after the dialog is gone, and then self is null and the callback
    // returns without touching members.
    QPointer<CDlgRssFeeder> self(this);
    PreviewFeedPage(m_reader, m_view, m_strPagePath, Item(), m_nScrollType, [self](bool shown) {
        if (!self)
            return;
        // Each finished preview adds one to exactly one of the two counters: m_pagesShown when the
        // page was shown, m_previewsFailed when it was not.
        ++(shown ? self->m_pagesShown : self->m_previewsFailed);
        emit self->PreviewDone(shown);
    });
}

bool CDlgRssFeeder::SaveContent(bool writeDatabase)
{
    // With writeDatabase false, passing the name check only refreshes the members and returns
    // true.
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return false;
    }
    // Font name and size are read only after the name check, so a refused save leaves them as they
    // were.
    m_strFontName = m_feed.font->currentText().toStdString();
    m_strFontSize = m_feed.size->currentText().toStdString();
    // The save asks before overwriting an existing name.
    return !writeDatabase || Guarded([this] { CDatabaseHelper().SaveRssFeederContent(Item()); });
}

void CDlgRssFeeder::OnOkButton()
{
    if (SaveContent(true))
        accept();
}

void CDlgRssFeeder::OnApply() { SaveContent(true); }
