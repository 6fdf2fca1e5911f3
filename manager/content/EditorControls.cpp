/*
 * Builds and fills the widgets that the content editors share: name rows, button rows, background,
 * foreground and effect groups, clock and banner controls, and the RSS feed page controls. Each
 * Make function creates children of the given parent, sets their dialog ids as object names and
 * returns them in a struct. The editor lays them out and wires them up. Show and Read functions
 * move an item's values into and out of those controls. The preview helpers drive a CInternetView
 * from a page file, reading the feed asynchronously through RssFeedReader. ConnectSave and Guarded
 * wrap the editors' save work against re-entry and database errors. UpDownEdit is a spin box whose
 * arrows are limited to a range while typing may go beyond it.
 */
#include "EditorControls.h"

#include "BannerPreviewSettings.h"
#include "CBannerPreviewWnd.h"
#include "CDialogHelper.h"
#include "CDlgContentBase.h"
#include "CInternetView.h"
#include "CRssHtmlWriter.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "ContentWidths.h"
#include "DataContext.h"
#include "HistoryComboBox.h"
#include "EditorFiles.h"
#include "Prompt.h"
#include "RssFeedReader.h"
#include "StringTable.h"
#include "Error.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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
#include <QVBoxLayout>
#include <QFontDatabase>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace editorcontrols {

QColor ToQColor(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

Rgb ToRgb(const QColor& c) { return Rgb{c.red(), c.green(), c.blue()}; }

// Caption and object name are taken as Latin-1. Every editor gets the same 8-point Tahoma font.
void SetupEditor(QDialog* dialog, const char* caption, const char* name)
{
    dialog->setWindowTitle(QString::fromLatin1(caption));
    dialog->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    dialog->setFont(f);
}

// The width is turned into a character count by contentwidth::Chars. QLineEdit itself refuses
// typing or pasting beyond it.
void HoldAtMost(QLineEdit* edit, size_t width) { edit->setMaxLength(contentwidth::Chars(width)); }

void HoldAtMost(QComboBox* editable, size_t width)
{
    // Only an editable combo has a line edit; for a plain combo nothing is limited.
    if (QLineEdit* edit = editable->lineEdit())
        HoldAtMost(edit, width);
}

void HoldAtMost(QPlainTextEdit* edit, size_t width)
{
    const int most = contentwidth::Chars(width);
    // Where the last change put its text: what goes past the width is the end of what came in, as in a
    // one-line edit, never the text that was there before.
    struct Inserted {
        int start = 0;
        int end = 0;
    };
    // The record is shared between the two connections below: contentsChange writes it and
    // textChanged reads it afterwards.
    auto inserted = std::make_shared<Inserted>();
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [inserted](int at, int, int added) {
        *inserted = {at, at + added};
    });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, most, inserted] {
        QTextDocument* doc = edit->document();
        // characterCount includes the closing paragraph mark, so an empty document has a count of
        // 1 and a length of 0.
        const int length = doc->characterCount() - 1; // without the closing paragraph mark
        const int excess = length - most;
        if (excess <= 0)
            return;
        // Worked case: a limit of 10 and 8 characters, with 5 pasted at position 3. The record
        // holds {3, 8}, the length is 13 and the excess 3. The cut is 5..8, which keeps the
        // paste's first two characters and all the older text.
        int end = std::min(inserted->end, length);
        int start = end - excess;
        // If the excess is more than the last change brought in, for example when the change was a
        // deletion, the end of the text beyond the limit is cut instead.
        if (start < std::max(inserted->start, 0)) { // not all of it came in with the last change
            end = length;
            start = most;
        }
        // A character made of two halves goes whole.
        if (start > 0 && doc->characterAt(start - 1).isHighSurrogate())
            --start;
        // Removing text changes the document again, which fires textChanged once more. That second
        // pass finds the length within the limit and returns.
        QTextCursor cut(doc);
        cut.setPosition(start);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    });
}

QLineEdit* NameEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("1010"));
    HoldAtMost(e, contentwidth::kNameWidth);
    return e;
}

QLineEdit* DescEdit(QWidget* parent, const char* id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    HoldAtMost(e, contentwidth::kDescWidth);
    return e;
}

NameFields AddNameRows(QGridLayout* grid, QWidget* parent, const char* descId, int& row, int span)
{
    NameFields f{NameEdit(parent), DescEdit(parent, descId)};
    // The caller's row counter moves past both rows, so later rows follow on; span sets how many
    // columns the edits cover.
    grid->addWidget(new QLabel(QStringLiteral("Content Name"), parent), row, 0);
    grid->addWidget(f.name, row++, 1, 1, span);
    grid->addWidget(new QLabel(QStringLiteral("Description"), parent), row, 0);
    grid->addWidget(f.desc, row++, 1, 1, span);
    return f;
}

void ExchangeNameFields(CDlgContentBase& editor, const NameFields& fields, QSpinBox* duration, Exchange way)
{
    // FromControls copies name, description and duration into the editor; the other direction
    // copies them back into the controls.
    if (way == Exchange::FromControls) {
        editor.m_strContentName = fields.name->text().toStdString();
        editor.m_strDesc = fields.desc->text().toStdString();
        editor.m_iDuration = duration->value();
        return;
    }
    fields.name->setText(QString::fromStdString(editor.m_strContentName));
    fields.desc->setText(QString::fromStdString(editor.m_strDesc));
    duration->setValue(editor.m_iDuration);
}

QPushButton* Button(QWidget* parent, const char* id, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(id));
    return b;
}

UpDownEdit* Spin(QWidget* parent, const char* id, int low, int high)
{
    auto* s = new UpDownEdit(low, high, parent);
    s->setObjectName(QString::fromLatin1(id));
    return s;
}

QComboBox* Combo(QWidget* parent, const char* id)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(id));
    return c;
}

QLabel* PathStatic(QWidget* parent, const char* id, int minWidth)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(id));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

DialogButtons MakeDialogButtons(QWidget* parent, const char* okId, const char* cancelId, const char* applyId,
                                QPushButton* leading)
{
    DialogButtons b;
    b.ok = Button(parent, okId, "OK");
    b.cancel = Button(parent, cancelId, "Cancel");
    b.apply = Button(parent, applyId, "Apply");
    // The numbers passed to the helper select each button's icon. The optional leading button gets
    // its own icon and sits left of the stretch, with OK, Cancel and Apply at the right.
    const CDialogHelper helper;
    helper.SetupIconButton(b.ok, 147);
    helper.SetupIconButton(b.cancel, 155);
    helper.SetupIconButton(b.apply, 151);
    if (leading)
        helper.SetupIconButton(leading, 244);
    b.row = new QHBoxLayout;
    if (leading)
        b.row->addWidget(leading);
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    b.row->addWidget(b.apply);
    return b;
}

BackgroundGroup MakeBackgroundGroup(QWidget* parent)
{
    BackgroundGroup g;
    g.box = new QGroupBox(QStringLiteral("Background"), parent);
    auto* layout = new QGridLayout(g.box);
    g.color = new QRadioButton(QStringLiteral("Color"), g.box);
    g.color->setObjectName(QStringLiteral("1015"));
    g.picture = new QRadioButton(QStringLiteral("Picture"), g.box);
    g.picture->setObjectName(QStringLiteral("1014"));
    // In this group Color has button id 0 and Picture id 1. MakePictureBackgroundGroup uses the
    // reverse.
    auto* group = new QButtonGroup(g.box);
    group->addButton(g.color, 0);
    group->addButton(g.picture, 1);
    g.picker = new ColorPickerButton(g.box);
    g.picker->setObjectName(QStringLiteral("1019"));
    g.path = PathStatic(g.box, "1016", 220);
    g.browse = Button(g.box, "1017");
    // Browse starts disabled, and ShowPictureChoice turns it on.
    g.browse->setEnabled(false);
    CDialogHelper().SetupIconButton(g.browse, 146);
    layout->addWidget(g.color, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Background Color"), g.box), 0, 1);
    layout->addWidget(g.picker, 0, 2);
    layout->addWidget(g.picture, 1, 0);
    layout->addWidget(g.path, 1, 1, 1, 2);
    layout->addWidget(g.browse, 1, 3);
    return g;
}

void ShowPictureChoice(const BackgroundGroup& g, PickerFollows picker)
{
    // With PickerFollows::Yes the helper's EnablePair sets Browse and the colour picker together;
    // otherwise only Browse changes.
    if (picker == PickerFollows::Yes)
        CDialogHelper().EnablePair(g.browse, g.picker, true);
    else
        g.browse->setEnabled(true);
}

void ShowColorChoice(const BackgroundGroup& g, PickerFollows picker)
{
    if (picker == PickerFollows::Yes)
        CDialogHelper().EnablePair(g.browse, g.picker, false);
    else
        g.browse->setEnabled(false);
    // Switching to Color clears any picture path shown.
    g.path->clear();
}

bool BrowsePicture(QWidget* dialog, QLabel* path)
{
    const std::string chosen = editorfiles::ChooseStoredFile(dialog, LoadResString(editorrules::kIdsPictureFilter));
    // An empty choice leaves the shown path as it was and reports false.
    if (chosen.empty())
        return false;
    path->setText(QString::fromStdString(chosen));
    return true;
}

ForegroundGroup MakeForegroundGroup(QWidget* parent)
{
    ForegroundGroup g;
    g.box = new QGroupBox(QStringLiteral("Foreground"), parent);
    auto* layout = new QGridLayout(g.box);
    g.path = PathStatic(g.box, "1013", 260);
    g.browse = Button(g.box, "1005");
    layout->addWidget(new QLabel(QStringLiteral("Picture"), g.box), 0, 0);
    layout->addWidget(g.path, 0, 1);
    layout->addWidget(g.browse, 0, 2);
    return g;
}

BackgroundGroup MakePictureBackgroundGroup(QWidget* parent)
{
    BackgroundGroup g;
    g.box = new QGroupBox(QStringLiteral("Background"), parent);
    auto* layout = new QGridLayout(g.box);
    g.picture = new QRadioButton(QStringLiteral("Picture"), g.box);
    g.picture->setObjectName(QStringLiteral("1014"));
    g.color = new QRadioButton(QStringLiteral("Color"), g.box);
    g.color->setObjectName(QStringLiteral("1015"));
    auto* group = new QButtonGroup(g.box);
    // Picture has id 0 and Color id 1 here, and Browse is not disabled at the start, unlike
    // MakeBackgroundGroup.
    group->addButton(g.picture, 0);
    group->addButton(g.color, 1);
    g.path = PathStatic(g.box, "1016", 260);
    g.browse = Button(g.box, "1017");
    g.picker = new ColorPickerButton(g.box);
    g.picker->setObjectName(QStringLiteral("1019"));
    layout->addWidget(g.picture, 0, 0);
    layout->addWidget(g.path, 0, 1);
    layout->addWidget(g.browse, 0, 2);
    layout->addWidget(g.color, 1, 0);
    layout->addWidget(g.picker, 1, 1, Qt::AlignLeft);
    return g;
}

EffectGroup MakeEffectGroup(QWidget* parent)
{
    EffectGroup g;
    g.box = new QGroupBox(QStringLiteral("Effect"), parent);
    auto* layout = new QGridLayout(g.box);
    g.effect = Combo(g.box, "1020");
    layout->addWidget(new QLabel(QStringLiteral("Effect"), g.box), 0, 0);
    layout->addWidget(g.effect, 0, 1, 1, 3);
    const char* labelIds[4] = {"1096", "1097", "1094", "1095"};
    const char* labelTexts[4] = {"", "Motion", "Delay", "Direction"};
    const char* listIds[4] = {"1030", "1031", "1033", "1032"};
    // Pair i goes to grid row 1 + i/2, at columns (i%2)*2 and the one after. Pair 3, for example,
    // lands in row 2, columns 2 and 3.
    for (int i = 0; i < 4; ++i) {
        g.label[i] = new QLabel(QString::fromLatin1(labelTexts[i]), g.box);
        g.label[i]->setObjectName(QString::fromLatin1(labelIds[i]));
        g.param[i] = Combo(g.box, listIds[i]);
        g.param[i]->setMinimumWidth(110);
        layout->addWidget(g.label[i], 1 + i / 2, (i % 2) * 2);
        layout->addWidget(g.param[i], 1 + i / 2, (i % 2) * 2 + 1);
    }
    return g;
}

namespace {
// The label string of each parameter pair by effect (0: the pair is hidden).
struct PairLabels {
    unsigned pair[4];
};
// Index by the effect list's current index. A zero id hides that pair's label and list.
constexpr PairLabels kEffectLabels[8] = {
    {{0, 0, 0, 0}},                 // No Effect
    {{61541, 61542, 0, 0}},         // Iris: Iris Style, Motion
    {{61543, 61544, 0, 0}},         // Blinds: Barn, Direction
    {{61545, 61546, 61547, 61544}}, // CheckerBoard: SquaresX, SquaresY, Duration, Direction
    {{0, 0, 0, 0}},                 // RandomDissolve
    {{61548, 61542, 0, 0}},         // Barn: Orientation, Motion
    {{61547, 61542, 0, 0}},         // Strips: Duration, Motion
    {{61548, 0, 0, 0}},             // RandomBars: Orientation
};
} // namespace

void WritePicturePreviewPage(const std::string& path, const ForegroundGroup& fg, const BackgroundGroup& bg,
                             const EffectGroup& effect)
{
    // The fourth pair's list (1032) is the checkerboard's direction, the third's (1033) its delay.
    CDialogHelper().WriteImagePreviewPage(path, bg.path, fg.path, bg.color, bg.picker, effect.effect, effect.param[0],
                                          effect.param[1], effect.param[3], effect.param[2]);
}

void ShowEffectParameters(const EffectGroup& g)
{
    const int effect = g.effect->currentIndex();
    // An index outside 0..7, such as -1 for an empty list, hides all four pairs.
    const PairLabels labels = effect >= 0 && effect < 8 ? kEffectLabels[effect] : PairLabels{{0, 0, 0, 0}};
    QLabel* const(&label)[4] = g.label;
    QComboBox* const(&param)[4] = g.param;
    // Only pairs that have a string get new label text; hidden labels keep whatever they had.
    for (int i = 0; i < 4; ++i)
        if (labels.pair[i])
            label[i]->setText(QString::fromStdString(LoadResString(labels.pair[i])));
    // Labels 1096, 1097, 1095, 1094; lists 1033, 1030, 1031, 1032.
    CDialogHelper().ShowEffectParamControls(label[0], label[1], label[3], label[2], param[2], param[0], param[1],
                                            param[3], labels.pair[0] != 0, labels.pair[1] != 0, labels.pair[2] != 0,
                                            labels.pair[3] != 0);
    // Index 3 is CheckerBoard in the table above. Only it refills the third list with numbers and
    // the fourth with directions.
    if (effect == 3) {
        param[2]->clear();
        CDialogHelper().FillNumberCombo(param[2]);
        param[3]->clear();
        CDialogHelper().FillDirectionCombo(param[3]);
    }
    // The first two lists are cleared and refilled for every effect, so a choice left from the
    // previous effect never survives.
    param[0]->clear();
    CDialogHelper().FillEffectParam1Combo(g.effect, param[0]);
    param[1]->clear();
    CDialogHelper().FillEffectParam2Combo(g.effect, param[1]);
}

QFrame* MakePicturePreviewArea(QWidget* parent)
{
    auto* area = new QFrame(parent);
    area->setObjectName(QStringLiteral("1061"));
    area->setFrameShape(QFrame::StyledPanel);
    area->setFrameShadow(QFrame::Sunken);
    area->setMinimumSize(320, 240);
    return area;
}

DialogButtons MakePictureEditorButtons(QWidget* parent, const ForegroundGroup& fg, const BackgroundGroup& bg,
                                       QPushButton** preview)
{
    DialogButtons b;
    *preview = Button(parent, "1051", "Preview");
    b.ok = Button(parent, "1112", "OK");
    b.cancel = Button(parent, "2", "Cancel");
    b.apply = Button(parent, "1027", "Apply");
    CDialogHelper().SetImageEditorButtons(b.ok, b.cancel, b.apply, fg.browse, bg.browse, bg.picker, *preview,
                                          QColor(0, 0, 0));
    b.row = new QHBoxLayout;
    b.row->addWidget(*preview);
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    b.row->addWidget(b.apply);
    return b;
}

ClockGroups MakeClockGroups(QWidget* parent)
{
    ClockGroups g;
    g.font = new QGroupBox(QStringLiteral("Font"), parent);
    auto* fl = new QGridLayout(g.font);
    g.fgPicker = new ColorPickerButton(g.font);
    g.fgPicker->setObjectName(QStringLiteral("1053"));
    g.face = Combo(g.font, "1054");
    g.face->setMinimumWidth(150);
    g.size = Combo(g.font, "1055");
    // The arrows keep left and top at 1..99 percent, while typing may go beyond that range.
    g.left = Spin(g.font, "1009", 1, 99);
    g.top = Spin(g.font, "1067", 1, 99);
    fl->addWidget(new QLabel(QStringLiteral("Foreground Color"), g.font), 0, 0);
    fl->addWidget(g.fgPicker, 0, 1, Qt::AlignLeft);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Font", g.face}, {"Size", g.size}, {"Left Position%", g.left}, {"Top Position%", g.top}};
    int r = 1;
    for (const auto& [label, control] : rows) {
        fl->addWidget(new QLabel(QString::fromLatin1(label), g.font), r, 0);
        fl->addWidget(control, r++, 1);
    }

    g.style = new QGroupBox(QStringLiteral("Display Style"), parent);
    auto* sl = new QHBoxLayout(g.style);
    g.date = new QCheckBox(QStringLiteral("YMD"), g.style);
    g.date->setObjectName(QStringLiteral("1047"));
    g.time = new QCheckBox(QStringLiteral("Time"), g.style);
    g.time->setObjectName(QStringLiteral("1048"));
    g.week = new QCheckBox(QStringLiteral("Week"), g.style);
    g.week->setObjectName(QStringLiteral("1050"));
    sl->addWidget(g.date);
    sl->addWidget(g.time);
    sl->addWidget(g.week);

    g.previewArea = new QFrame(parent);
    g.previewArea->setObjectName(QStringLiteral("1061"));
    g.previewArea->setFrameShape(QFrame::StyledPanel);
    // A fixed size keeps the clock preview's area the same however the dialog is laid out.
    g.previewArea->setFixedSize(340, 250);
    return g;
}

StyleButtons MakeStyleButtons(QWidget* parent)
{
    StyleButtons s;
    s.bold = Button(parent, "1062", "B");
    s.italic = Button(parent, "1063", "I");
    s.underline = Button(parent, "1064", "U");
    s.row = new QHBoxLayout;
    for (QPushButton* b : {s.bold, s.italic, s.underline}) {
        // Each style button is checkable. Its checked state is what ReadBanner turns into the font
        // style code.
        b->setCheckable(true);
        b->setFixedWidth(26);
        s.row->addWidget(b);
    }
    s.row->addStretch();
    return s;
}

QGroupBox* MakeScrollTypeGroup(QWidget* parent, QRadioButton* (&radios)[3])
{
    auto* box = new QGroupBox(QStringLiteral("Scroll Type"), parent);
    auto* layout = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    const char* ids[3] = {"1087", "1088", "1089"};
    const char* texts[3] = {"None", "Scroll Down", "Scroll Right"};
    for (int i = 0; i < 3; ++i) {
        radios[i] = new QRadioButton(QString::fromLatin1(texts[i]), box);
        radios[i]->setObjectName(QString::fromLatin1(ids[i]));
        group->addButton(radios[i], i);
        layout->addWidget(radios[i]);
    }
    return box;
}

int CheckedIndex(QRadioButton* const (&radios)[3], int current)
{
    for (int i = 0; i < 3; ++i)
        if (radios[i]->isChecked())
            return i;
    // When no radio is checked, the caller's current value is kept.
    return current;
}

WebPageControls MakeWebPageControls(QWidget* parent, QGridLayout* grid, int& row)
{
    WebPageControls c;
    c.address = new HistoryComboBox(parent);
    c.address->setObjectName(QStringLiteral("1116"));
    c.address->setMinimumWidth(520);
    c.preview = Button(parent, "1005", "Preview");
    c.placeholder = new QFrame(parent);
    c.placeholder->setObjectName(QStringLiteral("1083"));
    c.placeholder->setMinimumSize(1000, 280);
    // The scroll group is returned for the caller to place; the grid gets only the address row and
    // the placeholder row.
    c.scroll = MakeScrollTypeGroup(parent, c.scrollType);
    grid->addWidget(new QLabel(QStringLiteral("Address"), parent), row, 0);
    grid->addWidget(c.address, row, 1, 1, 2);
    grid->addWidget(c.preview, row++, 3);
    grid->addWidget(c.placeholder, row++, 0, 1, 4);
    return c;
}

FeedPageControls MakeFeedPageControls(QWidget* parent, QGridLayout* grid, int& row)
{
    FeedPageControls c;
    c.address = new HistoryComboBox(parent);
    c.address->setObjectName(QStringLiteral("1116"));
    c.address->setMinimumWidth(360);
    c.header = new QPlainTextEdit(parent);
    c.header->setObjectName(QStringLiteral("1028"));
    c.header->setFixedHeight(60);
    c.font = Combo(parent, "1054");
    c.font->setMinimumWidth(150);
    c.size = Combo(parent, "1055");
    c.text = new ColorPickerButton(parent);
    c.text->setObjectName(QStringLiteral("1007"));
    c.headerColour = new ColorPickerButton(parent);
    c.headerColour->setObjectName(QStringLiteral("1035"));
    const auto label = [parent](const char* text) { return new QLabel(QString::fromLatin1(text), parent); };
    grid->addWidget(label("Address"), row, 0);
    grid->addWidget(c.address, row++, 1, 1, 3);
    grid->addWidget(label("Channel Header"), row, 0);
    grid->addWidget(c.header, row++, 1, 1, 3);
    grid->addWidget(label("Font"), row, 0);
    grid->addWidget(c.font, row, 1);
    grid->addWidget(label("Size"), row, 2);
    grid->addWidget(c.size, row++, 3);
    grid->addWidget(label("Text Color"), row, 0);
    grid->addWidget(c.text, row, 1, Qt::AlignLeft);
    grid->addWidget(label("Header Color"), row, 2);
    grid->addWidget(c.headerColour, row++, 3, Qt::AlignLeft);
    QComboBox* size = c.size;
    // Choosing a font refills the size list and keeps the size text shown, even one the list
    // lacks.
    QObject::connect(c.font, &QComboBox::activated, size, [size](int) {
        FillFontSizes(size, editorrules::FontSizes(false), size->currentText().toStdString());
    });
    return c;
}

void ShowFeedPage(const FeedPageControls& c, const RssFeederContent& item)
{
    CDialogHelper().SetupColorPicker(c.headerColour, ToQColor(item.headerColor));
    CDialogHelper().SetupColorPicker(c.text, ToQColor(item.textColor));
    // The history is loaded before the stored address is set, so a non-empty stored address
    // replaces whatever the history shows first.
    c.address->LoadEntries(QStringLiteral("Addresses2"), QStringLiteral("HistoryComboEx"), true);
    FillFontList(c.font, item.fontName);
    // The face list holds the stored face, because FillFontList adds it. A prefix match therefore
    // finds it.
    SelectPrefix(c.font, item.fontName);
    FillFontSizes(c.size, editorrules::FontSizes(false), item.fontSize);
    c.header->setPlainText(QString::fromStdString(item.channelHeader));
    if (!item.address.empty())
        c.address->setEditText(QString::fromStdString(item.address));
}

void ReadFeedPage(const FeedPageControls& c, RssFeederContent& item)
{
    item.address = c.address->currentText().toStdString(); // stored as typed
    item.channelHeader = c.header->toPlainText().toStdString();
    item.fontName = c.font->currentText().toStdString();
    item.fontSize = c.size->currentText().toStdString();
    item.textColor = ToRgb(c.text->Color());
    item.headerColor = ToRgb(c.headerColour->Color());
}

RssFeedReader* MakeFeedReader(QWidget* editor)
{
    auto* reader = new RssFeedReader(editor);
    // A busy cursor is shown on the editor while the reader is fetching, and cleared when it
    // stops.
    QObject::connect(reader, &RssFeedReader::ReadingChanged, editor, [editor](bool reading) {
        if (reading)
            editor->setCursor(Qt::BusyCursor);
        else
            editor->unsetCursor();
    });
    return reader;
}

namespace {

// The words of a feed preview that cannot be shown, as the page in the preview: the reason is the
// reader's, with what the feed's server said.
void ShowFeedFailure(CInternetView* view, const std::string& page, const std::string& why)
{
    const QString words = QStringLiteral("This feed cannot be shown: %1").arg(QString::fromStdString(why));
    QFile file(QString::fromStdString(page));
    // If the page cannot be written, the view is left as it was and nothing is shown.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body style=\"margin:12px;"
                                  "font-family:sans-serif;color:#303030;background:#e8e8e8\"><p>%1</p></body></html>")
                       .arg(words.toHtmlEscaped())
                       .toUtf8()) < 0)
        return;
    file.close();
    view->SetOutsideContent(true);
    view->SetUrl(page);
    view->SetScrollMode(0);
    view->OnInitialUpdate();
}

} // namespace

bool PreviewFeedPage(RssFeedReader* reader, CInternetView* view, const std::string& page, const RssFeederContent& item,
                     int scrollType, std::function<void(bool shown)> done)
{
    if (item.address.empty()) {
        // An empty address gets a notice and false, and done is never called. A true result means
        // the reading has started and done comes later.
        DataContext::Current().prompt->Notice(editorrules::kNoAddress);
        return false;
    }
    // The view may be destroyed before the reader replies; the QPointer turns null then and the
    // view steps are skipped, while done is still called.
    QPointer<CInternetView> shown(view);
    reader->Read(item.address, editorrules::RssFeederWriter(item), RssFeedReader::Make::Page,
                 [shown, page, scrollType, done](CRssHtmlWriter& writer, const std::string& error) {
                     // The page was made off this thread; only writing it out is left here.
                     if (!error.empty() || !writer.WriteFile(page)) {
                         // What cannot be shown says why, in words, never as a blank page.
                         if (shown)
                             ShowFeedFailure(shown, page, error.empty() ? writer.ErrorText() : error);
                         done(false);
                         return;
                     }
                     if (shown) {
                         // A page built from a feed is outside content: shown without a script of its own.
                         shown->SetOutsideContent(true);
                         shown->SetUrl(page);
                         shown->SetScrollMode(scrollType);
                         shown->OnInitialUpdate();
                     }
                     done(true);
                 });
    return true;
}

void EndFeedPreview(RssFeedReader* reader, CInternetView* view, const std::string& page)
{
    // Each step is skipped for a null reader, a null view or an empty page path. Cancelling first
    // keeps a late reply from showing a page after the view is cleared.
    if (reader)
        reader->Cancel();
    if (view) {
        view->SetUrl("about:blank");
        view->OnInitialUpdate();
    }
    if (!page.empty())
        QFile::remove(QString::fromStdString(page));
}

void FillPlaceholder(QWidget* placeholder, QWidget* view)
{
    auto* fill = new QVBoxLayout(placeholder);
    // Zero margins let the view fill the whole placeholder.
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view);
}

void ShowPreviewPage(CInternetView* view, const std::string& page)
{
    // A null view is ignored. The page is shown without scrolling.
    if (!view)
        return;
    view->SetUrl(page);
    view->SetScrollMode(0);
    view->OnInitialUpdate();
}

void ConnectSave(QAbstractButton* button, QDialog* dialog, std::function<void()> work)
{
    static const char* const kSaving = "savingNow";
    QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog, work = std::move(work)] {
        // A click is ignored while a save is running, for example a second click delivered during
        // a prompt inside work. It is also ignored once the dialog has been accepted.
        if (dialog->property(kSaving).toBool() || dialog->result() == QDialog::Accepted)
            return;
        const QPointer<QDialog> alive(dialog);
        dialog->setProperty(kSaving, true);
        // The destructor clears the flag however work ends, including by an exception. It does so
        // only if the dialog still exists. alive is declared first, so it outlives the reference
        // that done keeps to it.
        struct Done {
            const QPointer<QDialog>& dialog;
            ~Done()
            {
                if (dialog)
                    dialog->setProperty(kSaving, false);
            }
        } done{alive};
        work();
    });
}

bool Guarded(const std::function<void()>& work)
{
    // Only ado::Error is caught and shown as an error prompt with false returned; any other
    // exception passes to the caller.
    try {
        work();
        return true;
    } catch (const ado::Error& e) {
        DataContext::Current().prompt->Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
}

BannerFont MakeBannerFont(QWidget* parent)
{
    BannerFont f;
    f.fgPicker = new ColorPickerButton(parent);
    f.fgPicker->setObjectName(QStringLiteral("1053"));
    f.face = Combo(parent, "1054");
    f.face->setMinimumWidth(150);
    f.size = Combo(parent, "1055");
    f.style = MakeStyleButtons(parent);
    return f;
}

void PlaceBannerFont(QGridLayout* grid, QWidget* parent, const BannerFont& font, int row)
{
    grid->addWidget(new QLabel(QStringLiteral("Foreground Color"), parent), row, 0);
    grid->addWidget(font.fgPicker, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Font"), parent), row + 1, 0);
    grid->addWidget(font.face, row + 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Size"), parent), row + 1, 3);
    grid->addWidget(font.size, row + 1, 4);
    grid->addLayout(font.style.row, row + 2, 1, 1, 4);
}

BannerEffect MakeBannerEffect(QWidget* parent, int positionLow, const char* speedLabel)
{
    BannerEffect e;
    e.box = new QGroupBox(QStringLiteral("Effect"), parent);
    e.rows = new QGridLayout(e.box);
    e.behaviour = Combo(e.box, "1057");
    e.fade = Combo(e.box, "1032");
    e.direction = Combo(e.box, "1031");
    // positionLow sets the lowest value the arrows reach for the left and top positions; the
    // arrows stop at 1000 above.
    e.left = Spin(e.box, "1069", positionLow, 1000);
    e.top = Spin(e.box, "1067", positionLow, 1000);
    e.speed = Spin(e.box, "1068", 1, 10);
    e.delay = Spin(e.box, "1059", 0, 999);
    // Delay and Repeat are made hidden and left out of the rows below. An editor that wants them
    // shows them and adds its own rows.
    e.delay->hide();
    e.repeat = new QCheckBox(QStringLiteral("Repeat"), e.box);
    e.repeat->setObjectName(QStringLiteral("1066"));
    e.repeat->hide();
    const std::pair<const char*, QWidget*> rows[] = {
        {"Behavior", e.behaviour},         {"Fade Edge", e.fade},           {"Direction", e.direction},
        {"Left Position (pixel)", e.left}, {"Top Position (pixel)", e.top}, {speedLabel, e.speed},
    };
    for (const auto& [label, control] : rows)
        AddEffectRow(e, label, control);
    return e;
}

void AddEffectRow(const BannerEffect& effect, const char* label, QWidget* control)
{
    // An empty grid still counts one row.
    const int row = effect.rows->count() == 0 ? 0 : effect.rows->rowCount();
    effect.rows->addWidget(new QLabel(QString::fromLatin1(label), effect.box), row, 0);
    effect.rows->addWidget(control, row, 1);
}

CBannerPreviewWnd* MakeBannerPreview(QWidget* parent)
{
    auto* window = new CBannerPreviewWnd(parent);
    window->setObjectName(QStringLiteral("1157"));
    window->setMinimumSize(320, 180);
    return window;
}

BannerPreviewSettings ReadBanner(const BannerControls& c)
{
    BannerPreviewSettings s;
    // The preview's size is the window's current size, not a stored value. The text and picture
    // stay as the settings struct defaults them, for the caller to fill before ShowBanner.
    s.width = c.window->width();
    s.height = c.window->height();
    s.speed = c.effect.speed->value();
    s.behaviour = c.effect.behaviour->currentIndex();
    s.fade = c.effect.fade->currentIndex();
    s.left = c.effect.left->value();
    s.top = c.effect.top->value();
    const QColor fg = c.font.fgPicker->Color();
    const QColor bg = c.back->Color();
    s.textRed = fg.red();
    s.textGreen = fg.green();
    s.textBlue = fg.blue();
    s.backRed = bg.red();
    s.backGreen = bg.green();
    s.backBlue = bg.blue();
    s.direction = c.effect.direction->currentIndex();
    s.fontFace = c.font.face->currentText().toStdString();
    // A size text that is not a number gives 0.
    s.fontSize = std::atoi(c.font.size->currentText().toStdString().c_str());
    s.fontStyle = editorrules::BannerFontStyle(c.font.style.bold->isChecked(), c.font.style.italic->isChecked(),
                                               c.font.style.underline->isChecked());
    return s;
}

UpDownEdit::UpDownEdit(int low, int high, QWidget* parent) : QSpinBox(parent), m_low(low), m_high(high)
{
    // The box accepts any int when typed; only stepBy keeps to m_low..m_high.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setGroupSeparatorShown(false);
}

void UpDownEdit::SetArrows(int low, int high)
{
    m_low = low;
    m_high = high;
    updateGeometry();
}

void UpDownEdit::stepBy(int steps)
{
    // The sum is taken in long long, so a step from INT_MAX cannot overflow before the clamp. With
    // a range of 1..99 and a typed 500, one step up gives 99.
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, m_low, m_high)));
    // The whole value is selected after each step, so the next keystroke replaces it.
    selectAll();
}

QValidator::State UpDownEdit::validate(QString& text, int& pos) const
{
    // With a range that starts at 0 or above, a leading minus is refused while typing; everything
    // else goes to QSpinBox's check.
    if (m_low >= 0 && text.trimmed().startsWith(QLatin1Char('-')))
        return QValidator::Invalid;
    return QSpinBox::validate(text, pos);
}

QSize UpDownEdit::sizeHint() const
{
    // As QSpinBox measures itself, for the arrows' range, five digits and the value shown.
    ensurePolished();
    const QFontMetrics metrics(fontMetrics());
    int width = 0;
    // The width fits the longest text among the lower end or the value, and the upper end, the
    // value or 99999. A box is therefore never narrower than five digits.
    for (const int v : {std::min(m_low, value()), std::max({m_high, value(), 99999})})
        width = std::max(width, metrics.horizontalAdvance(textFromValue(v)));
    width += 2; // the cursor
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, lineEdit()->sizeHint().height()), this);
}

QSize UpDownEdit::minimumSizeHint() const { return sizeHint(); }

// Both arrows stay enabled at all times; stepBy clamps at the ends instead.
QAbstractSpinBox::StepEnabled UpDownEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

namespace {
// The faces the stored items name: the system's own three (fontconfig gives their stand-ins).
const char* const kClassicFaces[] = {"Arial", "Times New Roman", "Courier New"};
} // namespace

void FillFontList(QComboBox* combo, const std::string& current)
{
    // The three classic faces and the stored face are added so each can be selected even when the
    // system lacks it. Duplicates are removed before the case-insensitive sort.
    QStringList faces = QFontDatabase::families();
    for (const char* classic : kClassicFaces)
        faces << QString::fromLatin1(classic);
    if (!current.empty())
        faces << QString::fromStdString(current);
    faces.removeDuplicates();
    faces.sort(Qt::CaseInsensitive);
    for (const QString& face : faces)
        if (!face.startsWith('@'))
            combo->addItem(face);
}

void FillFontSizes(QComboBox* combo, const std::vector<std::string>& sizes, const std::string& current)
{
    combo->clear();
    for (const std::string& s : sizes)
        combo->addItem(QString::fromStdString(s));
    // A stored size the list lacks (a whole number of points) is offered in its place, so that a save
    // keeps it.
    const QString text = QString::fromStdString(current);
    bool isNumber = false;
    const int points = text.toInt(&isNumber);
    // Worked case: a stored "13" is missing from the standard list, so it is inserted before "14",
    // at index 5. Text that is not a number, or a value of 0 or below, is not added.
    if (isNumber && points > 0 && combo->findText(text, Qt::MatchFixedString) < 0) {
        int at = 0;
        while (at < combo->count() && combo->itemText(at).toInt() < points)
            ++at;
        combo->insertItem(at, text);
    }
    // Selection is by prefix: with "14" stored, "14" comes before "140" and is the one chosen.
    SelectPrefix(combo, current);
}

void SelectPrefix(QComboBox* combo, const std::string& text)
{
    // An empty text, or no match, selects the first item. An empty combo selects nothing (-1).
    const int at = text.empty() ? -1 : combo->findText(QString::fromStdString(text), Qt::MatchStartsWith);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void SelectExact(QComboBox* combo, const std::string& text)
{
    // Unlike SelectPrefix, the match must be exact and case-sensitive.
    const int at = combo->findText(QString::fromStdString(text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void ShowBanner(CBannerPreviewWnd& w, const BannerPreviewSettings& s)
{
    w.m_nWidth = s.width;
    w.m_nHeight = s.height;
    // The window is its own video owner for the preview.
    w.m_pVideoOwner = &w;
    w.m_strText = s.text;
    w.m_nSpeed = s.speed;
    w.m_nStatic = s.behaviour;
    w.m_nFade = s.fade;
    w.m_nX = s.left;
    w.m_nY = s.top;
    w.m_nTextRed = s.textRed;
    w.m_nTextGreen = s.textGreen;
    w.m_nTextBlue = s.textBlue;
    // Text and background are drawn fully opaque whatever the settings say.
    w.m_nTextAlpha = 255;
    w.m_nBackRed = s.backRed;
    w.m_nBackGreen = s.backGreen;
    w.m_nBackBlue = s.backBlue;
    w.m_nBackAlpha = 255;
    w.m_nDirection = s.direction;
    // An empty face keeps the window's current font name rather than clearing it.
    if (!s.fontFace.empty())
        w.m_strFontName = s.fontFace;
    w.m_nFontSize = s.fontSize;
    w.m_nFontStyle = s.fontStyle;
    // The picture is opened before Run, so the preview starts with it.
    w.OpenImage(s.picture);
    w.Run();
}

} // namespace editorcontrols
