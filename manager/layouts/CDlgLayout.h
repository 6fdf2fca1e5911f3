#pragma once
// The zone editor ("Layout"): the screen area as a 424 × 240 canvas on which the operator creates up
// to twelve zones, drags and sizes them with a tracker frame, types their edges in screen pixels,
// marks zones as top-most, deletes them, and saves the layout row with its picture.
#include "LayoutEditModel.h"
#include "LayoutRecord.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class CDlgLayout;

// An edit that records whether a key is down in it.
class CKeyStateEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    bool KeyDown() const { return m_keyDown; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool m_keyDown = false;
};

// The canvas control: the dialog draws the canvas into it and takes its mouse presses.
class CZoneFrameStatic : public QWidget {
    Q_OBJECT
public:
    CZoneFrameStatic(CDlgLayout& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CDlgLayout& m_owner;
};

class CDlgLayout : public QDialog {
    Q_OBJECT
public:
    explicit CDlgLayout(QWidget* parent = nullptr);
    ~CDlgLayout() override;

    // Preset before the dialog runs: an existing layout's row (name, zone order, edges, flags, screen
    // size) or, for a new layout, only the screen size.
    LayoutRecord m_preset;

    // Builds the canvas from the preset; exec() calls it, tests may call it before driving the dialog.
    void Initialise();
    int exec() override;

    LayoutEditModel& Model() { return *m_model; }
    CZoneFrameStatic* Canvas() const { return m_canvas; }
    // The picture that the last save wrote (or would have written).
    const QImage& LastPicture() const { return m_lastPicture; }

    // The handlers of the buttons and of the canvas.
    void OnCreate();
    void OnDelete();
    void OnChange();
    void OnTopMost(bool checked);
    void OnSave();
    void CanvasPress(const QPoint& p);
    void CanvasMove(const QPoint& p);
    void CanvasRelease(const QPoint& p);
    void PaintCanvas(QPainter& painter);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ShowZone(const CRectBlock& zone, bool withMark);
    void ShowEdges(const CRectBlock& zone);
    void SetEditsEnabled(bool on);
    void CancelTracking();

    std::unique_ptr<LayoutEditModel> m_model;
    bool m_initialised = false;
    CZoneFrameStatic* m_canvas = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    QLabel* m_zoneId = nullptr;
    CKeyStateEdit* m_edges[4] = {};
    QPushButton* m_btnChange = nullptr;
    QPushButton* m_btnCreate = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QCheckBox* m_onTop = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QImage m_lastPicture;

    bool m_tracking = false;
    int m_trackPart = -1;
    QPoint m_trackStart;
    BlockRect m_trackRect{};
    BlockRect m_trackOrigin{};
};

// "Define the Screen Area": the width and height of a new layout's screen, 1 to 2000 pixels each.
class CDlgScreenArea : public QDialog {
    Q_OBJECT
public:
    explicit CDlgScreenArea(QWidget* parent = nullptr);
    int m_nWidth = 1024;
    int m_nHeight = 768;
    int exec() override;
    // OK: reads both fields; a value outside 1 to 2000 (or no number) is refused with a message.
    void OnOK();
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The up-down control of an edit: one step within 1 to 2000.
    void Step(QLineEdit* edit, int delta);

    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
};
