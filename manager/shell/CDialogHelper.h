#pragma once
// The small jobs that the manager's editor dialogs share: filling their combo boxes from the string
// table, putting icons on their buttons, the content-type icons of the content and sequence lists,
// showing and hiding groups of transition-parameter controls, and driving the media slider. It holds
// no data; editors make one on the stack whenever they need it.
#include <QColor>
#include <QIcon>

#include <cstdint>
#include <string>
#include <vector>

class CInternetView;
class CMediaPreviewWnd;
class CMediaSlider;
class ColorPickerButton;
class QAbstractButton;
class QComboBox;
class QPushButton;
class QString;
class QWidget;
class QLabel;
class QSlider;
class QSpinBox;
class QWidget;

class CDialogHelper {
public:
    virtual ~CDialogHelper() = default;

    // ---- combo fills (each appends; none clears the list first) ----
    void FillScrollDirectionCombo(QComboBox* combo) const;
    void FillTextStyleCombo(QComboBox* combo) const;
    void FillEffectCombo(QComboBox* combo) const;
    // These three select item 0 afterwards.
    void FillDirectionCombo(QComboBox* combo) const;
    void FillNumberCombo(QComboBox* combo) const;
    // The parameters of the transition chosen in the effect combo.
    void FillEffectParam1Combo(const QComboBox* effect, QComboBox* param1) const;
    void FillEffectParam2Combo(const QComboBox* effect, QComboBox* param2) const;

    // ---- buttons and controls ----
    // The one button set-up: a flat button with an icon of `size` pixels from the icon resource.
    void SetupIconButton(QAbstractButton* button, int iconId, int size = 16) const;
    // A dialog's push button with its control id as object name, never the default button, set up as above.
    static QPushButton* IconButton(const QString& text, int iconId, const char* id, QWidget* parent, int size = 16);
    // The one colour-picker set-up: its colour, and the neutral default colour.
    void SetupColorPicker(ColorPickerButton* picker, const QColor& colour) const;
    // Null pickers and buttons are skipped here only.
    void SetTextEditorButtons(ColorPickerButton* picker1, const QColor& colour1, ColorPickerButton* picker2,
                              const QColor& colour2, QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3,
                              QAbstractButton* b4, QAbstractButton* b5) const;
    void SetFeedEditorButtons(QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3, QAbstractButton* b4) const;
    void SetVideoEditorButtons(QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3, QAbstractButton* b4,
                               QAbstractButton* b5, QAbstractButton* b6, QAbstractButton* b7) const;
    void SetImageEditorButtons(QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3, QAbstractButton* b4,
                               QAbstractButton* b5, ColorPickerButton* picker, QAbstractButton* b6,
                               const QColor& colour) const;
    void SetupScrollSpeedControls(QSpinBox* spin, QAbstractButton* b1, QAbstractButton* b2, QAbstractButton* b3,
                                  QAbstractButton* b4) const;
    // The two controls go to the bottom of the stacking order; the slider gets its groove widening of 10
    // and the thumb bitmap 201 (red is transparent).
    void SetupMediaSlider(QWidget* control1, QWidget* control2, CMediaSlider* slider, QWidget* parent) const;
    // Enables the first window by the flag and the second by its negation.
    void EnablePair(QWidget* first, QWidget* second, bool flag) const;
    // show1: windows 1 and 6; show2: 2 and 7; show3: 4 and 5; show4: 3 and 8.
    void ShowEffectParamControls(QWidget* w1, QWidget* w2, QWidget* w3, QWidget* w4, QWidget* w5, QWidget* w6,
                                 QWidget* w7, QWidget* w8, bool show1, bool show2, bool show3, bool show4) const;
    // The eleven content-type icons, image indexes 0 to 10 (the type codes "0" to "9", then "99").
    std::vector<QIcon> CreateContentTypeIcons() const;

    // ---- previews ----
    // The slider goes to maximum × position / duration (0 for a duration of 0); the label shows the
    // position as "MM:SS" (minutes counted modulo 60). Times in 100-nanosecond units.
    void UpdateSliderTime(QSlider* slider, int64_t position_100ns, int64_t duration_100ns, QLabel* label) const;
    // Opens the file in the media preview at full volume and writes its length in whole seconds (the
    // fraction cut off) into the duration field (a spin box or an edit).
    void OpenMediaPreview(CMediaPreviewWnd* preview, const std::string& path, QWidget* durationField) const;
    // The charset of a text preview page by the editor's language index; empty for an unknown index.
    static std::string CharsetForLanguage(int languageIndex);
    // The web preview: the view gets the address; with a scroll step of 10 or more it also takes the
    // step, the loop flag and the scroll mode of each checked option (0, 1, 2) and starts again.
    void ApplyWebPreview(QWidget* stepEdit, QAbstractButton* loop, QAbstractButton* option0, QAbstractButton* option1,
                         QAbstractButton* option2, CInternetView* view, const std::string& address) const;
    // Writes the text marquee page of a text item from the editor's controls and restarts the view's
    // scrolling; false (nothing else done) when the page cannot be opened. Controls are read by their
    // text (edits, combo boxes, labels) or checked state (buttons).
    bool WriteTextPreviewPage(const std::string& path, QAbstractButton* bold, QAbstractButton* italic,
                              QAbstractButton* underline, QComboBox* direction, QComboBox* behavior, int top_percent,
                              int scrollAmount_px, QWidget* delayEdit, QWidget* textEdit, QWidget* fontName,
                              QWidget* fontSize, ColorPickerButton* backColour, ColorPickerButton* textColour,
                              QAbstractButton* backColourCheck, const std::string& backPicture, CInternetView* view,
                              int languageIndex) const;
    // Writes the picture transition page of a picture item: picture B first, picture A (or the picker's
    // colour when the colour box is checked) second, the transition by the effect and its parameters.
    void WriteImagePreviewPage(const std::string& path, QWidget* pictureA, QWidget* pictureB,
                               QAbstractButton* colourCheck, ColorPickerButton* picker, QComboBox* effect,
                               QComboBox* param1, QComboBox* param2, QComboBox* param3, QWidget* durationEdit) const;
    // The text a control shows: edits, text editors, combo boxes, labels and buttons.
    static QString ControlText(const QWidget* control);
};
