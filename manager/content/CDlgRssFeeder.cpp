#include "CDlgRssFeeder.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "HistoryComboBox.h"
#include "MediaPath.h"
#include "Prompt.h"
#include "RssFeedLoader.h"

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
    m_loader = new RssFeedLoader(this);

    SetupEditor(this, "RSS Feeder", "CDlgRssFeeder");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1034", r, 3);
    m_address = new HistoryComboBox(this);
    m_address->setObjectName(QStringLiteral("1116"));
    m_address->setMinimumWidth(360);
    m_editHeader = new QPlainTextEdit(this);
    m_editHeader->setObjectName(QStringLiteral("1028"));
    m_editHeader->setFixedHeight(60);
    m_cboFont = Combo(this, "1054");
    m_cboFont->setMinimumWidth(150);
    m_cboSize = Combo(this, "1055");
    m_textPicker = new ColorPickerButton(this);
    m_textPicker->setObjectName(QStringLiteral("1007"));
    m_headerPicker = new ColorPickerButton(this);
    m_headerPicker->setObjectName(QStringLiteral("1035"));
    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("1083"));
    m_previewArea->setFrameShape(QFrame::StyledPanel);
    m_previewArea->setMinimumSize(420, 320);
    QGroupBox* scroll = MakeScrollTypeGroup(this, m_radio);
    m_radio[2]->hide();
    m_spinDuration = Spin(this, "1033", 0, 9999);
    m_spinItems = Spin(this, "1046", 0, 9999);
    m_spinRefresh = Spin(this, "1044", 0, 9999);
    m_spinRefresh->hide();

    auto* preview = Button(this, "1005", "Preview");
    const DialogButtons buttons = MakeDialogButtons(this, "1", "2", "1068", preview);

    top->addWidget(new QLabel(QStringLiteral("Address"), this), r, 0);
    top->addWidget(m_address, r++, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Channel Header"), this), r, 0);
    top->addWidget(m_editHeader, r++, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Font"), this), r, 0);
    top->addWidget(m_cboFont, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Size"), this), r, 2);
    top->addWidget(m_cboSize, r++, 3);
    top->addWidget(new QLabel(QStringLiteral("Text Color"), this), r, 0);
    top->addWidget(m_textPicker, r, 1, Qt::AlignLeft);
    top->addWidget(new QLabel(QStringLiteral("Header Color"), this), r, 2);
    top->addWidget(m_headerPicker, r++, 3, Qt::AlignLeft);
    top->addWidget(scroll, r++, 0, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Duration (sec)"), this), r, 0);
    top->addWidget(m_spinDuration, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Feed Items"), this), r, 2);
    top->addWidget(m_spinItems, r++, 3);
    top->addWidget(m_previewArea, 0, 4, r, 1);
    top->addLayout(buttons.row, r, 0, 1, 5);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
    connect(m_cboFont, &QComboBox::activated, this, [this](int) {
        editorcontrols::FillFontSizes(m_cboSize, FontSizes(false), m_cboSize->currentText().toStdString());
    });
}

CDlgRssFeeder::~CDlgRssFeeder()
{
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
    item.address = m_address->currentText().toStdString(); // stored as typed
    item.scrollType = m_nScrollType;
    item.duration_s = m_iDuration;
    item.channelHeader = m_strChannelHeader;
    item.textColor = ToRgb(m_textPicker->Color());
    item.headerColor = ToRgb(m_headerPicker->Color());
    item.itemCount = m_nFeedItems;
    item.refresh_s = m_nRefresh_s;
    item.fontName = m_cboFont->currentText().toStdString();
    item.fontSize = m_cboSize->currentText().toStdString();
    return item;
}

void CDlgRssFeeder::UpdateData(bool save)
{
    if (save) {
        m_nScrollType = CheckedIndex(m_radio, m_nScrollType);
        m_nFeedItems = m_spinItems->value();
        m_nRefresh_s = m_spinRefresh->value();
        m_strChannelHeader = m_editHeader->toPlainText().toStdString();
        ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
        return;
    }
    if (m_nScrollType >= 0 && m_nScrollType < 3)
        m_radio[m_nScrollType]->setChecked(true);
    m_spinItems->setValue(m_nFeedItems);
    m_spinRefresh->setValue(m_nRefresh_s);
    m_editHeader->setPlainText(QString::fromStdString(m_strChannelHeader));
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
}

void CDlgRssFeeder::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateData(false);
    CDialogHelper().SetupColorPicker(m_headerPicker, ToQColor(m_crHeader));
    CDialogHelper().SetupColorPicker(m_textPicker, ToQColor(m_crText));
    // The RSS addresses are read from their own history list, which no editor writes.
    m_address->LoadEntries(QStringLiteral("Addresses2"), QStringLiteral("HistoryComboEx"), true);
    m_view = FillWithView<CInternetView>(m_previewArea, "9978");
    // The preview is a page built from a feed: outside content, shown without a script of its own.
    m_view->SetOutsideContent(true);
    editorcontrols::FillFontList(m_cboFont, m_strFontName);
    editorcontrols::SelectPrefix(m_cboFont, m_strFontName);
    editorcontrols::FillFontSizes(m_cboSize, FontSizes(false), m_strFontSize);
    if (!m_strAddress.empty()) {
        m_address->setEditText(QString::fromStdString(m_strAddress));
        QTimer::singleShot(1000, this, [this] { OnPreview(); });
    }
}

int CDlgRssFeeder::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

void CDlgRssFeeder::done(int result)
{
    if (m_view) {
        m_view->SetUrl("about:blank");
        m_view->OnInitialUpdate();
    }
    if (!m_strPagePath.empty())
        QFile::remove(QString::fromStdString(m_strPagePath));
    CDlgContentBase::done(result);
}

void CDlgRssFeeder::OnPreview()
{
    UpdateData(true);
    m_strPagePath = mediapath::Join(DataContext::Current().baseFolder, "tempr.htm");
    m_strAddress = m_address->currentText().toStdString();
    if (m_strAddress.empty()) {
        Ask().Notice(kNoAddress);
        return;
    }
    const RssFeederContent item = Item();
    const std::string page = m_strPagePath;
    const int scroll = m_nScrollType;
    QPointer<CDlgRssFeeder> self(this);
    m_loader->Load(item.address, [self, item, page, scroll](const RssFeedLoader::Result& loaded) {
        if (!self)
            return;
        // A feed that cannot be read or written leaves the preview as it was, without a message.
        if (!loaded.ok || !WriteRssFeederPage(page, loaded.document, item)) {
            ++self->m_previewsFailed;
            emit self->PreviewDone(false);
            return;
        }
        if (self->m_view) {
            self->m_view->SetUrl(page);
            self->m_view->SetScrollMode(scroll);
            self->m_view->OnInitialUpdate();
        }
        ++self->m_pagesShown;
        emit self->PreviewDone(true);
    });
}

bool CDlgRssFeeder::SaveContent(bool writeDatabase)
{
    UpdateData(true);
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return false;
    }
    m_strFontName = m_cboFont->currentText().toStdString();
    m_strFontSize = m_cboSize->currentText().toStdString();
    // The save asks before overwriting an existing name.
    return !writeDatabase || Guarded([this] { CDatabaseHelper().SaveRssFeederContent(Item()); });
}

void CDlgRssFeeder::OnOkButton()
{
    if (SaveContent(true))
        accept();
}

void CDlgRssFeeder::OnApply() { SaveContent(true); }
