/*
 * Runs the three-page Ad Hoc Message wizard. The first page collects the text, background colour
 * or picture, font, scrolling and duration, and can preview them. The second chooses units and a
 * zone, and the third summarises the chosen units. OnNext checks the first two pages before moving
 * on, and OnSetActive retitles the sheet and rebuilds the summary. OnFinish builds one command
 * record from the page fields and the zone. On the worker, UnitSendLoop sends the record to each
 * chosen address and calls back for a file transfer, which RunTransfer performs on the GUI thread.
 * Failures are collected and reported before the sheet closes.
 */
#include "CWizardAdHoc.h"

#include "CDialogHelper.h"
#include "CFTPTransferDlg.h"
#include "TransferRunner.h"
#include "CHarbeckApp.h"
#include "UnitPrompt.h"
#include "CInternetView.h"
#include "CWizardStopAdHoc.h"
#include "ColorPickerButton.h"
#include "EditorFiles.h"
#include "MediaPath.h"
#include "ScheduleHandover.h"
#include "StringTable.h"
#include "UnitSelectionPage.h"
#include "UnitSendLoop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

namespace {

constexpr unsigned kIdsInputMessage = 61592;
constexpr unsigned kIdsInputPicture = 61637;
constexpr unsigned kIdsSelectUnit = 61557;
constexpr unsigned kIdsAdHocFinished = 61594;
// The filter text for the picture chooser in OnBrowse.
constexpr unsigned kIdsPictureFilter = 61452;

// Makes a spin box named by id; for example, the top-position box (low 1, high 99, value 0) gets
// the range 0 to 99 and starts at 0.
QSpinBox* Spin(const char* id, int low, int high, int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(id));
    // The initial value may lie below the spin range (a top position of 0): the box keeps it.
    s->setRange(std::min(low, value), high);
    s->setValue(value);
    return s;
}

// A checkable style button that is not an auto-default, so it does not take the default role when
// it has focus.
QPushButton* Toggle(const char* text, const char* id, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(id));
    b->setCheckable(true);
    b->setAutoDefault(false);
    return b;
}

// Keeps only red, green and blue; alpha is dropped.
Rgb ToRgb(const QColor& c) { return Rgb{c.red(), c.green(), c.blue()}; }

} // namespace

// 8 to 12 in steps of one, 14 to 98 in steps of two, then 99: 5 + 43 + 1 = 49 entries.
std::vector<std::string> CDlgWizAdHoc1::FontSizes()
{
    std::vector<std::string> sizes = {"8", "9", "10", "11", "12"};
    for (int s = 14; s <= 98; s += 2)
        sizes.push_back(std::to_string(s));
    sizes.push_back("99");
    return sizes;
}

// The preview page is written to temp.htm in the base folder, and each preview overwrites it.
CDlgWizAdHoc1::CDlgWizAdHoc1(const std::string& baseFolder, QWidget* parent)
    : QWidget(parent), m_previewFile(mediapath::Join(baseFolder, "temp.htm"))
{
    setObjectName(QStringLiteral("CDlgWizAdHoc1"));
    auto* grid = new QGridLayout(this);
    m_editText = new QLineEdit(this);
    m_editText->setObjectName(QStringLiteral("1060"));
    grid->addWidget(new QLabel(QStringLiteral("Text"), this), 0, 0);
    grid->addWidget(m_editText, 0, 1, 1, 5);

    auto* background = new QGroupBox(QStringLiteral("Background"), this);
    auto* bl = new QGridLayout(background);
    m_radioColor = new QRadioButton(QStringLiteral("Color"), background);
    m_radioColor->setObjectName(QStringLiteral("1015"));
    m_radioPicture = new QRadioButton(QStringLiteral("Picture"), background);
    m_radioPicture->setObjectName(QStringLiteral("1014"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_radioColor);
    group->addButton(m_radioPicture);
    m_radioColor->setChecked(true);
    m_bgPicker = new ColorPickerButton(background);
    m_bgPicker->setObjectName(QStringLiteral("1019"));
    m_picturePath = new QLabel(background);
    m_picturePath->setObjectName(QStringLiteral("1016"));
    m_btnBrowse = new QPushButton(background);
    m_btnBrowse->setObjectName(QStringLiteral("1017"));
    // Disabled to match the default Color choice; the toggled handler below keeps the picker and
    // Browse in step after that.
    m_btnBrowse->setEnabled(false);
    bl->addWidget(m_radioColor, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("Background Color"), background), 0, 1);
    bl->addWidget(m_bgPicker, 0, 2);
    bl->addWidget(m_radioPicture, 1, 0);
    bl->addWidget(new QLabel(QStringLiteral("Background Picture"), background), 1, 1);
    bl->addWidget(m_picturePath, 1, 2);
    bl->addWidget(m_btnBrowse, 1, 3);
    grid->addWidget(background, 1, 0, 1, 6);

    m_fgPicker = new ColorPickerButton(this);
    m_fgPicker->setObjectName(QStringLiteral("1053"));
    grid->addWidget(new QLabel(QStringLiteral("Foreground Color"), this), 2, 0);
    grid->addWidget(m_fgPicker, 2, 1);
    m_cboFont = new QComboBox(this);
    m_cboFont->setObjectName(QStringLiteral("1054"));
    m_cboSize = new QComboBox(this);
    m_cboSize->setObjectName(QStringLiteral("1055"));
    grid->addWidget(new QLabel(QStringLiteral("Font"), this), 3, 0);
    grid->addWidget(m_cboFont, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size"), this), 3, 2);
    grid->addWidget(m_cboSize, 3, 3);
    m_btnBold = Toggle("B", "1062", this);
    m_btnItalic = Toggle("I", "1063", this);
    m_btnUnderline = Toggle("U", "1064", this);
    auto* styles = new QHBoxLayout;
    styles->addWidget(m_btnBold);
    styles->addWidget(m_btnItalic);
    styles->addWidget(m_btnUnderline);
    grid->addLayout(styles, 3, 4, 1, 2);

    m_cboBehavior = new QComboBox(this);
    m_cboBehavior->setObjectName(QStringLiteral("1032"));
    m_cboDirection = new QComboBox(this);
    m_cboDirection->setObjectName(QStringLiteral("1031"));
    m_spinTop = Spin("1067", 1, 99, 0, this);
    m_spinSpeed = Spin("1068", 1, 100, 10, this);
    m_spinDuration = Spin("1024", 0, 9999, 60, this);
    m_spinDelay = Spin("1059", 1, 999, 100, this);
    // Hidden, yet its value of 100 still goes into Fields and the preview.
    m_spinDelay->setVisible(false);
    grid->addWidget(new QLabel(QStringLiteral("Behavior"), this), 4, 0);
    grid->addWidget(m_cboBehavior, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Direction"), this), 4, 2);
    grid->addWidget(m_cboDirection, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Top Position (%)"), this), 5, 0);
    grid->addWidget(m_spinTop, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Scrolls Speed"), this), 5, 2);
    grid->addWidget(m_spinSpeed, 5, 3);
    grid->addWidget(new QLabel(QStringLiteral("Duration"), this), 6, 0);
    grid->addWidget(m_spinDuration, 6, 1);
    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    preview->setObjectName(QStringLiteral("1051"));
    preview->setAutoDefault(false);
    grid->addWidget(preview, 6, 3);

    CDialogHelper helper;
    // Hands both pickers, Browse and Preview to the helper, with black paired with the background
    // picker and white with the foreground picker.
    helper.SetTextEditorButtons(m_bgPicker, QColor(0, 0, 0), m_fgPicker, QColor(255, 255, 255), m_btnBrowse, preview,
                                nullptr, nullptr, nullptr);
    QStringList faces = QFontDatabase::families();
    // The page's font name stays choosable where fontconfig only substitutes it (Arial).
    faces << QStringLiteral("Arial");
    faces.removeDuplicates();
    faces.sort(Qt::CaseInsensitive);
    // Family names starting with '@' are left out of the list.
    for (const QString& face : faces)
        if (!face.startsWith('@'))
            m_cboFont->addItem(face);
    helper.FillScrollDirectionCombo(m_cboDirection);
    helper.FillTextStyleCombo(m_cboBehavior);
    m_cboDirection->setCurrentIndex(0);
    m_cboBehavior->setCurrentIndex(0);
    const int arial = m_cboFont->findText(QStringLiteral("Arial"));
    // Arial is preselected when present, otherwise the first face.
    m_cboFont->setCurrentIndex(arial >= 0 ? arial : 0);
    for (const std::string& s : FontSizes())
        m_cboSize->addItem(QString::fromStdString(s));
    // Size 26 by default; if it were missing, findText's -1 is clamped to the first entry.
    m_cboSize->setCurrentIndex(std::max(0, m_cboSize->findText(QStringLiteral("26"))));

    // The preview takes no input.
    m_view = new CInternetView(this);
    m_view->setObjectName(QStringLiteral("9999"));
    m_view->setMinimumSize(400, 120);
    m_view->setEnabled(false);
    grid->addWidget(m_view, 7, 0, 1, 6);

    connect(m_radioColor, &QRadioButton::toggled, this, [this](bool colour) {
        m_bgPicker->setEnabled(colour);
        m_btnBrowse->setEnabled(!colour);
    });
    connect(m_btnBrowse, &QPushButton::clicked, this, &CDlgWizAdHoc1::OnBrowse);
    connect(preview, &QPushButton::clicked, this, &CDlgWizAdHoc1::OnPreview);
}

bool CDlgWizAdHoc1::ColorMode() const { return m_radioColor->isChecked(); }

std::string CDlgWizAdHoc1::PicturePath() const { return m_picturePath->text().toStdString(); }

void CDlgWizAdHoc1::OnBrowse()
{
    const std::string path = editorfiles::ChooseOpenFile(this, LoadResString(kIdsPictureFilter));
    // An empty path, as from a cancelled chooser, keeps the previous picture.
    if (!path.empty())
        m_picturePath->setText(QString::fromStdString(path));
}

void CDlgWizAdHoc1::OnPreview()
{
    // Writes the page from the current controls; in colour mode the picture argument is empty.
    CDialogHelper().WriteTextPreviewPage(m_previewFile, m_btnBold, m_btnItalic, m_btnUnderline, m_cboDirection,
                                         m_cboBehavior, m_spinTop->value(), m_spinSpeed->value(), m_spinDelay,
                                         m_editText, m_cboFont, m_cboSize, m_bgPicker, m_fgPicker, m_radioColor,
                                         ColorMode() ? std::string() : PicturePath(), m_view, 0);
    // The page is then loaded into the disabled view.
    m_view->SetUrl(m_previewFile);
    m_view->SetScrollMode(0);
    m_view->OnInitialUpdate();
}

AdHocTextFields CDlgWizAdHoc1::Fields() const
{
    AdHocTextFields f;
    f.text = m_editText->text().toStdString();
    // The picture is set only in picture mode; both colours are taken in either mode.
    if (!ColorMode())
        f.backgroundPicture = PicturePath();
    f.backgroundColour = ToRgb(m_bgPicker->Color());
    f.textColour = ToRgb(m_fgPicker->Color());
    f.duration_s = m_spinDuration->value();
    f.delay = m_spinDelay->value();
    f.fontName = m_cboFont->currentText().toStdString();
    f.bold = m_btnBold->isChecked() ? 1 : 0;
    f.italic = m_btnItalic->isChecked() ? 1 : 0;
    f.underline = m_btnUnderline->isChecked() ? 1 : 0;
    f.fontSize = m_cboSize->currentText().toStdString();
    f.topPosition = m_spinTop->value();
    // No selection (-1) is clamped to the first entry; the same holds for behaviour below.
    f.direction = std::max(0, m_cboDirection->currentIndex());
    f.behavior = std::max(0, m_cboBehavior->currentIndex());
    f.scrollSpeed = m_spinSpeed->value();
    return f;
}

// The log-on is read once, when the wizard is built, and used for every transfer.
CWizardAdHoc::CWizardAdHoc(const std::string& baseFolder, const std::vector<UnitListItem>& units, UnitNetWorker& worker,
                           UnitRoad road, QWidget* parent)
    : UnitWizardSheet(parent), m_logOn(CurrentTransferSettings()), m_worker(worker), m_road(std::move(road))
{
    setObjectName(QStringLiteral("CWizardAdHoc"));
    setWindowTitle(QStringLiteral("Ad Hoc Message"));
    m_page1 = new CDlgWizAdHoc1(baseFolder, this);
    m_page2 = new UnitSelectionPage(QStringLiteral("Ad-Hoc Message display in which zone"),
                                    UnitSelectionPage::Zone::Choice, this);
    m_page3 =
        new UnitSummaryPage(QStringLiteral("The Ad-Hoc message will be send to the following display unit(s)"), this);
    m_page2->FillUnits(units);
    AddPage(m_page1);
    AddPage(m_page2);
    AddPage(m_page3);
}

void CWizardAdHoc::OnSetActive(int index)
{
    // The pages' captions.
    static const char* kCaptions[] = {"Ad Hoc Message", "Ah Hoc Message", "Ad-Hoc Message"};
    if (index >= 0 && index < 3)
        setWindowTitle(QString::fromLatin1(kCaptions[index]));
    // The summary is rebuilt each time it is shown, so it follows the latest unit choice.
    if (index == 2)
        m_page3->Rebuild(m_page2->ChosenUnits());
}

bool CWizardAdHoc::OnNext(int index)
{
    if (index == 0) {
        // An empty message keeps the first page and returns focus to the text.
        if (m_page1->m_editText->text().isEmpty()) {
            UnitPrompt().Show(LoadResString(kIdsInputMessage), PromptButtons::Ok);
            m_page1->m_editText->setFocus();
            return false;
        }
        if (!m_page1->ColorMode()) {
            // The path is kept only in picture mode; an empty one blocks the page.
            m_strPicturePath = m_page1->PicturePath();
            if (m_strPicturePath.empty()) {
                UnitPrompt().Show(LoadResString(kIdsInputPicture), PromptButtons::Ok);
                return false;
            }
        }
        return true;
    }
    if (index == 1) {
        // The zone is stored even when the page is refused for having no units.
        m_nZone = m_page2->ZoneIndex();
        if (m_page2->ChosenUnits().empty()) {
            UnitPrompt().Show(LoadResString(kIdsSelectUnit), PromptButtons::Ok);
            return false;
        }
    }
    return true;
}

CommandRecord CWizardAdHoc::BuildRecord() const
{
    AdHocTextFields fields = m_page1->Fields();
    // The zone is not part of the first page's fields, so it is added here from the second page.
    fields.zone = m_page2->ZoneIndex();
    return BuildAdHocShowText(fields);
}

void CWizardAdHoc::RunTransfer(const std::string& address, bool lastUnit)
{
    const std::string picture = m_page1->ColorMode() ? std::string() : m_page1->PicturePath();
    // The dialog is told whether this is the last unit, as 1 or 0.
    CFTPTransferDlg transfer(this, lastUnit ? 1 : 0);
    transfer.m_nDirection = 0;
    transfer.m_strServer = address;
    transfer.m_nPort = m_road.ftpPort;
    transfer.SetLogOn(m_logOn);
    transfer.m_strScheduleName = "AdHoc";
    transfer.m_nOption1 = 1;
    transfer.m_nOption2 = 1;
    // One file: the picture (empty in colour mode), sent under data// with the name DataFileName
    // gives.
    transfer.AddFile("data//" + ScheduleHandover::DataFileName(picture), picture);
    transfer.exec();
    // Its failure rows stay in the transfer dialog.
}

void CWizardAdHoc::OnFinish()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<UnitListItem> units = m_page2->ChosenUnits();
    std::vector<std::string> addresses;
    for (const UnitListItem& u : units)
        addresses.push_back(u.Address());
    const CommandRecord record = BuildRecord();
    std::vector<ConnectFailure> failures;
    // UnitSendLoop runs on the worker while this call waits for it to finish.
    m_worker.RunAndWait([&] {
        failures = UnitSendLoop::Run(addresses, record, m_road, [this](const std::string& address, bool last) {
            // The transfer dialog is a widget, so each callback hands RunTransfer to the GUI
            // thread.
            UnitNetWorker::CallOnGuiThread(this, [&] { RunTransfer(address, last); });
        });
    });
    // Appended, so failures already held in m_failures are kept.
    m_failures.insert(m_failures.end(), failures.begin(), failures.end());
    QApplication::restoreOverrideCursor();
    // The finish message is shown, flagged when any unit failed, before the sheet closes.
    ShowSendOutcome(this, *this, kIdsAdHocFinished, !m_failures.empty());
    accept();
}
