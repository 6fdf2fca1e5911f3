#pragma once
// The "Create Power Point" wizard: the type page, then the pages of the chosen mode, and Finish,
// which hands the pages to the PPTX writer library and saves the package where the operator says.
#include "PptxWizardPages.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class PresentationLibrary;
class Prompt;
class QLabel;
class QPushButton;
class QStackedWidget;

class CDlgCreateNewPPTX : public QDialog {
    Q_OBJECT
public:
    // The save choice: the chosen path, or "" when the operator cancelled. Tests put their own in place.
    using SaveChooser = std::function<std::string(QWidget* parent)>;

    CDlgCreateNewPPTX(PresentationLibrary& library, Prompt& prompt, QWidget* parent = nullptr);
    ~CDlgCreateNewPPTX() override;

    static void SetSaveChooser(SaveChooser chooser);

    void OnNext();
    void OnBack();
    void OnFinish();

    const PptxWizardState& State() const { return m_context.state; }
    int ActiveIndex() const;
    int PageCount() const;
    PptxWizardPage* ActivePage() const;

private:
    void BuildPages(PptxWizardMode mode);
    void RemovePagesAfterFirst();
    void ShowPage(int index);
    void ClearState() { m_context.state.Clear(); }

    PresentationLibrary& m_library;
    Prompt& m_prompt;
    PptxWizardContext m_context;
    CDlgSelectPPTXType* m_typePage;
    std::vector<PptxWizardPage*> m_pages; // the type page first
    QStackedWidget* m_stack;
    QLabel* m_caption;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_cancel;
    bool m_pagesBuilt = false;
};
