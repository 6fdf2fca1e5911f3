#pragma once
// Control helpers the content editors share: the controls every editor builds the same way (name and
// description, buttons, number fields, the background choice, the style buttons), the font and size
// lists, the preview views that fill a placeholder, the banner preview's settings, and the guard that
// shows a database error at the dialog.
#include "ColorText.h"

#include <QColor>
#include <QSpinBox>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CBannerPreviewWnd;
class QAbstractButton;
class CInternetView;
class ColorPickerButton;
class HistoryComboBox;
class CDlgContentBase;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class RssFeedReader;
struct BannerPreviewSettings;
struct RssFeederContent;

namespace editorcontrols {

// The editors' number edit: an edit with an up-down control whose arrows stay within their range, while
// the edit keeps any whole number set or typed into it (a stored value beyond the range stays until the
// user changes it; a number below 0 is typed only where the range goes below 0). Change the arrows'
// range with SetArrows, never with QSpinBox's setRange, which would bound what the edit keeps.
class UpDownEdit : public QSpinBox {
public:
    UpDownEdit(int low, int high, QWidget* parent = nullptr);
    void SetArrows(int low, int high);
    void stepBy(int steps) override;
    QValidator::State validate(QString& text, int& pos) const override;
    // As wide as a spin box of the arrows' range (five digits at least, and the value shown).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int Low() const { return m_low; }
    int High() const { return m_high; }

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_low;
    int m_high;
};

QColor ToQColor(const Rgb& colour);
Rgb ToRgb(const QColor& colour);

// A text box holds at most what is stored for it (a width of the content table, ContentWidths.h): typing
// stops there, and a longer paste shows cut at once (the end of what came in is left out).
void HoldAtMost(QLineEdit* edit, size_t width);
void HoldAtMost(QComboBox* editable, size_t width);
void HoldAtMost(QPlainTextEdit* edit, size_t width);

// Caption, object name and the editors' font (Tahoma 8).
void SetupEditor(QDialog* dialog, const char* caption, const char* name);
// The content name (1010, at most the stored 50 characters) and the description (at most 80).
QLineEdit* NameEdit(QWidget* parent);
QLineEdit* DescEdit(QWidget* parent, const char* id);
// The content name and the description with their labels in rows `row` and `row + 1` of the editor's
// grid, the edits spanning `span` columns; `row` moves past them.
struct NameFields {
    QLineEdit* name = nullptr;
    QLineEdit* desc = nullptr;
};
NameFields AddNameRows(QGridLayout* grid, QWidget* parent, const char* descId, int& row, int span = 1);
// The name, the description and the duration between the controls and the editor's fields.
enum class Exchange { ToControls, FromControls };
void ExchangeNameFields(CDlgContentBase& editor, const NameFields& fields, QSpinBox* duration, Exchange way);
QPushButton* Button(QWidget* parent, const char* id, const char* text = "");
// A number edit (UpDownEdit) with the arrows' range.
UpDownEdit* Spin(QWidget* parent, const char* id, int low, int high);
QComboBox* Combo(QWidget* parent, const char* id);
// A sunken static that shows a path.
QLabel* PathStatic(QWidget* parent, const char* id, int minWidth);

// OK, Cancel and Apply with their icons, right-aligned; `leading` (Preview) stands at the left.
struct DialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* apply = nullptr;
    QHBoxLayout* row = nullptr;
};
DialogButtons MakeDialogButtons(QWidget* parent, const char* okId, const char* cancelId, const char* applyId,
                                QPushButton* leading = nullptr);

// The "Background" group: the Color radio (1015) with the picker (1019), the Picture radio (1014) with the
// path (1016) and its browse button (1017, disabled until Picture is chosen).
struct BackgroundGroup {
    QGroupBox* box = nullptr;
    QRadioButton* color = nullptr;
    QRadioButton* picture = nullptr;
    ColorPickerButton* picker = nullptr;
    QLabel* path = nullptr;
    QPushButton* browse = nullptr;
};
BackgroundGroup MakeBackgroundGroup(QWidget* parent);
// What the background radios do: Picture enables the browse button, Color disables it and empties the
// path; a picker that follows the choice is enabled the other way round.
enum class PickerFollows { No, Yes };
void ShowPictureChoice(const BackgroundGroup& g, PickerFollows picker);
void ShowColorChoice(const BackgroundGroup& g, PickerFollows picker);
// Asks for a picture file; a chosen one is shown in the label (true).
bool BrowsePicture(QWidget* dialog, QLabel* path);

// The push-like "B", "I", "U" check boxes (1062 to 1064) in a row.
struct StyleButtons {
    QPushButton* bold = nullptr;
    QPushButton* italic = nullptr;
    QPushButton* underline = nullptr;
    QHBoxLayout* row = nullptr;
};
StyleButtons MakeStyleButtons(QWidget* parent);

// ---- The picture editors (Image content, Image item) ----

// The "Foreground" group: the picture's path (1013) and its browse button (1005).
struct ForegroundGroup {
    QGroupBox* box = nullptr;
    QLabel* path = nullptr;
    QPushButton* browse = nullptr;
};
ForegroundGroup MakeForegroundGroup(QWidget* parent);

// The picture editors' "Background" group: the Picture radio (1014) with the path (1016) and its browse
// button (1017), then the Color radio (1015) with the picker (1019).
BackgroundGroup MakePictureBackgroundGroup(QWidget* parent);

// The "Effect" group: the transition list (1020) and its four parameter pairs, labels 1096, 1097, 1094,
// 1095 with the lists 1030, 1031, 1033, 1032 (filled by the effect chosen).
struct EffectGroup {
    QGroupBox* box = nullptr;
    QComboBox* effect = nullptr;
    QLabel* label[4] = {};
    QComboBox* param[4] = {};
};
EffectGroup MakeEffectGroup(QWidget* parent);
// The parameter pairs of the effect chosen: their labels get the effect's texts, the pairs show or hide,
// and the lists are filled again for it.
void ShowEffectParameters(const EffectGroup& g);

// The picture editors' preview page at `path`, from their groups: the foreground over the background
// colour or picture, with the effect chosen (the dialog helper's page, as the player writes it).
void WritePicturePreviewPage(const std::string& path, const ForegroundGroup& fg, const BackgroundGroup& bg,
                             const EffectGroup& effect);

// The area (1061) the preview's web view covers.
QFrame* MakePicturePreviewArea(QWidget* parent);

// Preview (1051), OK (1112), Cancel (2) and Apply (1027) with the picture editors' icons, which also go
// on both browse buttons; the picker starts black.
DialogButtons MakePictureEditorButtons(QWidget* parent, const ForegroundGroup& fg, const BackgroundGroup& bg,
                                       QPushButton** preview);

// ---- The clock editors (Digital Clock content, Clock item) ----

// The "Font" group: the foreground colour (1053), the face (1054) and size (1055) lists, the left (1009)
// and top (1067) positions in percent; the "Display Style" group: YMD (1047), Time (1048), Week (1050);
// and the area (1061) the clock page's view fills.
struct ClockGroups {
    QGroupBox* font = nullptr;
    ColorPickerButton* fgPicker = nullptr;
    QComboBox* face = nullptr;
    QComboBox* size = nullptr;
    UpDownEdit* left = nullptr;
    UpDownEdit* top = nullptr;
    QGroupBox* style = nullptr;
    QCheckBox* date = nullptr;
    QCheckBox* time = nullptr;
    QCheckBox* week = nullptr;
    QFrame* previewArea = nullptr;
};
ClockGroups MakeClockGroups(QWidget* parent);

// The "Scroll Type" group: "None" (1087), "Scroll Down" (1088), "Scroll Right" (1089).
QGroupBox* MakeScrollTypeGroup(QWidget* parent, QRadioButton* (&radios)[3]);
int CheckedIndex(QRadioButton* const (&radios)[3], int current);

// The controls of the web page editors (the Web Page content and item editors): the address with its
// history (1116) and Preview (1005) on one row of the grid, the preview view's placeholder (1083) on the
// next (both over four columns from `row`, which moves past them), and the "Scroll Type" group, which the
// caller places.
struct WebPageControls {
    HistoryComboBox* address = nullptr;
    QPushButton* preview = nullptr;
    QFrame* placeholder = nullptr;
    QGroupBox* scroll = nullptr;
    QRadioButton* scrollType[3] = {};
};
WebPageControls MakeWebPageControls(QWidget* parent, QGridLayout* grid, int& row);

// The controls of the feed page editors (the RSS Feeder content and item editors), laid out as rows of
// the grid over four columns from `row`: the address with its history (1116), the channel header (1028),
// the font (1054) and size (1055) lists, the text (1007) and header (1035) colours. A font chosen refills
// the sizes, keeping their text.
struct FeedPageControls {
    HistoryComboBox* address = nullptr;
    QPlainTextEdit* header = nullptr;
    QComboBox* font = nullptr;
    QComboBox* size = nullptr;
    ColorPickerButton* text = nullptr;
    ColorPickerButton* headerColour = nullptr;
};
FeedPageControls MakeFeedPageControls(QWidget* parent, QGridLayout* grid, int& row);
// The controls show the item's page: colours, font and size (the 49 sizes), channel header, and its
// address over the "Addresses2" history, which these editors read and never write.
void ShowFeedPage(const FeedPageControls& c, const RssFeederContent& item);
// The address (as typed), channel header, font, size and colours as the controls hold them.
void ReadFeedPage(const FeedPageControls& c, RssFeederContent& item);
// The reader of an editor's feed previews, a child of the editor: while it reads a feed, the editor shows
// the busy cursor (the window answers all the while).
RssFeedReader* MakeFeedReader(QWidget* editor);
// The feed page preview: fetches the item's feed (a file, or an http/https address) and makes its page
// off the window's thread (a preview asked for before is given up), writes it to `page` and shows it in
// the view, as outside content, with the scroll type; `done` then gets whether it was shown (a feed that
// cannot be read, or read without items, shows why in words in the view, without a message box). No
// answer comes for a preview given up.
// False, with "Please input Address" and nothing fetched, when the item has no address.
bool PreviewFeedPage(RssFeedReader* reader, CInternetView* view, const std::string& page, const RssFeederContent& item,
                     int scrollType, std::function<void(bool shown)> done);
// At the editor's close: a preview still being read is given up (nothing waits for it), the view leaves
// the feed page and the page file goes.
void EndFeedPreview(RssFeedReader* reader, CInternetView* view, const std::string& page);

// A view that fills a placeholder and takes no input. A web view starts on an empty page, so that it has
// its drawing surface before the dialog's window is made: a web view that first draws into a shown window
// has that window made again, which drops a modal dialog out of the modal chain (it takes no click while
// the dialog under it is modal) and moves it to the screen's corner.
void FillPlaceholder(QWidget* placeholder, QWidget* view);
template <typename View>
View* FillWithView(QWidget* placeholder, const char* id)
{
    auto* view = new View(placeholder);
    view->setObjectName(QString::fromLatin1(id));
    FillPlaceholder(placeholder, view);
    view->setEnabled(false);
    if constexpr (requires { view->setHtml(QString()); })
        view->setHtml(QString());
    return view;
}

// Shows a page written for the preview in the view, from its start and without scrolling (no view: nothing).
void ShowPreviewPage(CInternetView* view, const std::string& page);

// One OK, one save: connects a button whose work saves (OK, Apply) so that a click that comes while such
// work runs (a question of the save is open) or after the dialog was accepted does nothing; a double
// click on OK saves once.
void ConnectSave(QAbstractButton* button, QDialog* dialog, std::function<void()> work);

// Runs a database call of a command; a failure of the data layer is shown at the dialog (false).
bool Guarded(const std::function<void()>& work);

// ---- The banner editors (Text and RSS Text, as contents and as schedule items) ----

// The banner's font: the foreground colour (1053), the face (1054) and size (1055) lists, B/I/U.
struct BannerFont {
    ColorPickerButton* fgPicker = nullptr;
    QComboBox* face = nullptr;
    QComboBox* size = nullptr;
    StyleButtons style;
};
BannerFont MakeBannerFont(QWidget* parent);
// The Text editors' rows of the font from `row` on: the colour; the face and the size; the style buttons.
void PlaceBannerFont(QGridLayout* grid, QWidget* parent, const BannerFont& font, int row);

// The "Effect" group: Behavior (1057), Fade Edge (1032), Direction (1031), Left and Top Position in pixels
// (1069, 1067, `positionLow` to 1000), the scroll speed (1068, 1 to 10) labelled `speedLabel`, and the
// hidden delay (1059, 0 to 999) and Repeat (1066) that a save keeps.
struct BannerEffect {
    QGroupBox* box = nullptr;
    QGridLayout* rows = nullptr;
    QComboBox* behaviour = nullptr;
    QComboBox* fade = nullptr;
    QComboBox* direction = nullptr;
    UpDownEdit* left = nullptr;
    UpDownEdit* top = nullptr;
    UpDownEdit* speed = nullptr;
    UpDownEdit* delay = nullptr;
    QCheckBox* repeat = nullptr;
};
BannerEffect MakeBannerEffect(QWidget* parent, int positionLow, const char* speedLabel);
// One more labelled row at the end of the group (the content editors' Duration).
void AddEffectRow(const BannerEffect& effect, const char* label, QWidget* control);

// The banner preview (1157).
CBannerPreviewWnd* MakeBannerPreview(QWidget* parent);

// The controls of a banner editor that make the banner preview's settings.
struct BannerControls {
    BannerFont font;
    BannerEffect effect;
    ColorPickerButton* back = nullptr; // the background colour
    CBannerPreviewWnd* window = nullptr;
};
// The settings as the controls hold them (the text and the picture are the caller's).
BannerPreviewSettings ReadBanner(const BannerControls& c);

// Every font family of the screen once, sorted, with the system's three faces and the current face
// (a stored face this computer lacks stays choosable, so a save keeps it).
void FillFontList(QComboBox* combo, const std::string& current);
// Fills the size list with the sizes and selects the entry that begins with the text, else the first; a
// size that is a whole number above 0 and not in the list is added in its place and selected.
void FillFontSizes(QComboBox* combo, const std::vector<std::string>& sizes, const std::string& current);
// Selects the first entry that begins with the text (without regard to case), else entry 0.
void SelectPrefix(QComboBox* combo, const std::string& text);
// Selects the entry equal to the text, else entry 0.
void SelectExact(QComboBox* combo, const std::string& text);

// Gives the banner preview the settings (both colours opaque) and builds and runs its graph.
void ShowBanner(CBannerPreviewWnd& window, const BannerPreviewSettings& s);

} // namespace editorcontrols
