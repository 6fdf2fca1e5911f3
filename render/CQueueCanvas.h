#pragma once
// CQueueCanvas: the drawing surface of the queue-ticket preview. Everything is drawn on an off-screen
// picture of a fixed logical size (800 x 600 for the queue editors): the background colour, pictures
// kept in 100 slots (each with a colour key, the colour that stays transparent when the slot is drawn:
// black after a load), and texts; Present copies the picture into the bound window, scaled to it.
#include <QImage>
#include <QObject>

#include <cstdint>
#include <string>

class QWidget;

struct QueueCanvasSlot {
    QImage surface;       // the picture, its colour key already made transparent; null when empty
    std::string fileName; // the file it was loaded from
    int width = 0;
    int height = 0;
    int pitch = 0;         // bytes per row of the picture as loaded
    uint32_t colorKey = 0; // colour value (red in the low byte)
    QImage original;       // the picture as loaded (the colour key is applied to a copy)
};

class CQueueCanvas : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 100;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kE_FAIL = int32_t(0x80004005);
    static constexpr int32_t kE_POINTER = int32_t(0x80004003);

    CQueueCanvas();
    ~CQueueCanvas() override;

    // Binds the canvas to the window it presents into and makes the back picture; kE_FAIL without a
    // window or with an empty size.
    int32_t Create(QWidget* window, int width, int height);
    // The window's client rectangle becomes the target of Present.
    int32_t UpdateTargetRect();

    // Fills the whole back picture with the colour (red in the low byte); kE_POINTER before Create.
    int32_t Clear(uint32_t colorRef);
    // A picture file into a slot: at its own size (cut at 800 columns), or stretched to 800 x 600. False,
    // the slot unchanged, when the file cannot be read as a picture or the slot does not exist.
    bool LoadPicture(int slot, const std::string& path);
    bool LoadPictureStretched(int slot, const std::string& path);
    void SetSlotColorKey(int slot, uint32_t colorRef);
    // Draws a slot's picture (or a part of it: left, top, right, bottom) at (x, y), clipped to the back
    // picture; the colour key stays transparent. Nothing for an empty slot.
    void BlitItem(int x, int y, int slot);
    void BlitItemPart(int x, int y, int slot, int left, int top, int right, int bottom);
    // Draws a text with its top-left corner at (x, y) in a font of that cell height (pixels), weight 0
    // normal, 1 bold, and gives its extent. False, outputs untouched, when there is nothing to draw on.
    bool DrawText(const std::string& text, int height, int x, int y, int red, int green, int blue,
                  const std::string& face, int weight, bool italic, bool underline, int* width, int* textHeight);
    // Shows the back picture in the window, scaled to its target rectangle; kE_POINTER before Create.
    int32_t Present();

    const QueueCanvasSlot& Slot(int slot) const { return m_slots[slot]; }
    bool HasPicture(int slot) const { return slot >= 0 && slot < kSlots && !m_slots[slot].surface.isNull(); }
    const QImage& BackImage() const { return m_back; }
    // What the window shows (the last Present).
    const QImage& FrontImage() const { return m_front; }
    int Presents() const { return m_presents; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Load(int slot, const std::string& path, bool stretched);
    void ApplyColorKey(QueueCanvasSlot& slot);

    QWidget* m_window = nullptr;
    QImage m_back;
    QImage m_front;
    QRect m_target;
    QueueCanvasSlot m_slots[kSlots];
    int m_presents = 0;
};
