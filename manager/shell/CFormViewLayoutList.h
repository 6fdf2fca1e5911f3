#pragma once
#include "CListFormView.h"

class CPreviewGrid;
class QFrame;

// The Layout list tab: every layout of layout.dcm as a thumbnail of its saved picture in the grid
// "ClipArea", with New, Edit and Delete.
class CFormViewLayoutList : public CListFormView {
    Q_OBJECT
public:
    CFormViewLayoutList(CHarbeckApp& app, QWidget* parent = nullptr);

    // Empties the grid and fills it again.
    void Reload() override;
    void OnInitialUpdate() override;
    bool IsCommandAvailable(int id) const override;
    bool OnCommand(int id) override;

    void OnNewLayout();
    // Opens the zone editor on the pressed thumbnail (the grid's double click and Edit Layout).
    void OnLayoutEdit();
    void OnDeleteLayout();

    CPreviewGrid* Grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceGrid();

    QFrame* m_frame;
    CPreviewGrid* m_grid;
};
