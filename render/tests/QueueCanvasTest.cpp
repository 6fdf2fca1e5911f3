// The queue canvas: an 800 x 600 picture drawn off screen (colour fills, keyed pictures in slots,
// texts) and shown scaled in its window.
#include "CQueueCanvas.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct QueueCanvas : ::testing::Test {
    QTemporaryDir dir;
    QWidget window;
    CQueueCanvas canvas;

    void SetUp() override
    {
        window.resize(400, 300);
        ASSERT_EQ(canvas.Create(&window, 800, 600), CQueueCanvas::kOk);
    }
    // A picture of one colour with a black square in its top-left quarter.
    std::string Picture(const char* name, int w, int h, QColor colour)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        QPainter(&img).fillRect(0, 0, w / 2, h / 2, Qt::black);
        const QString path = dir.filePath(name);
        img.save(path);
        return path.toStdString();
    }
    QRgb At(int x, int y) const { return canvas.BackImage().pixel(x, y) & 0xFFFFFF; }
};

TEST_F(QueueCanvas, ClearFillsTheWholeCanvasAndNeedsCreate)
{
    EXPECT_EQ(canvas.Clear(0xFFFFFF), CQueueCanvas::kOk);
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(799, 599), 0xFFFFFFu);
    EXPECT_EQ(canvas.Clear(0x0000FF), CQueueCanvas::kOk); // red in the low byte
    EXPECT_EQ(At(400, 300), 0xFF0000u);
    CQueueCanvas unbound;
    EXPECT_EQ(unbound.Clear(0), CQueueCanvas::kE_POINTER);
    EXPECT_EQ(unbound.Present(), CQueueCanvas::kE_POINTER);
    EXPECT_EQ(unbound.Create(nullptr, 800, 600), CQueueCanvas::kE_FAIL);
    int w = -1;
    EXPECT_FALSE(unbound.DrawText("x", 20, 0, 0, 0, 0, 0, "Arial", 0, false, false, &w, nullptr));
    EXPECT_EQ(w, -1);
}

TEST_F(QueueCanvas, PicturesLoadAtTheirSizeOrStretchedAndKeepBlackTransparent)
{
    const std::string wide = Picture("wide.png", 1024, 100, Qt::green);
    ASSERT_TRUE(canvas.LoadPicture(3, wide));
    EXPECT_EQ(canvas.Slot(3).width, 800); // cut at 800 columns
    EXPECT_EQ(canvas.Slot(3).height, 100);
    EXPECT_EQ(canvas.Slot(3).fileName, wide);
    ASSERT_TRUE(canvas.LoadPictureStretched(0, Picture("small.png", 40, 30, Qt::blue)));
    EXPECT_EQ(canvas.Slot(0).width, 800);
    EXPECT_EQ(canvas.Slot(0).height, 600);
    // A file that is no picture leaves the slot as it was.
    EXPECT_FALSE(canvas.LoadPicture(3, dir.filePath("missing.png").toStdString()));
    EXPECT_EQ(canvas.Slot(3).fileName, wide);
    EXPECT_FALSE(canvas.LoadPicture(100, wide));

    canvas.Clear(0x0000FF); // red
    canvas.BlitItem(0, 0, 0);
    EXPECT_EQ(At(700, 500), 0x0000FFu);  // the picture's blue
    EXPECT_EQ(At(100, 100), 0xFF0000u);  // its black quarter shows the red below
    canvas.SetSlotColorKey(0, 0xFF0000); // now blue is the key
    canvas.Clear(0x00FF00);
    canvas.BlitItem(0, 0, 0);
    EXPECT_EQ(At(700, 500), 0x00FF00u);
    EXPECT_EQ(At(100, 100), 0x000000u);
}

TEST_F(QueueCanvas, PartsAreClippedAtTheCanvasEdges)
{
    // A 300 x 200 picture: columns 0..99 red, 100..299 green (no black, so nothing is transparent).
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::green);
    QPainter(&img).fillRect(0, 0, 100, 200, Qt::red);
    const QString path = dir.filePath("part.png");
    img.save(path);
    ASSERT_TRUE(canvas.LoadPicture(10, path.toStdString()));

    // At x = -100 the source part (100, 0, 300, 200) lands at x = 0.
    canvas.Clear(0xFFFFFF);
    canvas.BlitItemPart(-100, 50, 10, 0, 0, 300, 200);
    EXPECT_EQ(At(0, 60), 0x00FF00u);
    EXPECT_EQ(At(199, 60), 0x00FF00u);
    EXPECT_EQ(At(200, 60), 0xFFFFFFu);
    // At x = 700 only the first 100 columns are drawn.
    canvas.Clear(0xFFFFFF);
    canvas.BlitItemPart(700, 0, 10, 0, 0, 300, 200);
    EXPECT_EQ(At(700, 10), 0xFF0000u);
    EXPECT_EQ(At(799, 10), 0xFF0000u);
    // Past the bottom: cut at row 600.
    canvas.Clear(0xFFFFFF);
    canvas.BlitItemPart(0, 500, 10, 0, 0, 300, 200);
    EXPECT_EQ(At(150, 599), 0x00FF00u);
    // A picture wholly left of the canvas draws nothing.
    canvas.Clear(0xFFFFFF);
    canvas.BlitItemPart(-300, 0, 10, 0, 0, 300, 200);
    canvas.BlitItemPart(-400, 0, 10, 0, 0, 300, 200);
    EXPECT_EQ(At(0, 10), 0xFFFFFFu);
    // An empty slot draws nothing.
    canvas.BlitItem(0, 0, 42);
    EXPECT_EQ(At(0, 10), 0xFFFFFFu);
}

TEST_F(QueueCanvas, TextIsDrawnInItsColourAndMeasured)
{
    canvas.Clear(0);
    int w = 0, h = 0;
    ASSERT_TRUE(canvas.DrawText("WWWW", 48, 10, 20, 255, 0, 0, "Arial", 1, true, false, &w, &h));
    EXPECT_GT(w, 60);
    EXPECT_GE(h, 48);
    auto redIn = [&](int top) {
        int red = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = 10; x < 10 + w; ++x)
                if (At(x, y) == 0xFF0000u)
                    ++red;
        return red;
    };
    const int bold = redIn(20);
    EXPECT_GT(bold, 100);
    EXPECT_EQ(At(5, 5), 0u); // nothing outside the text
    int normal = 0;
    canvas.DrawText("WWWW", 48, 10, 200, 255, 0, 0, "Arial", 0, false, false, &normal, nullptr);
    EXPECT_LT(redIn(200), bold); // bold strokes are heavier
}

TEST_F(QueueCanvas, PresentShowsTheCanvasScaledIntoItsWindow)
{
    QImage blue(400, 300, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString path = dir.filePath("blue.png");
    blue.save(path);
    ASSERT_TRUE(canvas.LoadPicture(1, path.toStdString()));
    canvas.Clear(0x00FF00);
    canvas.BlitItem(400, 300, 1);
    ASSERT_EQ(canvas.Present(), CQueueCanvas::kOk);
    const QImage shown = window.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(400, 300));
    EXPECT_EQ(shown.pixel(50, 50) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(shown.pixel(350, 250) & 0xFFFFFF, 0x0000FFu);
}

} // namespace
