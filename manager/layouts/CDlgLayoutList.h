#pragma once
// "Layout List": the saved layouts as a thumbnail grid, with Add, Edit and Delete; in picker mode also
// OK and Cancel, and OK returns the layout of the last pressed thumbnail with its zone count.
#include <QDialog>

#include <string>

class CPreviewGrid;
class QPushButton;

class CDlgLayoutList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgLayoutList(QWidget* parent = nullptr);

    int m_bPickMode = 0;
    // The result of OK in picker mode.
    std::string m_strLayoutName;
    int m_nZoneCount = 0;

    int exec() override;
    // Shows the buttons of the mode and fills the grid; exec() calls it.
    void Initialise();
    CPreviewGrid* Grid() const { return m_grid; }

    void OnAdd();
    void OnEdit(); // also a double click on a thumbnail
    void OnDelete();
    void OnOkButton();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceGrid();
    static void RefreshLayoutTab();

    CPreviewGrid* m_grid = nullptr;
    QWidget* m_frame = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    bool m_initialised = false;
};
