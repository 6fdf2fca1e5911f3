#pragma once
// The seven pages of the "Create Power Point" wizard. Each page only wires its controls to the
// wizard's data (PptxWizardState) and to the page rules of PptxWizardState.h. Controls carry their
// ids as object names.
#include "PptxWizardState.h"

#include <QWidget>

class ColorPickerButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// What the pages share with the sheet: the data and the mode the page set was built for.
struct PptxWizardContext {
    PptxWizardState state;
    PptxWizardMode builtMode = PptxWizardMode::ImageOnly;
};

class PptxWizardPage : public QWidget {
    Q_OBJECT
public:
    PptxWizardPage(PptxWizardContext& context, QString caption, QWidget* parent = nullptr);
    // The caption is the wizard's title while the page is shown.
    const QString& Caption() const { return m_caption; }
    // Called each time the page is shown.
    virtual void OnSetActive() {}

protected:
    PptxWizardState& State() { return m_context.state; }
    PptxWizardMode Mode() const { return m_context.builtMode; }
    // A report-view list with single, full-row selection and the given columns.
    static QTreeWidget* MakeList(QWidget* parent);
    static void SetColumns(QTreeWidget* list, const QStringList& names, const QList<int>& widths);
    static void SelectRow(QTreeWidget* list, int row);
    static int SelectedRow(const QTreeWidget* list);

    PptxWizardContext& m_context;

private:
    QString m_caption;
};

// "Type of Power Point".
class CDlgSelectPPTXType : public PptxWizardPage {
    Q_OBJECT
public:
    explicit CDlgSelectPPTXType(PptxWizardContext& context, QWidget* parent = nullptr);
    PptxWizardMode SelectedMode() const { return m_mode; }

private:
    void OnBoxClicked(int index);
    QCheckBox* m_box[4];
    PptxWizardMode m_mode = PptxWizardMode::ImageOnly;
};

// "Select an Image": the pictures of modes Image Only and Image + Text.
class CDlgNewImageOnly : public PptxWizardPage {
    Q_OBJECT
public:
    explicit CDlgNewImageOnly(PptxWizardContext& context, QWidget* parent = nullptr);

private:
    void OnAdd();
    void OnDelete();
    void Refill(int select);
    QTreeWidget* m_list;
};

// "Text": typed text pages.
class CDlgNewTextOnly : public PptxWizardPage {
    Q_OBJECT
public:
    explicit CDlgNewTextOnly(PptxWizardContext& context, QWidget* parent = nullptr);

private:
    void OnAdd();
    void OnDelete();
    void Refill(int select);
    QPlainTextEdit* m_edit;
    QTreeWidget* m_list;
};

// "Text From File": pages imported from text files, with a preview of the last file added.
class CDlgNewTextFromFile2 : public PptxWizardPage {
    Q_OBJECT
public:
    explicit CDlgNewTextFromFile2(PptxWizardContext& context, QWidget* parent = nullptr);

private:
    void OnAdd();
    void OnDelete();
    void Refill();
    QPlainTextEdit* m_preview;
    QTreeWidget* m_list;
    int m_lastClicked = 0;
};

// "Adjust Delay Time": every mode.
class CDlgNewImageOnlyStepTwo : public PptxWizardPage {
    Q_OBJECT
public:
    explicit CDlgNewImageOnlyStepTwo(PptxWizardContext& context, QWidget* parent = nullptr);
    void OnSetActive() override;

private:
    void OnRowChanged();
    void OnDelayEdited(const QString& text);
    int DelayColumn() const;
    QTreeWidget* m_list;
    QLineEdit* m_delay;
    int m_selected = 0;
    bool m_shown = false;
    bool m_loading = false;
};

// "Set Background Color": modes Text Only and Text From Text File.
class CDlgNewSetBgColor : public PptxWizardPage {
    Q_OBJECT
public:
    explicit CDlgNewSetBgColor(PptxWizardContext& context, QWidget* parent = nullptr);
    void OnSetActive() override;

private:
    void OnRowChanged();
    void OnColourChanged(const QColor& colour);
    QTreeWidget* m_list;
    ColorPickerButton* m_picker;
    int m_selected = 0;
    bool m_loading = false;
};

// "Text Properties": the text style of each page (and its grid position, or its title).
class CDlgSetFontStyle : public PptxWizardPage {
    Q_OBJECT
public:
    explicit CDlgSetFontStyle(PptxWizardContext& context, QWidget* parent = nullptr);
    void OnSetActive() override;
    // The picker shows the current colour (after the sheet adds the pages).
    void ShowCurrentColour();

private:
    enum class Field { Left, Top, Size, Font, Colour, Bold, Italic, Underline, Title };
    void FillFonts();
    void OnRowChanged();
    void Store(Field field);
    void WriteRow(int page);
    int Page() const;
    QTreeWidget* m_list;
    QLineEdit* m_left;
    QLineEdit* m_top;
    QLabel* m_leftLabel;
    QLabel* m_topLabel;
    ColorPickerButton* m_picker;
    QComboBox* m_font;
    QLineEdit* m_size;
    QLineEdit* m_title;
    QLabel* m_titleLabel;
    QRadioButton* m_true[3];
    QRadioButton* m_false[3];
    ColourRef m_colour = kDefaultTextColour;
    int m_selected = 0;
    bool m_filling = false;
};
