#include "EditorControls.h"

#include "BannerPreviewSettings.h"
#include "CBannerPreviewWnd.h"
#include "CDialogHelper.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "DataContext.h"
#include "HistoryComboBox.h"
#include "RssFeedLoader.h"
#include "Prompt.h"
#include "Error.h"

#include <QButtonGroup>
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

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace editorcontrols {

QColor ToQColor(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

Rgb ToRgb(const QColor& c) { return Rgb{c.red(), c.green(), c.blue()}; }

void SetupEditor(QDialog* dialog, const char* caption, const char* name)
{
    dialog->setWindowTitle(QString::fromLatin1(caption));
    dialog->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    dialog->setFont(f);
}

QLineEdit* NameEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("1010"));
    e->setMaxLength(50);
    return e;
}

QLineEdit* DescEdit(QWidget* parent, const char* id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    e->setMaxLength(80);
    return e;
}

QPushButton* Button(QWidget* parent, const char* id, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(id));
    return b;
}

QSpinBox* Spin(QWidget* parent, const char* id, int low, int high)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(id));
    s->setRange(low, high);
    s->setGroupSeparatorShown(false);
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
    auto* group = new QButtonGroup(g.box);
    group->addButton(g.color, 0);
    group->addButton(g.picture, 1);
    g.picker = new ColorPickerButton(g.box);
    g.picker->setObjectName(QStringLiteral("1019"));
    g.path = PathStatic(g.box, "1016", 220);
    g.browse = Button(g.box, "1017");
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

StyleButtons MakeStyleButtons(QWidget* parent)
{
    StyleButtons s;
    s.bold = Button(parent, "1062", "B");
    s.italic = Button(parent, "1063", "I");
    s.underline = Button(parent, "1064", "U");
    s.row = new QHBoxLayout;
    for (QPushButton* b : {s.bold, s.italic, s.underline}) {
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
    QObject::connect(c.font, &QComboBox::activated, size, [size](int) {
        FillFontSizes(size, editorrules::FontSizes(false), size->currentText().toStdString());
    });
    return c;
}

void ShowFeedPage(const FeedPageControls& c, const RssFeederContent& item)
{
    CDialogHelper().SetupColorPicker(c.headerColour, ToQColor(item.headerColor));
    CDialogHelper().SetupColorPicker(c.text, ToQColor(item.textColor));
    c.address->LoadEntries(QStringLiteral("Addresses2"), QStringLiteral("HistoryComboEx"), true);
    FillFontList(c.font, item.fontName);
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

bool PreviewFeedPage(RssFeedLoader* loader, CInternetView* view, const std::string& page, const RssFeederContent& item,
                     int scrollType, std::function<void(bool shown)> done)
{
    if (item.address.empty()) {
        DataContext::Current().prompt->Notice(editorrules::kNoAddress);
        return false;
    }
    QPointer<CInternetView> shown(view);
    loader->Load(item.address, [shown, page, item, scrollType, done](const RssFeedLoader::Result& loaded) {
        if (!loaded.ok || !editorrules::WriteRssFeederPage(page, loaded.document, item)) {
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

void EndFeedPreview(CInternetView* view, const std::string& page)
{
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
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view);
}

bool Guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const ado::Error& e) {
        DataContext::Current().prompt->Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
}

BannerPreviewSettings ReadBanner(const BannerControls& c)
{
    BannerPreviewSettings s;
    s.width = c.window->width();
    s.height = c.window->height();
    s.speed = c.speed->value();
    s.behaviour = c.behaviour->currentIndex();
    s.fade = c.fade->currentIndex();
    s.left = c.left->value();
    s.top = c.top->value();
    const QColor fg = c.text->Color();
    const QColor bg = c.back->Color();
    s.textRed = fg.red();
    s.textGreen = fg.green();
    s.textBlue = fg.blue();
    s.backRed = bg.red();
    s.backGreen = bg.green();
    s.backBlue = bg.blue();
    s.direction = c.direction->currentIndex();
    s.fontFace = c.font->currentText().toStdString();
    s.fontSize = std::atoi(c.size->currentText().toStdString().c_str());
    s.fontStyle = editorrules::BannerFontStyle(c.style.bold->isChecked(), c.style.italic->isChecked(),
                                               c.style.underline->isChecked());
    return s;
}

UpDownEdit::UpDownEdit(int low, int high, QWidget* parent) : QSpinBox(parent), m_low(low), m_high(high)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setGroupSeparatorShown(false);
}

void UpDownEdit::stepBy(int steps)
{
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, m_low, m_high)));
    selectAll();
}

QAbstractSpinBox::StepEnabled UpDownEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

namespace {
// The faces the stored items name: the system's own three (fontconfig gives their stand-ins).
const char* const kClassicFaces[] = {"Arial", "Times New Roman", "Courier New"};
} // namespace

void FillFontList(QComboBox* combo, const std::string& current)
{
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
    SelectPrefix(combo, current);
}

void SelectPrefix(QComboBox* combo, const std::string& text)
{
    const int at = text.empty() ? -1 : combo->findText(QString::fromStdString(text), Qt::MatchStartsWith);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void SelectExact(QComboBox* combo, const std::string& text)
{
    const int at = combo->findText(QString::fromStdString(text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void ShowBanner(CBannerPreviewWnd& w, const BannerPreviewSettings& s)
{
    w.m_nWidth = s.width;
    w.m_nHeight = s.height;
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
    w.m_nTextAlpha = 255;
    w.m_nBackRed = s.backRed;
    w.m_nBackGreen = s.backGreen;
    w.m_nBackBlue = s.backBlue;
    w.m_nBackAlpha = 255;
    w.m_nDirection = s.direction;
    if (!s.fontFace.empty())
        w.m_strFontName = s.fontFace;
    w.m_nFontSize = s.fontSize;
    w.m_nFontStyle = s.fontStyle;
    w.OpenImage(s.picture);
    w.Run();
}

} // namespace editorcontrols
