/*
 * Builds the wizard's pages, each reading and writing the shared page state through the context;
 * adding and deleting pictures, text pages and text files goes through the pptxpages helpers. The
 * delay, background and text property pages rebuild their lists from the state in OnSetActive on
 * every visit, and a loading or filling flag makes them ignore the signals their own refills and
 * field updates raise. Per-page values live in parallel vectors indexed by page, read through At
 * so a short vector shows defaults.
 */
#include "PptxWizardPages.h"

#include "CDialogHelper.h"
#include "ColorPickerButton.h"
#include "EditorFiles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIconAdd = 156;
constexpr int kIconDelete = 154;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
// Pages are numbered from 1 in the lists: row 0 shows "1".
QString Label(int row) { return QString::number(row + 1); }

QColor ToQColor(ColourRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
ColourRef FromQColor(const QColor& c) { return MakeColourRef(c.red(), c.green(), c.blue()); }

// The text as the list shows it on one line.
QString OneLine(const std::string& text)
{
    // CR LF pairs are replaced first, so "a\r\nb" gives "a b"; a lone LF is replaced after.
    QString t = Q(text);
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

template <typename W>
W* Named(W* w, const char* id)
{
    w->setObjectName(QString::fromLatin1(id));
    return w;
}

template <typename T>
T At(const std::vector<T>& v, int i, T fallback = T())
{
    // A negative index or one past the end gives the fallback, so a vector shorter than the page
    // count shows defaults instead of reading past its end.
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : fallback;
}

} // namespace

// ---- the page base ----

PptxWizardPage::PptxWizardPage(PptxWizardContext& context, QString caption, QWidget* parent)
    : QWidget(parent), m_context(context), m_caption(std::move(caption))
{}

QTreeWidget* PptxWizardPage::MakeList(QWidget* parent)
{
    auto* list = Named(new QTreeWidget(parent), "1069");
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(false);
    return list;
}

void PptxWizardPage::SetColumns(QTreeWidget* list, const QStringList& names, const QList<int>& widths)
{
    list->setColumnCount(int(names.size()));
    list->setHeaderLabels(names);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
}

void PptxWizardPage::SelectRow(QTreeWidget* list, int row)
{
    // An index outside the list, such as -1, leaves the current selection as it is.
    if (row >= 0 && row < list->topLevelItemCount())
        list->setCurrentItem(list->topLevelItem(row));
}

int PptxWizardPage::SelectedRow(const QTreeWidget* list)
{
    // -1 when no row is current.
    return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
}

// ---- "Type of Power Point" ----

CDlgSelectPPTXType::CDlgSelectPPTXType(PptxWizardContext& context, QWidget* parent)
    : PptxWizardPage(context, QStringLiteral("Type of Power Point"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select type of Power Point"), this));
    auto* group = new QGroupBox(this);
    auto* boxes = new QVBoxLayout(group);
    // The boxes follow the order of PptxWizardMode, since OnBoxClicked turns a box's index into
    // the mode.
    const char* ids[4] = {"1047", "1170", "1172", "1171"};
    const char* texts[4] = {"Image Only", "Text Only", "Text From Text File", "Image + Text "};
    for (int i = 0; i < 4; ++i) {
        m_box[i] = Named(new QCheckBox(QString::fromLatin1(texts[i]), group), ids[i]);
        boxes->addWidget(m_box[i]);
        connect(m_box[i], &QCheckBox::clicked, this, [this, i] { OnBoxClicked(i); });
    }
    layout->addWidget(group);
    layout->addStretch();
    // Image Only is checked at start.
    m_box[0]->setChecked(true);
}

void CDlgSelectPPTXType::OnBoxClicked(int index)
{
    // The clicked box toggles as a check box does; the mode is the box clicked last.
    m_mode = PptxWizardMode(index);
    // Unchecking the others makes the boxes act as one choice; the clicked box keeps the state its
    // click gave it.
    for (int i = 0; i < 4; ++i)
        if (i != index)
            m_box[i]->setChecked(false);
}

// ---- "Select an Image" ----

CDlgNewImageOnly::CDlgNewImageOnly(PptxWizardContext& context, QWidget* parent)
    : PptxWizardPage(context, QStringLiteral("Select an Image"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_list = MakeList(this);
    SetColumns(m_list, {QStringLiteral("Page"), QStringLiteral("Path of Image")}, {50, 500});
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* add = CDialogHelper::IconButton(QStringLiteral("Add Image"), kIconAdd, "1005", this);
    auto* del = CDialogHelper::IconButton(QStringLiteral("Delete"), kIconDelete, "1033", this);
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CDlgNewImageOnly::OnAdd);
    connect(del, &QPushButton::clicked, this, &CDlgNewImageOnly::OnDelete);
    // -1 selects no row.
    Refill(-1);
}

void CDlgNewImageOnly::Refill(int select)
{
    m_list->clear();
    for (size_t i = 0; i < State().imagePaths.size(); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem({Label(int(i)), Q(State().imagePaths[i])}));
    SelectRow(m_list, select);
}

void CDlgNewImageOnly::OnAdd()
{
    const std::string path = editorfiles::ChooseOpenFile(this, "All Files(*.jpg,*.bmp,*.png)|*.jpg;*.bmp;*.png||");
    // An empty path means the file choice was cancelled.
    if (path.empty())
        return;
    pptxpages::AddPicture(State(), Mode(), path);
    // The new picture is the last row and is selected.
    Refill(int(State().imagePaths.size()) - 1);
}

void CDlgNewImageOnly::OnDelete()
{
    // DeletePicture's returned row is reselected; the list is rebuilt only when that row is valid
    // or no pictures are left, otherwise it stays as shown.
    const int select = pptxpages::DeletePicture(State(), Mode(), SelectedRow(m_list));
    if (select >= 0 || State().imagePaths.empty())
        Refill(select);
}

// ---- "Text" ----

CDlgNewTextOnly::CDlgNewTextOnly(PptxWizardContext& context, QWidget* parent)
    : PptxWizardPage(context, QStringLiteral("Text"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_edit = Named(new QPlainTextEdit(this), "1028");
    layout->addWidget(m_edit);
    m_list = MakeList(this);
    SetColumns(m_list, {QStringLiteral("Page"), QStringLiteral("Text Content")}, {100, 400});
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* add = CDialogHelper::IconButton(QStringLiteral("AddPage"), kIconAdd, "1005", this);
    auto* del = CDialogHelper::IconButton(QStringLiteral("Delete"), kIconDelete, "1180", this);
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CDlgNewTextOnly::OnAdd);
    connect(del, &QPushButton::clicked, this, &CDlgNewTextOnly::OnDelete);
    Refill(-1);
}

void CDlgNewTextOnly::Refill(int select)
{
    m_list->clear();
    for (size_t i = 0; i < State().pageTexts.size(); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem({Label(int(i)), OneLine(State().pageTexts[i])}));
    SelectRow(m_list, select);
}

void CDlgNewTextOnly::OnAdd()
{
    // Lines end in CR LF in a page's text, as they are handed to the writer line by line.
    QString text = m_edit->toPlainText();
    // toPlainText gives LF line ends, turned into CR LF here.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // A page the helper refuses is not added and the typed text stays in the editor.
    if (!pptxpages::AddTextPage(State(), S(text)))
        return;
    // The new page is the last row and selected; the editor is emptied only after the page was
    // added.
    Refill(int(State().PageCount()) - 1);
    m_edit->clear();
}

void CDlgNewTextOnly::OnDelete()
{
    const int select = pptxpages::DeleteTextPage(State(), SelectedRow(m_list));
    if (select >= 0 || State().Empty())
        Refill(select);
}

// ---- "Text From File" ----

CDlgNewTextFromFile2::CDlgNewTextFromFile2(PptxWizardContext& context, QWidget* parent)
    : PptxWizardPage(context, QStringLiteral("Text From File"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The Content of Text"), this));
    m_preview = Named(new QPlainTextEdit(this), "1028");
    m_preview->setReadOnly(true);
    // The preview is read-only and disabled; it shows only the start of the chosen file.
    m_preview->setEnabled(false);
    layout->addWidget(m_preview);
    layout->addWidget(new QLabel(QStringLiteral("Text File Path:"), this));
    m_list = MakeList(this);
    SetColumns(m_list, {QStringLiteral("Page"), QStringLiteral("Path of Text File")}, {50, 500});
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* add = CDialogHelper::IconButton(QStringLiteral("AddPage"), kIconAdd, "1005", this);
    auto* del = CDialogHelper::IconButton(QStringLiteral("Delete"), kIconDelete, "1033", this);
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CDlgNewTextFromFile2::OnAdd);
    connect(del, &QPushButton::clicked, this, &CDlgNewTextFromFile2::OnDelete);
    // Delete acts on the row clicked last, whatever the selection shows afterwards.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { m_lastClicked = m_list->indexOfTopLevelItem(item); });
    Refill();
}

void CDlgNewTextFromFile2::Refill()
{
    m_list->clear();
    // Paths are shown as stored, and no row is selected after a refill.
    for (size_t i = 0; i < State().pageTexts.size(); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem({Label(int(i)), Q(State().pageTexts[i])}));
}

void CDlgNewTextFromFile2::OnAdd()
{
    const std::string path = editorfiles::ChooseOpenFile(this, "Text Files(*.txt)|*.txt||");
    if (path.empty())
        return;
    QFile file(Q(path));
    QByteArray head;
    // Only the first kPreviewBytes + 4 bytes are read; a file that cannot be opened leaves head
    // empty and its path is still added.
    if (file.open(QIODevice::ReadOnly))
        head = file.read(qint64(pptxpages::kPreviewBytes) + 4);
    m_preview->setPlainText(Q(pptxpages::TextFilePreview(head.toStdString())));
    pptxpages::AddTextFile(State(), path);
    Refill();
}

void CDlgNewTextFromFile2::OnDelete()
{
    // m_lastClicked is the row clicked last, kept across refills.
    pptxpages::DeleteTextFile(State(), m_lastClicked);
    Refill();
}

// ---- "Adjust Delay Time" ----

CDlgNewImageOnlyStepTwo::CDlgNewImageOnlyStepTwo(PptxWizardContext& context, QWidget* parent)
    : PptxWizardPage(context, QStringLiteral("Adjust Delay Time"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_list = MakeList(this);
    layout->addWidget(m_list);
    layout->addWidget(new QLabel(QStringLiteral("Delay Time(s)"), this));
    m_delay = Named(new QLineEdit(this), "1028");
    // Seconds only: a delay that is not a number would keep the slide on screen for good.
    m_delay->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_delay));
    layout->addWidget(m_delay);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CDlgNewImageOnlyStepTwo::OnRowChanged);
    connect(m_delay, &QLineEdit::textChanged, this, &CDlgNewImageOnlyStepTwo::OnDelayEdited);
}

// Image + Text has no content column, so the delay is column 1; other modes have it in column 2.
int CDlgNewImageOnlyStepTwo::DelayColumn() const { return Mode() == PptxWizardMode::ImageAndText ? 1 : 2; }

void CDlgNewImageOnlyStepTwo::OnSetActive()
{
    // m_loading makes the row-change handler ignore the signals raised while the list is cleared
    // and refilled.
    m_loading = true;
    m_list->clear();
    switch (Mode()) {
    case PptxWizardMode::ImageOnly:
        SetColumns(m_list, {QStringLiteral("Page"), QStringLiteral("Path of Image"), QStringLiteral("Delay Time")},
                   {100, 300, 70});
        break;
    case PptxWizardMode::TextOnly:
    case PptxWizardMode::TextFromTextFile:
        SetColumns(m_list, {QStringLiteral("Page"), QStringLiteral("Text Content"), QStringLiteral("Delay Time")},
                   {100, 100, 70});
        break;
    case PptxWizardMode::ImageAndText:
        SetColumns(m_list, {QStringLiteral("Page"), QStringLiteral("Delay Time")}, {100, 70});
        break;
    }
    const PptxWizardState& s = State();
    for (int i = 0; i < int(s.PageCount()); ++i) {
        QStringList row{Label(i)};
        if (Mode() == PptxWizardMode::ImageOnly)
            row << Q(At(s.imagePaths, i));
        else if (Mode() != PptxWizardMode::ImageAndText)
            row << OneLine(At(s.pageTexts, i));
        // Each row ends with its delay, in the column DelayColumn names.
        row << Q(At(s.delays, i));
        m_list->addTopLevelItem(new QTreeWidgetItem(row));
    }
    // m_shown lets delay edits through only once the list has been built.
    m_shown = true;
    m_loading = false;
    // The row chosen before is selected again, cut to the last page if pages were removed, and
    // nothing with no pages; this comes after m_loading is cleared so the row-change handler loads
    // that row's delay into the field.
    SelectRow(m_list, std::min(m_selected, int(s.PageCount()) - 1));
}

void CDlgNewImageOnlyStepTwo::OnRowChanged()
{
    const int row = SelectedRow(m_list);
    if (row < 0 || State().delays.empty() || m_loading)
        return;
    m_selected = row;
    // m_loading covers setText so the textChanged it raises does not write the same value back
    // through OnDelayEdited.
    m_loading = true;
    m_delay->setText(Q(At(State().delays, row)));
    m_loading = false;
}

void CDlgNewImageOnlyStepTwo::OnDelayEdited(const QString& text)
{
    // Ignored before the first show, while loading, and when the selected row has no delay entry.
    if (!m_shown || m_loading || State().delays.empty() || size_t(m_selected) >= State().delays.size())
        return;
    // The delay goes into both the state and the row's cell, so list and state agree without a
    // refill.
    State().delays[size_t(m_selected)] = S(text);
    if (QTreeWidgetItem* item = m_list->topLevelItem(m_selected))
        item->setText(DelayColumn(), text);
}

// ---- "Set Background Color" ----

CDlgNewSetBgColor::CDlgNewSetBgColor(PptxWizardContext& context, QWidget* parent)
    : PptxWizardPage(context, QStringLiteral("Set Background Color"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_list = MakeList(this);
    SetColumns(m_list, {QStringLiteral("Page"), QStringLiteral("Text Content"), QStringLiteral("Color")},
               {100, 300, 400});
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Background Color"), this));
    m_picker = Named(new ColorPickerButton(this), "1173");
    // Black is the picker's starting colour.
    CDialogHelper().SetupColorPicker(m_picker, Qt::black);
    m_picker->setText(QStringLiteral("Color"));
    row->addWidget(m_picker);
    row->addStretch();
    layout->addLayout(row);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CDlgNewSetBgColor::OnRowChanged);
    connect(m_picker, &ColorPickerButton::ColorChanged, this, &CDlgNewSetBgColor::OnColourChanged);
}

void CDlgNewSetBgColor::OnSetActive()
{
    m_loading = true;
    m_list->clear();
    const PptxWizardState& s = State();
    for (int i = 0; i < int(s.PageCount()); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem(
            {Label(i), OneLine(At(s.pageTexts, i)), Q(pptxpages::ColourText(At(s.backgrounds, i)))}));
    m_loading = false;
    // Page 1 is selected on every visit, after m_loading is cleared, so the picker shows its
    // colour.
    m_selected = 0;
    SelectRow(m_list, 0);
}

void CDlgNewSetBgColor::OnRowChanged()
{
    const int row = SelectedRow(m_list);
    if (row < 0 || State().backgrounds.empty() || m_loading)
        return;
    m_selected = row;
    // m_loading covers SetColor so any ColorChanged it raises is not stored back.
    m_loading = true;
    m_picker->SetColor(ToQColor(At(State().backgrounds, row)));
    m_loading = false;
}

void CDlgNewSetBgColor::OnColourChanged(const QColor& colour)
{
    if (m_loading || size_t(m_selected) >= State().backgrounds.size())
        return;
    // Column 2 is the colour column.
    State().backgrounds[size_t(m_selected)] = FromQColor(colour);
    if (QTreeWidgetItem* item = m_list->topLevelItem(m_selected))
        item->setText(2, Q(pptxpages::ColourText(FromQColor(colour))));
}

// ---- "Text Properties" ----

CDlgSetFontStyle::CDlgSetFontStyle(PptxWizardContext& context, QWidget* parent)
    : PptxWizardPage(context, QStringLiteral("Text Properties"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_list = MakeList(this);
    layout->addWidget(m_list);
    auto* grid = new QGridLayout;
    m_leftLabel = Named(new QLabel(QStringLiteral("Left Pos:"), this), "1178");
    m_left = Named(new QLineEdit(this), "1028");
    m_topLabel = Named(new QLabel(QStringLiteral("Top Pos:"), this), "1179");
    m_top = Named(new QLineEdit(this), "1032");
    grid->addWidget(m_leftLabel, 0, 0);
    grid->addWidget(m_left, 0, 1);
    grid->addWidget(m_topLabel, 0, 2);
    grid->addWidget(m_top, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Text Color"), this), 1, 0);
    m_picker = Named(new ColorPickerButton(this), "1005");
    grid->addWidget(m_picker, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Font Name"), this), 1, 2);
    m_font = Named(new QComboBox(this), "1031");
    grid->addWidget(m_font, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Font Size:"), this), 2, 0);
    m_size = Named(new QLineEdit(this), "1045");
    grid->addWidget(m_size, 2, 1);
    m_titleLabel = new QLabel(QStringLiteral("Title:"), this);
    m_title = Named(new QLineEdit(this), "1043");
    grid->addWidget(m_titleLabel, 2, 2);
    grid->addWidget(m_title, 2, 3);
    const char* names[3] = {"Bold:", "Italic:", "Underline:"};
    const char* trueIds[3] = {"1029", "1174", "1176"};
    const char* falseIds[3] = {"1030", "1175", "1177"};
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(QString::fromLatin1(names[k]), this), 3 + k, 0);
        // Each True/False pair is its own exclusive button group; False starts checked.
        auto* pair = new QButtonGroup(this);
        m_true[k] = Named(new QRadioButton(QStringLiteral("True"), this), trueIds[k]);
        m_false[k] = Named(new QRadioButton(QStringLiteral("False"), this), falseIds[k]);
        pair->addButton(m_true[k]);
        pair->addButton(m_false[k]);
        grid->addWidget(m_true[k], 3 + k, 1);
        grid->addWidget(m_false[k], 3 + k, 2);
        m_false[k]->setChecked(true);
        // k maps to Bold, Italic and Underline in that order.
        const Field field = k == 0 ? Field::Bold : k == 1 ? Field::Italic : Field::Underline;
        connect(m_true[k], &QRadioButton::clicked, this, [this, field] { Store(field); });
        connect(m_false[k], &QRadioButton::clicked, this, [this, field] { Store(field); });
    }
    layout->addLayout(grid);

    m_filling = true;
    m_left->setText(QStringLiteral("0"));
    m_top->setText(QStringLiteral("0"));
    m_size->setText(QStringLiteral("25"));
    FillFonts();
    m_filling = false;
    m_picker->SetColor(ToQColor(m_colour));
    // The title field is shown only for Image + Text, by OnSetActive.
    m_title->hide();
    m_titleLabel->hide();

    // Field signals are connected only after the defaults are set, so the defaults are not stored
    // into any page.
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CDlgSetFontStyle::OnRowChanged);
    connect(m_left, &QLineEdit::textEdited, this, [this] { Store(Field::Left); });
    connect(m_top, &QLineEdit::textEdited, this, [this] { Store(Field::Top); });
    connect(m_size, &QLineEdit::textEdited, this, [this] { Store(Field::Size); });
    connect(m_title, &QLineEdit::textEdited, this, [this] { Store(Field::Title); });
    connect(m_font, &QComboBox::currentTextChanged, this, [this] { Store(Field::Font); });
    connect(m_picker, &ColorPickerButton::ColorChanged, this, [this] { Store(Field::Colour); });
}

void CDlgSetFontStyle::FillFonts()
{
    QStringList families = QFontDatabase::families();
    // Duplicates and names starting with '@' are dropped, and the rest sorted without regard to
    // case.
    families.removeDuplicates();
    families.removeIf([](const QString& f) { return f.startsWith(QLatin1Char('@')); });
    families.sort(Qt::CaseInsensitive);
    m_font->addItems(families);
    // kDefaultFont is inserted at the top only when neither an exact nor a case-insensitive search
    // finds it; it is then selected, or the first entry when the exact search still fails.
    const int arial = m_font->findText(QString::fromLatin1(kDefaultFont));
    if (arial < 0 && m_font->findText(QString::fromLatin1(kDefaultFont), Qt::MatchFixedString) < 0)
        m_font->insertItem(0, QString::fromLatin1(kDefaultFont)); // fontconfig draws it with a stand-in
    m_font->setCurrentIndex(std::max(0, m_font->findText(QString::fromLatin1(kDefaultFont))));
}

void CDlgSetFontStyle::ShowCurrentColour()
{
    m_filling = true;
    m_picker->SetColor(ToQColor(m_colour));
    m_filling = false;
}

int CDlgSetFontStyle::Page() const
{
    const int n = int(m_context.state.PageCount());
    // Clamps the selected row to the last page: with 3 pages and m_selected 5 it gives 2; with no
    // pages -1, which makes Store do nothing.
    return n == 0 ? -1 : std::min(m_selected, n - 1);
}

void CDlgSetFontStyle::OnSetActive()
{
    // Left and Top apply only to Text Only and Title only to Image + Text; Text Only gets 9
    // columns: Page, Left, Top and the six font columns.
    const bool positions = Mode() == PptxWizardMode::TextOnly;
    const bool titles = Mode() == PptxWizardMode::ImageAndText;
    QStringList columns{QStringLiteral("Page")};
    QList<int> widths{100};
    if (positions) {
        columns << QStringLiteral("Left") << QStringLiteral("Top");
        widths << 50 << 50;
    }
    if (titles) {
        columns << QStringLiteral("Title");
        widths << 200;
    }
    columns << QStringLiteral("Font Color") << QStringLiteral("Font Name") << QStringLiteral("Font Size")
            << QStringLiteral("Bold") << QStringLiteral("Italic") << QStringLiteral("Underline");
    widths << 100 << 100 << 100 << 50 << 50 << 50;
    for (QWidget* w : {static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_top), static_cast<QWidget*>(m_leftLabel),
                       static_cast<QWidget*>(m_topLabel)})
        w->setVisible(positions);
    m_title->setVisible(titles);
    m_titleLabel->setVisible(titles);

    m_filling = true;
    m_list->clear();
    SetColumns(m_list, columns, widths);
    // Rows get only their page number first; WriteRow then fills each one, as it changes existing
    // rows and skips missing ones.
    for (int i = 0; i < int(State().PageCount()); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList(Label(i))));
    for (int i = 0; i < int(State().PageCount()); ++i)
        WriteRow(i);
    m_picker->SetColor(ToQColor(m_colour));
    m_filling = false;
    // Selection follows the clearing of m_filling, and OnRowChanged is called directly to load the
    // fields from the selected page.
    SelectRow(m_list, std::max(0, Page()));
    OnRowChanged();
}

void CDlgSetFontStyle::WriteRow(int i)
{
    QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (!item)
        return;
    const PptxWizardState& s = State();
    // The cells follow the column order OnSetActive sets for the same mode.
    QStringList cells{Label(i)};
    if (Mode() == PptxWizardMode::TextOnly)
        cells << QString::number(At(s.left, i)) << QString::number(At(s.top, i));
    if (Mode() == PptxWizardMode::ImageAndText)
        cells << Q(At(s.pageTexts, i));
    auto flag = [](int v) { return v != 0 ? QStringLiteral("true") : QStringLiteral("false"); };
    cells << Q(pptxpages::ColourText(At(s.textColours, i))) << Q(At(s.fontNames, i))
          << QString::number(At(s.fontSizes, i)) << flag(At(s.bold, i)) << flag(At(s.italic, i))
          << flag(At(s.underline, i));
    for (int c = 0; c < cells.size(); ++c)
        item->setText(c, cells[c]);
}

void CDlgSetFontStyle::OnRowChanged()
{
    const int row = SelectedRow(m_list);
    if (row < 0 || State().Empty())
        return;
    m_selected = row;
    const PptxWizardState& s = State();
    // m_filling blocks Store while fields are set from the page; setCurrentIndex on the font box
    // can raise currentTextChanged, which would otherwise store the font again.
    m_filling = true;
    m_left->setText(QString::number(At(s.left, row)));
    m_top->setText(QString::number(At(s.top, row)));
    m_size->setText(QString::number(At(s.fontSizes, row)));
    // A font name not in the box leaves the box at its current entry.
    const int font = m_font->findText(Q(At(s.fontNames, row)));
    if (font >= 0)
        m_font->setCurrentIndex(font);
    m_colour = At(s.textColours, row);
    m_picker->SetColor(ToQColor(m_colour));
    const int flags[3] = {At(s.bold, row), At(s.italic, row), At(s.underline, row)};
    for (int k = 0; k < 3; ++k)
        (flags[k] != 0 ? m_true[k] : m_false[k])->setChecked(true);
    m_title->setText(Q(At(s.pageTexts, row)));
    m_filling = false;
}

void CDlgSetFontStyle::Store(Field field)
{
    const int page = Page();
    if (page < 0 || m_filling)
        return;
    PptxWizardState& s = State();
    const size_t i = size_t(page);
    // set writes only where the page has an entry, so a vector shorter than the page count is left
    // alone.
    auto set = [i](auto& v, auto value) {
        if (i < v.size())
            v[i] = value;
    };
    switch (field) {
    // Texts that are not numbers store 0.
    case Field::Left: set(s.left, pptxpages::NumberValue(S(m_left->text()))); break;
    case Field::Top: set(s.top, pptxpages::NumberValue(S(m_top->text()))); break;
    case Field::Size: set(s.fontSizes, pptxpages::NumberValue(S(m_size->text()))); break;
    case Field::Font: set(s.fontNames, S(m_font->currentText())); break;
    case Field::Colour:
        // m_colour follows the stored colour so ShowCurrentColour and the next refill show it.
        m_colour = FromQColor(m_picker->Color());
        set(s.textColours, m_colour);
        break;
    case Field::Bold: set(s.bold, m_true[0]->isChecked() ? 1 : 0); break;
    case Field::Italic: set(s.italic, m_true[1]->isChecked() ? 1 : 0); break;
    case Field::Underline: set(s.underline, m_true[2]->isChecked() ? 1 : 0); break;
    case Field::Title: set(s.pageTexts, S(m_title->text())); break;
    }
    // The page's row is redrawn from the state just written.
    WriteRow(page);
}
