/*
 * Builds and drives the preview part shared by the Flash, Power Point and Schedule editors. The
 * constructor makes the colour and aspect controls and the placeholder frame. It also makes a
 * black presentation area holding a hidden media preview window and a hidden label for failure
 * text, and wires the picker and check box to the Flash control. Setup fixes the mode and, in
 * Flash mode only, makes the Flash control once inside the placeholder. PreviewStored and
 * PreviewChosen route a path, by what PreviewOfFile reports, to the presentation window or the
 * Flash control, and ShowPresentationArea swaps which of the two frames shows.
 */
#include "FlashPreviewPanel.h"

#include "CDialogHelper.h"
#include "CMediaPreviewWnd.h"
#include "CShockwaveFlash.h"
#include "ColorPickerButton.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

using namespace editorrules;
using editorcontrols::ToQColor;
using editorcontrols::ToRgb;

namespace {
// The presentation plays at the size the player gives a PowerPoint zone's frames.
constexpr int kPresentationWidth = 1024;
// Every OpenPresentation passes this 1024 by 768 size.
constexpr int kPresentationHeight = 768;
} // namespace

FlashPreviewPanel::FlashPreviewPanel(QWidget* parent, const char* presentationId)
{
    m_colourLabel = new QLabel(QStringLiteral("Background Color"), parent);
    m_colourLabel->setObjectName(QStringLiteral("1165"));
    m_picker = new ColorPickerButton(parent);
    m_picker->setObjectName(QStringLiteral("1164"));
    m_aspectLabel = new QLabel(QStringLiteral("Keep Aspect Ratio"), parent);
    m_aspectLabel->setObjectName(QStringLiteral("1166"));
    m_chkAspect = new QCheckBox(parent);
    m_chkAspect->setObjectName(QStringLiteral("1047"));
    m_placeholder = new QFrame(parent);
    m_placeholder->setObjectName(QStringLiteral("1154"));
    m_presentationArea = new QFrame(parent);
    const QString areaId = QString::fromLatin1(presentationId);
    m_presentationArea->setObjectName(areaId);
    // The selector names this object only, so the black background does not reach child widgets
    // such as the words label, which sets its own.
    m_presentationArea->setStyleSheet(QStringLiteral("QFrame#%1 { background: black; }").arg(areaId));
    m_presentation = new CMediaPreviewWnd(m_presentationArea);
    m_presentation->hide();
    // The area frame is given as the video owner, the widget the presentation is shown in.
    m_presentation->m_pVideoOwner = m_presentationArea;
    // Why a package shows nothing, in words over the black area (never a blank white slide).
    m_presentationWords = new QLabel(m_presentationArea);
    m_presentationWords->setObjectName(areaId + QStringLiteral("Words"));
    m_presentationWords->setAlignment(Qt::AlignCenter);
    m_presentationWords->setWordWrap(true);
    m_presentationWords->setStyleSheet(QStringLiteral("QLabel { color: #c8c8c8; background: black; padding: 12px; }"));
    m_presentationWords->hide();
    // A zero-margin layout makes the words label fill the whole area, so its centred text sits
    // over the black.
    auto* area = new QVBoxLayout(m_presentationArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(m_presentationWords);
    // The label is the receiver, so the connection ends with it. Each failure replaces the text,
    // and raise puts the label above its siblings in the area.
    QObject::connect(
        m_presentation, &CMediaPreviewWnd::PresentationCannotShow, m_presentationWords, [this](const QString& why) {
            m_presentationWords->setText(QStringLiteral("This presentation cannot be shown: %1.").arg(why));
            m_presentationWords->show();
            m_presentationWords->raise();
        });

    QObject::connect(m_picker, &ColorPickerButton::ColorChanged, m_picker, [this](const QColor& c) {
        // Until Setup makes a Flash control, and always in Power Point mode, a colour or aspect
        // change only updates the control itself.
        if (m_flash)
            m_flash->SetBackgroundColor(FlashBackground(ToRgb(c)));
    });
    QObject::connect(m_chkAspect, &QCheckBox::clicked, m_chkAspect, [this] {
        if (m_flash)
            m_flash->SetScaleMode(FlashScaleMode(m_chkAspect->isChecked()));
    });
}

void FlashPreviewPanel::Setup(bool powerPoint, const Rgb& background, bool keepAspect)
{
    m_powerPoint = powerPoint;
    // In Power Point mode these controls are hidden but still get the item's values below, so
    // Background and KeepAspect return them unchanged.
    for (QWidget* w : {static_cast<QWidget*>(m_picker), static_cast<QWidget*>(m_chkAspect),
                       static_cast<QWidget*>(m_colourLabel), static_cast<QWidget*>(m_aspectLabel)})
        w->setVisible(!powerPoint);
    CDialogHelper().SetupColorPicker(m_picker, ToQColor(background));
    m_chkAspect->setChecked(keepAspect);
    // Returns before making a Flash control in Power Point mode and on any later Setup, so at most
    // one control and one placeholder layout are made.
    if (powerPoint || m_flash)
        return;
    m_flash = new CShockwaveFlash(m_placeholder);
    m_flash->setObjectName(QStringLiteral("989"));
    auto* fill = new QVBoxLayout(m_placeholder);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_flash);
    m_flash->SetBackgroundColor(FlashBackground(background));
    m_flash->SetScaleMode(FlashScaleMode(keepAspect));
}

void FlashPreviewPanel::ShowPresentationArea(bool presentation)
{
    // The Flash control fills the placeholder; the presentation area takes the same place.
    m_placeholder->setVisible(!presentation && m_flash);
    m_presentationArea->setVisible(presentation || !m_flash);
}

void FlashPreviewPanel::OpenPresentation(const std::string& path)
{
    // Every open is counted, failed ones included, and old failure words are hidden before the new
    // package tries.
    ++m_presentationOpens;
    m_presentationWords->hide();
    m_presentation->OpenPresentation(path, kPresentationWidth, kPresentationHeight);
}

void FlashPreviewPanel::PreviewStored(const std::string& path)
{
    if (m_powerPoint) {
        // A stored Power Point file that is no package gets no preview. A stored movie loads with
        // the colour and scale that Setup gave the control.
        if (PreviewOfFile(path, true) == FlashPreview::Presentation)
            OpenPresentation(path);
    } else if (m_flash) {
        m_flash->LoadMovie(0, path);
    }
}

void FlashPreviewPanel::PreviewChosen(const std::string& path)
{
    switch (PreviewOfFile(path, m_powerPoint)) {
    case FlashPreview::Presentation:
        ShowPresentationArea(true);
        OpenPresentation(path);
        break;
    case FlashPreview::Movie:
        // Any running presentation closes before a movie shows, so only one preview plays.
        m_presentation->ClosePresentation();
        m_presentationWords->hide();
        ShowPresentationArea(false);
        // In Power Point mode there is no Flash control, so a movie file only closes the
        // presentation and leaves the area showing.
        if (!m_flash)
            break;
        // Quality, colour and scale are applied again from the current controls, since they may
        // have changed after Setup.
        m_flash->SetQuality(1);
        m_flash->SetBackgroundColor(FlashBackground(ToRgb(m_picker->Color())));
        m_flash->SetScaleMode(FlashScaleMode(m_chkAspect->isChecked()));
        m_flash->LoadMovie(0, path);
        break;
    case FlashPreview::None:
        // With no preview the presentation stops and its words are cleared, but whichever frame
        // was showing stays visible.
        m_presentation->ClosePresentation();
        m_presentationWords->hide();
        break;
    }
}

Rgb FlashPreviewPanel::Background() const { return ToRgb(m_picker->Color()); }

bool FlashPreviewPanel::KeepAspect() const { return m_chkAspect->isChecked(); }

void FlashPreviewPanel::SetKeepAspect(bool keep) { m_chkAspect->setChecked(keep); }

// Asks the media preview window for its graph. This says nothing about whether the failure words
// are showing.
bool FlashPreviewPanel::PresentationRunning() const { return m_presentation->PresentationGraph() != nullptr; }
