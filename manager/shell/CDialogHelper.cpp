/*
 * Shared setup for the manager's editing dialogs: filling option combos from string-table ids or
 * fixed texts, giving buttons their resource icons, showing or enabling groups of controls, and
 * turning control contents into HTML preview pages or web previews. Control contents are read
 * through ControlText(), which accepts several widget types, and numbers are read through
 * LeadingDecimal on that text. The icon, visibility and preview methods accept null widget
 * pointers, skipping them or reading them as empty, unchecked, black or index -1. The
 * combo-filling methods expect real combos.
 */
#include "CDialogHelper.h"

#include "CMediaPreviewWnd.h"

#include "CHarbeckApp.h"
#include "CHtmlPageBuilder.h"
#include "CInternetView.h"
#include "CMediaSlider.h"
#include "ColorText.h"
#include "ColorPickerButton.h"
#include "ResourceIcons.h"
#include "StringTable.h"
#include "TextRules.h"

#include <QAbstractButton>
#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Adds the strings in list order, so a combo's index is the position of its id here. The effect
// switches below depend on that order.
void AddStrings(QComboBox* combo, std::initializer_list<unsigned> ids)
{
    for (unsigned id : ids)
        combo->addItem(QString::fromStdString(LoadResString(id)));
}

// A null button reads as unchecked.
bool Checked(const QAbstractButton* b) { return b && b->isChecked(); }

// Reads the number at the start of the control's text, as returned by ControlText().
int Number(const QWidget* control) { return LeadingDecimal(CDialogHelper::ControlText(control).toStdString()); }

// A null picker gives black. The colour is packed by ToColorRef from its red, green and blue
// parts.
uint32_t ColourValue(const ColorPickerButton* picker)
{
    const QColor c = picker ? picker->Color() : QColor(Qt::black);
    return ToColorRef(Rgb{c.red(), c.green(), c.blue()});
}

void AddTexts(QComboBox* combo, std::initializer_list<const char*> texts)
{
    for (const char* t : texts)
        combo->addItem(QString::fromLatin1(t));
}

} // namespace

void CDialogHelper::FillScrollDirectionCombo(QComboBox* combo) const
{
    AddStrings(combo, {61498, 61499, 61500, 61501});
}

void CDialogHelper::FillTextStyleCombo(QComboBox* combo) const
{
    AddStrings(combo, {61502, 61503, 61504, 61505, 61697});
}

void CDialogHelper::FillEffectCombo(QComboBox* combo) const
{
    AddStrings(combo, {61513, 61514, 61515, 61516, 61517, 61518, 61519, 61520});
}

// Unlike the three fillers above, this filler and the number filler also select the first entry.
void CDialogHelper::FillDirectionCombo(QComboBox* combo) const
{
    AddStrings(combo, {61531, 61532, 61533, 61534});
    combo->setCurrentIndex(0);
}

void CDialogHelper::FillNumberCombo(QComboBox* combo) const
{
    AddTexts(combo, {"1", "2", "3", "4"});
    combo->setCurrentIndex(0);
}

// The entries depend on the chosen effect: effects 0 and 4, and any index without a case, add
// nothing. Items are appended to what param1 already holds. For example, effect 2 adds "2", "4",
// "6", "8" and selects the first entry.
void CDialogHelper::FillEffectParam1Combo(const QComboBox* effect, QComboBox* param1) const
{
    switch (effect->currentIndex()) {
    case 1: AddStrings(param1, {61521, 61522, 61523, 61524, 61525}); break;
    case 2: AddTexts(param1, {"2", "4", "6", "8"}); break;
    case 3: AddTexts(param1, {"2", "4", "8", "12"}); break;
    case 5:
    case 7: AddStrings(param1, {61535, 61536}); break;
    case 6: AddTexts(param1, {"1", "2", "3", "4", "5"}); break;
    default: break;
    }
    param1->setCurrentIndex(0);
}

// Effects 1 and 5 share one two-entry list, and effect 2 gets the same four strings as
// FillDirectionCombo. Effects 0, 4, 7 and any other index add nothing.
void CDialogHelper::FillEffectParam2Combo(const QComboBox* effect, QComboBox* param2) const
{
    switch (effect->currentIndex()) {
    case 1:
    case 5: AddStrings(param2, {61526, 61527}); break;
    case 2: AddStrings(param2, {61531, 61532, 61533, 61534}); break;
    case 3: AddTexts(param2, {"2", "4", "8", "12"}); break;
    case 6: AddStrings(param2, {61537, 61538, 61539, 61540}); break;
    default: break;
    }
    param2->setCurrentIndex(0);
}

// The button is neither auto-default nor default, so Enter in the dialog presses no button and
// reaches the dialog's own key handling. The object name is the id the button can be found by.
QPushButton* CDialogHelper::IconButton(const QString& text, int iconId, const char* id, QWidget* parent, int size)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    b->setDefault(false);
    CDialogHelper().SetupIconButton(b, iconId, size);
    return b;
}

// Push buttons are drawn raised; tool buttons rise only under the mouse.
void CDialogHelper::SetupIconButton(QAbstractButton* button, int iconId, int size) const
{
    if (!button)
        return;
    button->setIcon(ResourceIcon(iconId, size));
    button->setIconSize(QSize(size, size));
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setFlat(false);
    else if (auto* tool = qobject_cast<QToolButton*>(button))
        tool->setAutoRaise(true);
    button->update();
}

// The picker's default colour is black, whatever colour it starts with.
void CDialogHelper::SetupColorPicker(ColorPickerButton* picker, const QColor& colour) const
{
    if (!picker)
        return;
    picker->SetColor(colour);
    picker->SetDefaultColor(QColor(0, 0, 0));
}

// Icons are assigned by argument position, so the caller's order of b1 to b5 decides which button
// shows which icon.
void CDialogHelper::SetTextEditorButtons(ColorPickerButton* picker1, const QColor& colour1, ColorPickerButton* picker2,
                                         const QColor& colour2, QAbstractButton* b1, QAbstractButton* b2,
                                         QAbstractButton* b3, QAbstractButton* b4, QAbstractButton* b5) const
{
    SetupColorPicker(picker1, colour1);
    SetupColorPicker(picker2, colour2);
    SetupIconButton(b1, 146);
    SetupIconButton(b2, 244);
    SetupIconButton(b3, 147);
    SetupIconButton(b4, 155);
    SetupIconButton(b5, 151);
}

void CDialogHelper::SetFeedEditorButtons(QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3,
                                         QAbstractButton* b4) const
{
    SetupIconButton(b1, 147);
    SetupIconButton(b2, 155);
    SetupIconButton(b3, 151);
    SetupIconButton(b4, 244);
}

void CDialogHelper::SetVideoEditorButtons(QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3,
                                          QAbstractButton* b4, QAbstractButton* b5, QAbstractButton* b6,
                                          QAbstractButton* b7) const
{
    SetupIconButton(b1, 206, 32);
    SetupIconButton(b2, 209, 32);
    SetupIconButton(b3, 210, 32);
    SetupIconButton(b4, 146);
    SetupIconButton(b5, 147);
    SetupIconButton(b6, 155);
    SetupIconButton(b7, 151);
}

void CDialogHelper::SetImageEditorButtons(QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3,
                                          QAbstractButton* b4, QAbstractButton* b5, ColorPickerButton* picker,
                                          QAbstractButton* b6, const QColor& colour) const
{
    SetupIconButton(b1, 147);
    SetupIconButton(b2, 155);
    SetupIconButton(b3, 151);
    SetupIconButton(b4, 146);
    SetupIconButton(b5, 146);
    SetupColorPicker(picker, colour);
    SetupIconButton(b6, 244);
}

void CDialogHelper::SetupScrollSpeedControls(QSpinBox* spin, QAbstractButton* b1, QAbstractButton* b2,
                                             QAbstractButton* b3, QAbstractButton* b4) const
{
    // The range is 10 to 500, and the spin box clamps a value outside it.
    if (spin)
        spin->setRange(10, 500);
    SetupIconButton(b1, 147);
    SetupIconButton(b2, 155);
    SetupIconButton(b3, 151);
    SetupIconButton(b4, 244);
}

void CDialogHelper::SetupMediaSlider(QWidget* control1, QWidget* control2, CMediaSlider* slider, QWidget*) const
{
    // Lowering puts each control at the bottom of its parent's stacking order, so sibling widgets
    // draw over it.
    for (QWidget* w : {control1, control2})
        if (w)
            w->lower();
    if (slider) {
        slider->SetWidening(10);
        slider->LoadThumbBitmap(201, QColor(255, 0, 0), false);
    }
}

// The two controls always end opposite: a true flag enables the first and disables the second.
void CDialogHelper::EnablePair(QWidget* first, QWidget* second, bool flag) const
{
    if (first)
        first->setEnabled(flag);
    if (second)
        second->setEnabled(!flag);
}

void CDialogHelper::ShowEffectParamControls(QWidget* w1, QWidget* w2, QWidget* w3, QWidget* w4, QWidget* w5,
                                            QWidget* w6, QWidget* w7, QWidget* w8, bool show1, bool show2, bool show3,
                                            bool show4) const
{
    // Each flag drives a pair of widgets that is not in argument order: show1 drives w1 and w6,
    // show2 drives w2 and w7, show3 drives w4 and w5, and show4 drives w3 and w8.
    const auto show = [](QWidget* a, QWidget* b, bool on) {
        for (QWidget* w : {a, b})
            if (w)
                w->setVisible(on);
    };
    show(w1, w6, show1);
    show(w2, w7, show2);
    show(w4, w5, show3);
    show(w3, w8, show4);
}

std::vector<QIcon> CDialogHelper::CreateContentTypeIcons() const
{
    std::vector<QIcon> icons;
    // Eleven icons in a fixed order; a list's image index is a position in this vector.
    for (int id : {233, 234, 144, 344, 224, 232, 362, 383, 389, 393, 367})
        icons.push_back(ResourceIcon(id, 32));
    return icons;
}

void CDialogHelper::UpdateSliderTime(QSlider* slider, int64_t position_100ns, int64_t duration_100ns,
                                     QLabel* label) const
{
    if (slider) {
        // Times are in 100 ns units. The multiplication comes before the division to keep
        // precision: with a maximum of 1000, 15 s into 60 s gives 1000 * 150,000,000 / 600,000,000
        // = 250. A zero duration puts the slider at 0.
        const int64_t pos = duration_100ns == 0 ? 0 : int64_t(slider->maximum()) * position_100ns / duration_100ns;
        slider->setValue(static_cast<int>(pos));
    }
    if (label) {
        const int64_t seconds = position_100ns / 10'000'000;
        // Minutes wrap at 60 and hours are dropped, so 3725 s shows "02:05".
        label->setText(QStringLiteral("%1:%2")
                           .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    }
}

void CDialogHelper::OpenMediaPreview(CMediaPreviewWnd* preview, const std::string& path, QWidget* durationField) const
{
    if (!preview)
        return;
    preview->OpenFile(path);
    // The preview plays muted.
    preview->SetVolume(0);
    media::LONGLONG length = 0;
    preview->GetDuration(&length);
    // Whole seconds, truncated: 157,000,000 units give 15.
    const int seconds = int(length / 10'000'000);
    // Only a spin box or a line edit receives the duration; any other field is left as it is.
    if (auto* spin = qobject_cast<QSpinBox*>(durationField))
        spin->setValue(seconds);
    else if (auto* edit = qobject_cast<QLineEdit*>(durationField))
        edit->setText(QString::number(seconds));
}

std::string CDialogHelper::CharsetForLanguage(int languageIndex)
{
    // Indexes 2 and 6 both give iso-8859-1, and an index outside 0 to 6 gives an empty charset
    // name.
    switch (languageIndex) {
    case 0: return "gb2312";
    case 1: return "big5";
    case 2: return "iso-8859-1";
    case 3: return "iso-2022-jp";
    case 4: return "euc-kr";
    case 5: return "windows-874";
    case 6: return "iso-8859-1";
    default: return {};
    }
}

QString CDialogHelper::ControlText(const QWidget* control)
{
    // A null control, or a widget type not listed below, reads as an empty string.
    if (!control)
        return {};
    if (const auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (const auto* t = qobject_cast<const QTextEdit*>(control))
        return t->toPlainText();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(control))
        return t->toPlainText();
    if (const auto* c = qobject_cast<const QComboBox*>(control)) {
        // A list showing a kept value it does not offer (as its placeholder) reads as that value.
        if (c->currentIndex() < 0 && !c->isEditable())
            return c->placeholderText();
        return c->currentText();
    }
    if (const auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->text();
    if (const auto* s = qobject_cast<const QSpinBox*>(control))
        return QString::number(s->value());
    return {};
}

void CDialogHelper::ApplyWebPreview(QWidget* stepEdit, QAbstractButton* loop, QAbstractButton* option0,
                                    QAbstractButton* option1, QAbstractButton* option2, CInternetView* view,
                                    const std::string& address) const
{
    if (!view)
        return;
    const int step = Number(stepEdit);
    // The URL is set whatever the step. For example, a step of 5 sets only the URL and also skips
    // OnInitialUpdate.
    view->SetUrl(address);
    if (step < 10)
        return; // the earlier scroll settings stay
    view->SetScrollSteps(step);
    view->SetLoop(Checked(loop) ? 1 : 0);
    int mode = 0;
    // Each checked option sets its position (0, 1 or 2) as the scroll mode. With several checked
    // the last one wins, and with none checked the mode is not set here.
    for (QAbstractButton* option : {option0, option1, option2}) {
        if (Checked(option))
            view->SetScrollMode(mode);
        ++mode;
    }
    view->OnInitialUpdate();
}

bool CDialogHelper::WriteTextPreviewPage(const std::string& path, QAbstractButton* bold, QAbstractButton* italic,
                                         QAbstractButton* underline, QComboBox* direction, QComboBox* behavior,
                                         int top_percent, int scrollAmount_px, QWidget* delayEdit, QWidget* textEdit,
                                         QWidget* fontName, QWidget* fontSize, ColorPickerButton* backColour,
                                         ColorPickerButton* textColour, QAbstractButton* backColourCheck,
                                         const std::string& backPicture, CInternetView* view, int languageIndex) const
{
    CHtmlPageBuilder page;
    // Returns false only when the page cannot be opened, and then nothing is written.
    if (!page.OpenPage(path, CharsetForLanguage(languageIndex)))
        return false;
    page.SetBold(Checked(bold) ? 1 : 0);
    page.SetItalic(Checked(italic) ? 1 : 0);
    page.SetUnderline(Checked(underline) ? 1 : 0);
    // A missing combo passes -1 as the direction or behaviour.
    page.SetDirection(direction ? direction->currentIndex() : -1);
    page.SetBehavior(behavior ? behavior->currentIndex() : -1);
    page.m_textTop_percent = top_percent;
    page.m_scrollAmount_px = scrollAmount_px;
    page.m_scrollDelay_ms = Number(delayEdit);
    page.SetText(ControlText(textEdit).toStdString());
    const QString face = ControlText(fontName);
    // An empty font name or size leaves the page builder's own value.
    if (!face.isEmpty())
        page.SetFontName(face.toStdString());
    const QString size = ControlText(fontSize);
    if (!size.isEmpty())
        page.m_fontSize = LeadingDecimal(size.toStdString());
    page.SetTextColor(ColourValue(textColour));
    page.SetBackColor(ColourValue(backColour));
    // The background picture is used only when the background-colour box is unchecked.
    if (!Checked(backColourCheck))
        page.SetBackPicture(backPicture);
    page.WriteTextPage();
    // The text is written before the view's scroll mode is reset to 0 and the page is closed.
    if (view)
        view->SetScrollMode(0);
    page.ClosePage();
    return true;
}

void CDialogHelper::WriteImagePreviewPage(const std::string& path, QWidget* pictureA, QWidget* pictureB,
                                          QAbstractButton* colourCheck, ColorPickerButton* picker, QComboBox* effect,
                                          QComboBox* param1, QComboBox* param2, QComboBox* param3,
                                          QWidget* durationEdit) const
{
    CHtmlPageBuilder page;
    page.OpenPage(path, "iso-8859-1");
    // The preview shows the transition into the picture and then the picture, never a long background.
    page.SetTransitionIntoFirstImage(true);
    std::string a = ControlText(pictureA).toStdString();
    std::string b = ControlText(pictureB).toStdString();
    // Backslashes become forward slashes, so C:\media\a.jpg is written as C:/media/a.jpg.
    std::replace(a.begin(), a.end(), '\\', '/');
    std::replace(b.begin(), b.end(), '\\', '/');
    // With the colour box checked, the page gets a background colour instead of pictureA. pictureB
    // is always the first image.
    if (Checked(colourCheck))
        page.SetImagePageBackColor(ColourValue(picker));
    else
        page.SetSecondImage(a);
    page.SetFirstImage(b);

    // A missing combo reads as index -1; for the effect combo that falls to the default case, and
    // no transition is set.
    const auto index = [](const QComboBox* c) { return c ? c->currentIndex() : -1; };
    const int p1 = index(param1);
    const int p2 = index(param2);
    switch (index(effect)) {
    case 0: page.SetTransition(std::string()); break;
    case 1: page.SetIris(p1, p2); break;
    case 2: page.SetBlinds(p1, p2); break;
    // The checkerboard also takes the duration field's leading number and the third parameter's
    // index.
    case 3: page.SetCheckerboard(p1, p2, Number(durationEdit), index(param3)); break;
    case 4: page.SetRandomDissolve(); break;
    case 5: page.SetBarn(p1, p2); break;
    // The selection, as the player reads the stored item (the shown number is one more, and the page adds
    // one of its own).
    case 6: page.SetStrips(p1, p2); break;
    case 7: page.SetRandomBars(p1); break;
    default: break;
    }
    page.WriteImagePage();
    page.ClosePage();
}
