#pragma once
// The banner item editors: a Text item (a typed text) and an RSS Text item (the titles and descriptions
// of a feed), each drawn over a background colour or picture with its font, size, style, behaviour, fade
// edge, direction, position and speed, and previewed through the banner preview (picture source and
// marquee) on Preview.
#include "BannerPreviewSettings.h"
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ItemEditorFrame.h"

class CBannerPreviewWnd;
class HistoryComboBox;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class RssFeedReader;

class CDlgSchedBanner : public ItemEditorDialog<CDlgContentBase> {
    Q_OBJECT
public:
    void Initialise() override;

    void OnColorChoice();
    void OnPictureChoice();
    void OnBrowsePicture();
    virtual void OnPreview() = 0;
    virtual void OnOkButton() = 0;

    // What the last preview showed, and how many previews ran.
    const BannerPreviewSettings& LastPreview() const { return m_lastPreview; }
    int PreviewCount() const { return m_previewCount; }

signals:
    void PreviewDone(bool shown);

protected:
    CDlgSchedBanner(QWidget* parent, const char* caption, const char* name, int durationLow, bool behaviourStay);
    // The kind's own controls from the values, after the common ones.
    virtual void InitialiseKind() {}
    // The controls into the values (the common ones).
    void ReadControls();
    // Shows the banner with the text.
    void ShowBanner(const std::string& text);
    // The start of OK: false (the editor stays, with its message) for a picture background without a file.
    bool CheckBackground();
    // The end of OK: colours, font and lists, start parts; closes.
    void Finish();

    QGridLayout* m_contentLayout = nullptr; // the kind's own controls go here
    editorcontrols::BackgroundGroup m_bg;
    editorcontrols::BannerControls m_banner;
    QSpinBox* m_spinDuration = nullptr;
    bool m_behaviourStay;
    bool m_initialised = false;
    BannerPreviewSettings m_lastPreview;
    int m_previewCount = 0;
};

// Type code "1": the text typed into the editor.
class CDlgSchedText : public CDlgSchedBanner {
    Q_OBJECT
public:
    explicit CDlgSchedText(QWidget* parent = nullptr);
    void OnPreview() override;
    void OnOkButton() override;

protected:
    void InitialiseKind() override;

private:
    QPlainTextEdit* m_editText = nullptr;
};

// Type code "9": the text of a feed, read on Preview without blocking the editor (a later Preview or the
// close gives up a reading still running).
class CDlgSchedRssText : public CDlgSchedBanner {
    Q_OBJECT
public:
    explicit CDlgSchedRssText(QWidget* parent = nullptr);
    void OnPreview() override;
    void OnOkButton() override;
    void done(int result) override;
    RssFeedReader* Reader() const { return m_reader; }

protected:
    void InitialiseKind() override;

private:
    HistoryComboBox* m_address = nullptr;
    QRadioButton* m_radioShow[3] = {};
    QSpinBox* m_spinItems = nullptr;
    QLineEdit* m_editPrefix = nullptr;
    QLineEdit* m_editSuffix = nullptr;
    RssFeedReader* m_reader = nullptr;
};
