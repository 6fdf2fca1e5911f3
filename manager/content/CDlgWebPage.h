#pragma once
// The Web Page editor ("5"): a web address or the path of a local page, shown by a display unit for a
// duration, optionally scrolling. The address box remembers recent addresses ("Addresses"); Preview
// (and Enter) show the address in a live browser view that takes no input.
#include "CDlgContentBase.h"
#include "ContentRecords.h"
#include "EditorControls.h"

class CTestHtmlView;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CDlgWebPage : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgWebPage(QWidget* parent = nullptr);
    ~CDlgWebPage() override;

    int m_nScrollType = 0; // 0 none, 1 scroll down, 2 scroll right
    std::string m_strAddress;

    void SetItem(const WebPageContent& item);
    WebPageContent Item() const;

    void Initialise();
    int exec() override;

    void OnPreview();
    // Enter, or an address chosen from the list: Preview, then the address joins the history.
    void OnEnter();
    void OnOkButton();
    void OnApply();
    void OnBrowse();

    CTestHtmlView* View() const { return m_view; }
    int PreviewStarts() const { return m_previewStarts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateData(bool save);
    bool SaveContent();
    void StartView(bool withSteps);

    editorcontrols::NameFields m_names;
    editorcontrols::WebPageControls m_web;
    QSpinBox* m_spinDuration = nullptr;
    QSpinBox* m_spinDelay = nullptr;    // hidden: the preview's scroll steps
    QCheckBox* m_chkRepeat = nullptr;   // hidden
    QPushButton* m_btnBrowse = nullptr; // hidden
    CTestHtmlView* m_view = nullptr;
    bool m_initialised = false;
    int m_previewStarts = 0;
};
