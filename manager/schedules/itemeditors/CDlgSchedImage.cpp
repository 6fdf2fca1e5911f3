/*
 * Edits a picture schedule item and previews it as a transition page written to temp.htm in the
 * base folder. Initialise fills the controls once from m_values, deletes any old page, creates the
 * web view and writes a first page. After that, browsing a picture or changing the background
 * colour rewrites the page, and Preview rewrites and shows it. UpdateData moves the duration,
 * effect, background choice and effect parameters between m_values and the controls in either
 * direction; OK also reads the colour, delay, picture paths and start. The page file is removed in
 * done and again on destruction.
 */
#include "CDlgSchedImage.h"

#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
#include "EditorControls.h"
#include "EditorFiles.h"
#include "MediaPath.h"
#include "Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

using namespace editorcontrols;

CDlgSchedImage::CDlgSchedImage(QWidget* parent) : ItemEditorDialog(parent)
{
    SetupEditor(this, "Image", "CDlgSchedImage");

    auto* top = new QGridLayout(this);
    m_spinDuration = editorcontrols::Spin(this, "1024", 1, 9999);
    m_chkRepeat = new QCheckBox(QStringLiteral("Repeat"), this);
    m_chkRepeat->setObjectName(QStringLiteral("1025"));
    m_chkRepeat->hide();
    auto* time = ItemTimeGroup(this, m_times, m_spinDuration);

    m_fg = MakeForegroundGroup(this);

    m_bg = MakePictureBackgroundGroup(this);

    m_effect = MakeEffectGroup(this);

    m_previewArea = MakePicturePreviewArea(this);

    QPushButton* preview = nullptr;
    // The Preview button comes back through the out parameter; it is connected below.
    const DialogButtons buttons = MakePictureEditorButtons(this, m_fg, m_bg, &preview);
    buttons.apply->hide();

    top->addWidget(time, 0, 0);
    top->addWidget(m_fg.box, 1, 0);
    top->addWidget(m_bg.box, 2, 0);
    top->addWidget(m_effect.box, 3, 0);
    top->addWidget(m_previewArea, 0, 1, 4, 1);
    top->addLayout(buttons.row, 4, 0, 1, 2);

    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_fg.browse, &QPushButton::clicked, this, [this] { OnBrowseFgPicture(); });
    connect(m_bg.browse, &QPushButton::clicked, this, [this] { OnBrowseBgPicture(); });
    connect(m_bg.picture, &QRadioButton::clicked, this, [this] { OnPictureChoice(); });
    connect(m_bg.color, &QRadioButton::clicked, this, [this] { OnColorChoice(); });
    connect(m_effect.effect, &QComboBox::activated, this, [this](int) { OnEffectChange(); });
    // m_ready stays false until Initialise has finished. The SetColor in Initialise therefore
    // writes no page before the paths and lists are filled.
    connect(m_bg.picker, &ColorPickerButton::ColorChanged, this, [this](const QColor&) {
        if (m_ready)
            WritePreviewPage();
    });
}

CDlgSchedImage::~CDlgSchedImage()
{
    // This also covers a dialog destroyed without done. The path is empty if Initialise never ran,
    // so nothing is removed then.
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
}

void CDlgSchedImage::SetValues(const ZoneItemEditorValues& values)
{
    m_values = values;
    m_crBgColor = values.item.strBgColor;
}

void CDlgSchedImage::UpdateData(bool save)
{
    // The members follow the lists 1030, 1031 and 1032 (first, second, direction).
    ScheduleEntry& item = m_values.item;
    // params[i] pairs with lists[i]. Saving reads each list through KeptListIndex; loading selects
    // the stored index, or -1 when it is not below the list's count.
    int* params[3] = {&item.iImageEffect1, &item.iImageEffect2, &item.iImageEffect3};
    QComboBox* lists[3] = {m_effect.param[0], m_effect.param[1], m_effect.param[3]};
    if (save) {
        m_values.duration = m_spinDuration->value();
        // A stored index that a list does not offer shows no selection and is kept.
        item.iImageEffect = editorrules::KeptListIndex(m_effect.effect->currentIndex(), item.iImageEffect);
        // 0 means picture, 1 means colour, and -1 means neither radio is checked; loading below
        // checks a radio only for 0 or 1.
        m_values.bgChoice = m_bg.picture->isChecked() ? 0 : (m_bg.color->isChecked() ? 1 : -1);
        for (int i = 0; i < 3; ++i)
            *params[i] = editorrules::KeptListIndex(lists[i]->currentIndex(), *params[i]);
        return;
    }
    m_spinDuration->setValue(m_values.duration);
    // For example, with 5 effects listed and a stored 7, 7 < 5 fails and the list shows index -1.
    m_effect.effect->setCurrentIndex(item.iImageEffect < m_effect.effect->count() ? item.iImageEffect : -1);
    if (m_values.bgChoice == 0)
        m_bg.picture->setChecked(true);
    else if (m_values.bgChoice == 1)
        m_bg.color->setChecked(true);
    for (int i = 0; i < 3; ++i)
        lists[i]->setCurrentIndex(*params[i] < lists[i]->count() ? *params[i] : -1);
}

void CDlgSchedImage::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    const ScheduleEntry& item = m_values.item;
    m_bg.picker->SetColor(QColor(item.strBgColor.red, item.strBgColor.green, item.strBgColor.blue));
    m_strPreviewPage = mediapath::Join(DataContext::Current().baseFolder, "temp.htm");
    // A page left from an earlier editor is deleted before the first write.
    QFile::remove(QString::fromStdString(m_strPreviewPage));
    // The view fills the preview area, takes no input and starts empty; the picture shows on Preview.
    m_pPreview = editorcontrols::FillWithView<CInternetView>(m_previewArea, "9999");
    // The effect list is filled before UpdateData(false), so the stored effect index can be
    // selected.
    CDialogHelper().FillEffectCombo(m_effect.effect);
    CDialogHelper().EnablePair(m_bg.browse, m_bg.picker, m_values.bgChoice == 0);
    m_times.Show(m_values);
    m_fg.path->setText(QString::fromStdString(item.strFgPic));
    m_bg.path->setText(QString::fromStdString(item.strBgPic));
    UpdateData(false);
    // The item is copied before OnEffectChange and restored after it. Anything showing the
    // effect's parameters does to m_values.item is undone before the second UpdateData(false)
    // selects the stored parameters.
    const ScheduleEntry stored = m_values.item;
    OnEffectChange();
    m_values.item = stored;
    UpdateData(false); // the stored parameters in the refilled lists
    // The CheckerBoard's delay list shows the stored delay; one the list lacks shows as it is, with no
    // entry chosen, and is kept unless an entry is chosen.
    QComboBox* delays = m_effect.param[2];
    // item refers to m_values.item, so this reads the restored delay.
    const QString storedDelay = QString::number(item.iDelay);
    const int delay = delays->findText(storedDelay);
    delays->setPlaceholderText(delay >= 0 ? QString() : storedDelay);
    // For a stored 250 that the list lacks, findText gives -1, the placeholder shows "250" and the
    // index is set to -1. An empty list is left untouched.
    if (delays->count() > 0)
        delays->setCurrentIndex(delay);
    // The first page is written before m_ready is set, so colour changes from here on rewrite it.
    WritePreviewPage();
    m_ready = true;
}

void CDlgSchedImage::done(int result)
{
    // The page goes when the dialog closes either way. The destructor tries again, and
    // QFile::remove on a missing file only returns false.
    if (!m_strPreviewPage.empty())
        QFile::remove(QString::fromStdString(m_strPreviewPage));
    CDlgContentBase::done(result);
}

void CDlgSchedImage::OnEffectChange() { ShowEffectParameters(m_effect); }

void CDlgSchedImage::OnColorChoice() { ShowColorChoice(m_bg, PickerFollows::Yes); }

void CDlgSchedImage::OnPictureChoice() { ShowPictureChoice(m_bg, PickerFollows::Yes); }

void CDlgSchedImage::OnBrowseBgPicture()
{
    if (BrowsePicture(this, m_bg.path))
        WritePreviewPage();
}

void CDlgSchedImage::OnBrowseFgPicture()
{
    if (BrowsePicture(this, m_fg.path))
        WritePreviewPage();
}

void CDlgSchedImage::WritePreviewPage()
{
    // Every page write first saves the controls into m_values, even if the dialog is later
    // cancelled.
    UpdateData(true);
    WritePicturePreviewPage(m_strPreviewPage, m_fg, m_bg, m_effect);
    // Counted for PageWrites.
    ++m_pageWrites;
}

void CDlgSchedImage::OnPreview()
{
    WritePreviewPage();
    ShowPreviewPage(m_pPreview, m_strPreviewPage);
}

void CDlgSchedImage::OnOkButton()
{
    UpdateData(true);
    // A picture background with no picture path is refused with a notice, and the dialog stays
    // open. UpdateData(true) has already stored the other controls.
    if (m_values.bgChoice == 0 && m_bg.path->text().isEmpty()) {
        Ask().Notice(Res(editorrules::kIdsNoBgPicture));
        return;
    }
    ScheduleEntry& item = m_values.item;
    const QColor c = m_bg.picker->Color();
    // The picker's colour is stored whichever background is chosen.
    item.strBgColor = Rgb{c.red(), c.green(), c.blue()};
    // The delay list shows only with the CheckerBoard; any other effect keeps the stored delay.
    if (m_effect.param[2]->isVisibleTo(this) && m_effect.param[2]->currentIndex() >= 0)
        item.iDelay = std::atoi(m_effect.param[2]->currentText().toStdString().c_str());
    item.strBgPic = m_bg.path->text().toStdString();
    item.strFgPic = m_fg.path->text().toStdString();
    m_times.ReadStart(m_values);
    accept();
}
