#pragma once
// The movie and presentation part that the Flash and Power Point content editor and the Schedule
// dialog's Flash item editor share: the background colour (1164, label 1165) and "Keep Aspect Ratio"
// (1047, label 1166) of a movie, the Flash player control (989) filling its placeholder (1154), and the
// black presentation area in which the media preview window plays a PPTX package through the PPTX source
// filter; a package that cannot be shown leaves the area black with the reason in words over it. In
// Power Point mode the colour and aspect controls are hidden and no Flash control is made.
// The dialogs lay the controls out themselves.
#include "ColorText.h"

#include <string>

class CMediaPreviewWnd;
class CShockwaveFlash;
class ColorPickerButton;
class QCheckBox;
class QFrame;
class QLabel;
class QWidget;

class FlashPreviewPanel {
public:
    // `presentationId` names the presentation area (the dialogs' templates differ).
    FlashPreviewPanel(QWidget* parent, const char* presentationId);

    // The mode and the item's movie settings: the picker shows the colour and the check box the aspect
    // flag in both modes (hidden in Power Point mode, so a save keeps them); in Flash mode the Flash
    // control is made over the placeholder with that background colour and scale mode.
    void Setup(bool powerPoint, const Rgb& background, bool keepAspect);
    // Which area shows: the presentation area, or the Flash control's placeholder.
    void ShowPresentationArea(bool presentation);

    // The stored file, previewed once a stored item is open: a package in Power Point mode, the movie
    // in Flash mode.
    void PreviewStored(const std::string& path);
    // A file just chosen: a package plays in the presentation area (in either mode), a movie in the
    // Flash control; a Power Point item's file that is no package has no preview.
    void PreviewChosen(const std::string& path);

    Rgb Background() const;
    bool KeepAspect() const;
    void SetKeepAspect(bool keep);

    ColorPickerButton* Picker() const { return m_picker; }
    QLabel* ColourLabel() const { return m_colourLabel; }
    QCheckBox* AspectCheck() const { return m_chkAspect; }
    QLabel* AspectLabel() const { return m_aspectLabel; }
    QFrame* Placeholder() const { return m_placeholder; }
    QFrame* PresentationArea() const { return m_presentationArea; }
    CShockwaveFlash* Flash() const { return m_flash; }
    const CMediaPreviewWnd& Presentation() const { return *m_presentation; }
    // A presentation graph runs in the presentation area.
    bool PresentationRunning() const;
    // The words over the presentation area when its package cannot be shown (hidden otherwise).
    QLabel* PresentationWords() const { return m_presentationWords; }
    int PresentationOpens() const { return m_presentationOpens; }

private:
    void OpenPresentation(const std::string& path);

    bool m_powerPoint = false;
    QLabel* m_colourLabel = nullptr;
    ColorPickerButton* m_picker = nullptr;
    QLabel* m_aspectLabel = nullptr;
    QCheckBox* m_chkAspect = nullptr;
    QFrame* m_placeholder = nullptr;
    QFrame* m_presentationArea = nullptr;
    CMediaPreviewWnd* m_presentation = nullptr; // a child of the presentation area, which it draws into
    QLabel* m_presentationWords = nullptr;
    CShockwaveFlash* m_flash = nullptr;         // Flash mode only
    int m_presentationOpens = 0;
};
