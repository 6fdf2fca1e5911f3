/*
 * Edits an RSS feed schedule item. The item's page settings live in ScheduleEntry fields of other
 * names, mapped one way by FeedPageOf and back by ReadControls. The constructor lays out the time
 * group, feed page controls, scroll-type radios, item count and a preview frame; Initialise fills
 * them once from m_values and creates the web view. Preview reads the controls, asks the shared
 * feed preview to write tempr.htm and show it, and counts the outcome through a callback. done
 * ends the preview before the base closes the dialog.
 */
#include "CDlgSchedRssFeeder.h"

#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ContentWidths.h"
#include "ContentRecords.h"
#include "DataContext.h"
#include "HistoryComboBox.h"
#include "MediaPath.h"
#include "RssFeedReader.h"

#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

using namespace editorcontrols;

namespace {
// Delay before the automatic first preview of an item that already has an address.
constexpr int kFirstPreview_ms = 1000;

// The item's page settings as the feed page writer takes them.
RssFeederContent FeedPageOf(const ScheduleEntry& item)
{
    // Several fields are reused: iImageEffect holds the item count, strVideoFile the channel
    // header and strBgColor the header colour. ReadControls writes them back to the same fields.
    RssFeederContent feed;
    feed.address = item.strWebSite;
    feed.scrollType = item.iScrollType;
    feed.channelHeader = item.strVideoFile;
    feed.textColor = item.strFgColor;
    feed.headerColor = item.strBgColor;
    feed.itemCount = item.iImageEffect;
    feed.fontName = item.strFontName;
    feed.fontSize = item.strFontSize;
    return feed;
}
} // namespace

CDlgSchedRssFeeder::CDlgSchedRssFeeder(QWidget* parent) : ItemEditorDialog(parent), m_reader(MakeFeedReader(this))
{
    SetupEditor(this, "RSS Feeder", "CDlgSchedRssFeeder");
    auto* top = new QGridLayout(this);

    m_spinDuration = Spin(this, "1033", 0, 9999);
    auto* time = ItemTimeGroup(this, m_times, m_spinDuration, "Duration (sec)");
    top->addWidget(time, 0, 0, 1, 4);

    // r is the next free grid row. The preview frame later spans rows 0 to r-1, and the buttons
    // take row r.
    int r = 1;
    m_feed = MakeFeedPageControls(this, top, r);
    // The address and the channel header hold at most what a content row stores of them, as in the RSS
    // Feeder editor.
    HoldAtMost(m_feed.address, contentwidth::kLongTextWidth);
    HoldAtMost(m_feed.header, contentwidth::kLongTextWidth);
    QGroupBox* scroll = MakeScrollTypeGroup(this, m_radio);
    m_radio[2]->hide();
    m_spinItems = Spin(this, "1046", 0, 9999);
    top->addWidget(scroll, r++, 0, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Feed Items"), this), r, 0);
    top->addWidget(m_spinItems, r++, 1);

    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("1083"));
    m_previewArea->setFrameShape(QFrame::StyledPanel);
    m_previewArea->setMinimumSize(420, 320);
    top->addWidget(m_previewArea, 0, 4, r, 1);

    auto* preview = Button(this, "1005", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1", "2", "1068", preview);
    buttons.apply->hide();
    CDialogHelper().SetFeedEditorButtons(buttons.ok, buttons.cancel, buttons.apply, preview);
    top->addLayout(buttons.row, r, 0, 1, 5);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgSchedRssFeeder::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_spinDuration->setValue(m_values.duration);
    // The item count is kept in iImageEffect.
    m_spinItems->setValue(item.iImageEffect);
    // A scroll type without a visible button ("Scroll Right") shows none and is kept.
    if (item.iScrollType >= 0 && item.iScrollType < 3)
        m_radio[item.iScrollType]->setChecked(true);
    ShowFeedPage(m_feed, FeedPageOf(item));
    // The view is created here rather than in the constructor, so it exists only once the item is
    // being shown.
    m_view = FillWithView<CInternetView>(m_previewArea, "9998");
    // The preview is a page built from a feed: outside content, shown without a script of its own.
    m_view->SetOutsideContent(true);
    m_times.Show(m_values);
    // The timer has the dialog as its context, so the automatic preview is dropped if the dialog
    // is destroyed within the second.
    if (!item.strWebSite.empty())
        QTimer::singleShot(kFirstPreview_ms, this, [this] { OnPreview(); });
}

void CDlgSchedRssFeeder::done(int result)
{
    // Runs before the base done, while the dialog's reader and view still exist.
    EndFeedPreview(m_reader, m_view, m_strPagePath);
    CDlgContentBase::done(result);
}

void CDlgSchedRssFeeder::ReadControls()
{
    ScheduleEntry& item = m_values.item;
    m_values.duration = m_spinDuration->value();
    item.iImageEffect = m_spinItems->value();
    item.iScrollType = CheckedIndex(m_radio, item.iScrollType);
    RssFeederContent feed;
    // ReadFeedPage fills a fresh RssFeederContent. Only the fields below are copied back; the item
    // count and scroll type come from the spin and radios above.
    ReadFeedPage(m_feed, feed);
    item.strWebSite = feed.address;
    item.strVideoFile = feed.channelHeader;
    item.strFontName = feed.fontName;
    item.strFontSize = feed.fontSize;
    item.strFgColor = feed.textColor;
    item.strBgColor = feed.headerColor;
}

void CDlgSchedRssFeeder::OnPreview()
{
    ReadControls();
    // The path is rebuilt on each preview from the current base folder.
    m_strPagePath = mediapath::Join(DataContext::Current().baseFolder, "tempr.htm");
    // The reader may report after the dialog is gone. The QPointer then reads null, and the
    // callback returns without touching counters or emitting.
    QPointer<CDlgSchedRssFeeder> self(this);
    PreviewFeedPage(m_reader, m_view, m_strPagePath, FeedPageOf(m_values.item), m_values.item.iScrollType,
                    [self](bool shown) {
                        if (!self)
                            return;
                        // The counter matching the result is increased before the signal, so
                        // receivers of PreviewDone see the updated counts.
                        ++(shown ? self->m_pagesShown : self->m_previewsFailed);
                        emit self->PreviewDone(shown);
                    });
}

void CDlgSchedRssFeeder::OnOkButton()
{
    ReadControls();
    // The start is read only on OK; Preview uses the other settings alone.
    m_times.ReadStart(m_values);
    accept();
}
