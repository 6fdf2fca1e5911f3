/*
 * Runs a wizard whose pages sit in a stacked widget: the type page is always first, and the first
 * Next builds and appends the pages of the chosen mode, all sharing one context with the built
 * mode and the page state. Choosing another mode later removes those pages and clears the state.
 * Finish plays calls built from the state into the library, asks for a save path through a
 * replaceable chooser or a file dialog, writes the package when a path is given and always accepts
 * the dialog.
 */
#include "CDlgCreateNewPPTX.h"

#include "EditorFiles.h"
#include "PresentationCalls.h"
#include "Prompt.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

CDlgCreateNewPPTX::SaveChooser& Chooser()
{
    // A function-local static, so a chooser set once serves every wizard until it is replaced.
    static CDlgCreateNewPPTX::SaveChooser chooser;
    return chooser;
}

std::string AskSavePath(QWidget* parent)
{
    // An empty chooser falls through to the file dialog.
    if (Chooser())
        return Chooser()(parent);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromStdString(editorfiles::QtFilterOf("PPTX Files(*.pptx)|*.pptx||")));
    // The default suffix adds ".pptx" when the typed name lacks it.
    dialog.setDefaultSuffix(QStringLiteral("pptx"));
    // A cancelled dialog or no selected file gives "", which OnFinish reads as no save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

CDlgCreateNewPPTX::CDlgCreateNewPPTX(PresentationLibrary& library, Prompt& prompt, QWidget* parent)
    : QDialog(parent), m_library(library), m_prompt(prompt)
{
    setObjectName(QStringLiteral("CDlgCreateNewPPTX"));
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    layout->addWidget(m_caption);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = new QPushButton(QStringLiteral("< Back"), this);
    m_next = new QPushButton(QStringLiteral("Next >"), this);
    m_finish = new QPushButton(QStringLiteral("Finish"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_back->setObjectName(QStringLiteral("12323"));
    m_next->setObjectName(QStringLiteral("12324"));
    m_finish->setObjectName(QStringLiteral("12325"));
    m_cancel->setObjectName(QStringLiteral("2"));
    // Auto-default is off so Enter in a page field does not click a button merely because it had
    // focus.
    for (QPushButton* b : {m_back, m_next, m_finish, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, &CDlgCreateNewPPTX::OnBack);
    connect(m_next, &QPushButton::clicked, this, &CDlgCreateNewPPTX::OnNext);
    connect(m_finish, &QPushButton::clicked, this, &CDlgCreateNewPPTX::OnFinish);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Pages are always appended to m_pages and the stack together, so a stack index is also an
    // index into m_pages.
    m_typePage = new CDlgSelectPPTXType(m_context, m_stack);
    m_pages.push_back(m_typePage);
    m_stack->addWidget(m_typePage);
    // Finish appears only when Next leads to the last page.
    m_finish->hide();
    resize(640, 480);
    ShowPage(0);
}

// The page data lives as long as the wizard's window.
CDlgCreateNewPPTX::~CDlgCreateNewPPTX() { ClearState(); }

void CDlgCreateNewPPTX::SetSaveChooser(SaveChooser chooser) { Chooser() = std::move(chooser); }

int CDlgCreateNewPPTX::ActiveIndex() const { return m_stack->currentIndex(); }
int CDlgCreateNewPPTX::PageCount() const { return int(m_pages.size()); }
PptxWizardPage* CDlgCreateNewPPTX::ActivePage() const { return m_pages[size_t(ActiveIndex())]; }

void CDlgCreateNewPPTX::ShowPage(int index)
{
    m_stack->setCurrentIndex(index);
    PptxWizardPage* page = m_pages[size_t(index)];
    setWindowTitle(page->Caption());
    m_caption->setText(page->Caption());
    m_back->setEnabled(index > 0);
    // Called last so the page refills itself from the shared state each time it is shown.
    page->OnSetActive();
}

void CDlgCreateNewPPTX::BuildPages(PptxWizardMode mode)
{
    m_context.builtMode = mode;
    std::vector<PptxWizardPage*> pages;
    CDlgSetFontStyle* style = nullptr;
    // styled records the style page it makes so its colour can be shown once all pages exist.
    auto styled = [&] { return style = new CDlgSetFontStyle(m_context, m_stack); };
    switch (mode) {
    case PptxWizardMode::ImageOnly: pages = {new CDlgNewImageOnly(m_context, m_stack)}; break;
    case PptxWizardMode::TextOnly:
        pages = {new CDlgNewTextOnly(m_context, m_stack), styled(), new CDlgNewImageOnlyStepTwo(m_context, m_stack),
                 new CDlgNewSetBgColor(m_context, m_stack)};
        break;
    case PptxWizardMode::TextFromTextFile:
        pages = {new CDlgNewTextFromFile2(m_context, m_stack), styled(),
                 new CDlgNewImageOnlyStepTwo(m_context, m_stack), new CDlgNewSetBgColor(m_context, m_stack)};
        break;
    case PptxWizardMode::ImageAndText:
        pages = {new CDlgNewImageOnly(m_context, m_stack), styled(), new CDlgNewImageOnlyStepTwo(m_context, m_stack)};
        break;
    }
    // Image Only gets its delay page here, after the switch; counting the type page, Image Only
    // has 3 pages, Text Only and Text From Text File 5, Image + Text 4.
    if (mode == PptxWizardMode::ImageOnly)
        pages.push_back(new CDlgNewImageOnlyStepTwo(m_context, m_stack));
    for (PptxWizardPage* p : pages) {
        m_pages.push_back(p);
        m_stack->addWidget(p);
    }
    if (style)
        style->ShowCurrentColour();
}

void CDlgCreateNewPPTX::RemovePagesAfterFirst()
{
    // Pages go from the end, and the state is cleared with them since its entries belong to the
    // removed mode.
    while (m_pages.size() > 1) {
        PptxWizardPage* p = m_pages.back();
        m_pages.pop_back();
        m_stack->removeWidget(p);
        delete p;
        ClearState();
    }
}

void CDlgCreateNewPPTX::OnNext()
{
    const int active = ActiveIndex();
    // Index 1 is the first page of the mode, where images or pages are added; leaving it empty is
    // refused.
    if (m_context.state.Empty() && active == 1) {
        const bool pictures =
            m_context.builtMode == PptxWizardMode::ImageOnly || m_context.builtMode == PptxWizardMode::ImageAndText;
        m_prompt.Show(pictures ? "Please Add Image first" : "Please Add Page first", PromptButtons::Ok);
        return;
    }
    // Back on the type page with another mode: the pages and their data of the old mode go.
    if (m_pagesBuilt && m_typePage->SelectedMode() != m_context.builtMode) {
        RemovePagesAfterFirst();
        m_pagesBuilt = false;
    }
    if (!m_pagesBuilt) {
        BuildPages(m_typePage->SelectedMode());
        m_pagesBuilt = true;
    }
    // Already on the last page, there is nothing to advance to.
    if (active + 1 >= PageCount())
        return;
    // The buttons stay as this step sets them, also when the operator goes back.
    const bool finishNext = active + 1 == PageCount() - 1;
    m_next->setVisible(!finishNext);
    m_finish->setVisible(finishNext);
    ShowPage(active + 1);
}

void CDlgCreateNewPPTX::OnBack()
{
    if (ActiveIndex() > 0)
        ShowPage(ActiveIndex() - 1);
}

void CDlgCreateNewPPTX::OnFinish()
{
    // With no pages the dialog closes without writing anything.
    if (!m_context.state.Empty()) {
        // Calls are played into the library before the path is asked; the package is written only
        // when a path was chosen.
        PlayCalls(buildCalls(m_context.builtMode, m_context.state), m_library);
        const std::string chosen = AskSavePath(this);
        if (!chosen.empty()) {
            m_library.CreatePptx(PackagePath(chosen));
            ClearState();
        }
    }
    accept();
}
