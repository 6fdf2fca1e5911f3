#pragma once
// A static item that stands for one file in a grid of previews (its path, caption, selection flag and
// an integer of its owner's), and the thumbnail of a BMP file inside a decorative frame with the file's
// name under it (layout pictures in the layout lists, the schedule dialog and the schedule wizard).
#include <QFont>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <string>

class CPictureStatic : public QWidget {
    Q_OBJECT
public:
    explicit CPictureStatic(QWidget* parent = nullptr);
    ~CPictureStatic() override;

    // Repaints only when the flag changes.
    void SetSelected(bool selected);
    bool IsSelected() const { return m_bSelected; }
    std::string GetFilePath() const { return m_strPath; }
    std::string GetCaption() const { return m_strCaption; }
    int GetItemData() const { return m_nItemData; }
    void SetItemData(int data) { m_nItemData = data; }
    std::string GetFileName() const { return m_strFileName; }
    uint64_t GetFileSize() const { return m_nFileSize; }
    // Deletes the file at the path when the item goes.
    void SetDeleteOnDestroy(bool on) { m_bDeleteOnDestroy = on; }
    bool DeleteOnDestroy() const { return m_bDeleteOnDestroy; }

    // The part of a path after its last '/' or '\'; the caption: that of the path without its last four
    // characters (the extension).
    static std::string FileNameOf(const std::string& path);
    static std::string CaptionOf(const std::string& path);

protected:
    std::string m_strCaption;
    int m_nItemData = 0;
    bool m_bDeleteOnDestroy = false;
    bool m_bSelected = false;
    std::string m_strPath;
    std::string m_strFileName;
    uint64_t m_nFileSize = 0;
    QFont m_captionFont;
    QFont m_secondFont;
};

class CThumbnailStatic : public CPictureStatic {
    Q_OBJECT
public:
    static constexpr int kLoaded = 0;
    static constexpr int kNothingToLoad = 1;
    static constexpr int kLoadFailed = static_cast<int>(0x80004005); // E_FAIL

    explicit CThumbnailStatic(QWidget* parent = nullptr);

    // Loads a BMP file (only BMP files load) and makes the thumbnail fitted into the box; the path and
    // caption are set even when the file does not load.
    int LoadImage(const std::string& path);
    void SetBoxSize(int width, int height);
    QSize BoxSize() const { return {m_nBoxWidth, m_nBoxHeight}; }
    bool IsBusy() const { return m_bBusy; }
    bool IsLocked() const { return m_bLocked; }
    bool HasThumbnail() const { return !m_thumbnail.isNull(); }
    QSize ThumbnailSize() const { return m_thumbnail.size(); }
    void SetFramed(bool framed)
    {
        m_bFramed = framed;
        update();
    }
    void SetShowCaption(bool show)
    {
        m_bShowCaption = show;
        update();
    }
    QSize FrameSize() const { return {m_nFrameWidth, m_nFrameHeight}; }

    // The colours of the frame's background and inner lines, selected or not.
    static QColor BackgroundColour(bool selected);
    static QColor FrameColour(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nFrameWidth = 110;
    int m_nFrameHeight = 110;
    bool m_bShowCaption = true;
    bool m_bBusy = false;
    bool m_bLocked = false;
    bool m_bFramed = true;
    QImage m_thumbnail;
    int m_nBoxWidth = 0;
    int m_nBoxHeight = 0;
};

// The Windows MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);
