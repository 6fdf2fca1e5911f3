#pragma once
// The Web Page item editor: a web page item's address, scroll type, scroll steps ("Delay") and looping
// ("Repeat"), with its start and duration. The item's page shows at once in a web view that takes no
// input; Preview shows the address typed with the settings shown, and an address picked from the
// history list is previewed and moves to the top of the "Addresses" history.
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ItemEditorFrame.h"

class CInternetView;
class QCheckBox;
class QSpinBox;

class CDlgSchedWebPage : public ItemEditorDialog<CDlgContentBase> {
    Q_OBJECT
public:
    explicit CDlgSchedWebPage(QWidget* parent = nullptr);

    void Initialise() override;

    void OnPreview();
    // An address picked from the history: Preview, then the history is written with it on top.
    void OnHistoryPick();
    void OnOkButton();

    CInternetView* View() const { return m_view; }
    // How many times the view was sent to an address (at opening and on Preview).
    int PreviewStarts() const { return m_previewStarts; }

private:
    void ReadControls();

    editorcontrols::WebPageControls m_web;
    QSpinBox* m_spinDuration = nullptr;
    QSpinBox* m_editDelay = nullptr;
    QCheckBox* m_chkRepeat = nullptr;
    CInternetView* m_view = nullptr;
    bool m_initialised = false;
    int m_previewStarts = 0;
};
