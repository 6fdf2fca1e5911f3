// The banner preview of the text editors: the graph it builds and what it shows.
#include "CBannerPreviewWnd.h"
#include "CDlgTextMessage.h"
#include "ColorPickerButton.h"
#include "DataContext.h"
#include "ModalDialogs.h"
#include "Prompt.h"
#include "TempBaseFolder.h"
#include "ScreenChecks.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace media;

namespace {

// Counts the filters in the graph by walking its enumerator until Next stops returning S_OK. Each
// filter that Next hands out is attached to a ComPtr and so released.
int CountFilters(IGraphBuilder* graph)
{
    com::ComPtr<IEnumFilters> filters;
    graph->EnumFilters(filters.put());
    int n = 0;
    IBaseFilter* f = nullptr;
    while (filters->Next(1, &f, nullptr) == com::S_OK) {
        com::ComPtr<IBaseFilter>::attach(f);
        ++n;
    }
    return n;
}

bool HasFilter(IGraphBuilder* graph, const char16_t* name)
{
    com::ComPtr<IBaseFilter> f;
    // Reports true only for an exact S_OK from FindFilterByName.
    return graph->FindFilterByName(name, f.put()) == com::S_OK;
}

// Counts the pixels of a colour in a grab of the window, turning the event loop until `enough` or 10 s.
bool WaitForColour(QWidget* w, QRgb colour, int enough)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        screentest::waitForEvents(20);
        const QImage shot = w->grab().toImage();
        int n = 0;
        // Only every second pixel in each direction is sampled, so `enough` counts sampled pixels.
        // A 400 x 300 grab gives 200 x 150 = 30000 samples.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                n += shot.pixel(x, y) == colour;
        if (n >= enough)
            return true;
        QThread::msleep(20);
    }
    return false;
}

TEST(BannerPreview, SettingsBecomeTheMarqueeFiltersSettings)
{
    // Directions map 0, 1, 2, 3 to 2, 3, 1, 0, and an unknown direction gives -1. Speeds 1 and 9
    // pass through, while 0 and 12 become 5.
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(0), 2); // left
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(1), 3); // right
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(2), 1); // down
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(3), 0); // up
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(7), -1);
    EXPECT_EQ(CBannerPreviewWnd::FilterSpeed(0), 5);
    EXPECT_EQ(CBannerPreviewWnd::FilterSpeed(12), 5);
    EXPECT_EQ(CBannerPreviewWnd::FilterSpeed(9), 9);
    EXPECT_EQ(CBannerPreviewWnd::FilterSpeed(1), 1);
}

TEST(BannerPreview, EachOpenBuildsOneFreshGraphAndShowsTheBackColour)
{
    QWidget host;
    host.resize(400, 300);
    auto* w = new CBannerPreviewWnd(&host);
    w->setGeometry(0, 0, 400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    w->m_strText = "Hello   ";
    w->m_nX = 2500;
    w->m_nY = 300;
    w->m_nBackRed = 200;
    w->m_nBackGreen = 30;
    w->m_nBackBlue = 40;
    w->m_nFontSize = 60;
    // Run before any OpenImage finds no graph and gives E_POINTER.
    EXPECT_EQ(w->Run(), com::E_POINTER); // no graph yet
    ASSERT_EQ(w->OpenImage(""), com::S_OK);
    // Opening normalises the settings: an X over 2000 is reset to 0.
    EXPECT_EQ(w->m_nX, 0);            // over 2000: the start
    EXPECT_EQ(w->m_strText, "Hello"); // trailing blanks go
    // A second open still leaves exactly three filters, so each open builds a new graph instead of
    // adding to the old one.
    ASSERT_EQ(w->OpenImage(""), com::S_OK);
    ASSERT_TRUE(w->HasGraph());
    EXPECT_TRUE(HasFilter(w->Graph(), u"My Image Source"));
    EXPECT_TRUE(HasFilter(w->Graph(), u"Banner Filter"));
    EXPECT_EQ(CountFilters(w->Graph()), 3); // the picture source, the marquee and the renderer
    ASSERT_EQ(w->Run(), com::S_OK);
    // An empty picture: the whole frame is the back colour, text and box over it.
    EXPECT_TRUE(WaitForColour(&host, qRgb(200, 30, 40), 5000));
    // The white pixels need only 20 samples, because the text and box cover far less than the back
    // colour.
    EXPECT_TRUE(WaitForColour(&host, qRgb(255, 255, 255), 20));
    w->CloseGraph();
    EXPECT_FALSE(w->HasGraph());
}

TEST(BannerPreview, TheTextEditorPreviewsItsBanner)
{
    TempBaseFolder base;
    ScriptedPrompt prompt;
    DataContext::SetCurrent(DataContext{base.Str(), &prompt, &SystemClock::Instance()});
    CDlgTextMessage dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.findChild<QPlainTextEdit*>("1060")->setPlainText("Opening today");
    dlg.findChild<ColorPickerButton*>("1019")->SetColor(QColor(0, 90, 0));
    dlg.findChild<ColorPickerButton*>("1053")->SetColor(QColor(255, 255, 0));
    // Index 1 is Stay, which sets m_nStatic to 1, and spin box 1067 sets m_nY to 200.
    dlg.findChild<QComboBox*>("1057")->setCurrentIndex(1); // stay
    dlg.findChild<QSpinBox*>("1067")->setValue(200);
    dlg.findChild<QPushButton*>("1051")->click();
    ASSERT_TRUE(dlg.PreviewWindow()->HasGraph());
    EXPECT_EQ(dlg.PreviewWindow()->m_nStatic, 1);
    EXPECT_EQ(dlg.PreviewWindow()->m_nY, 200);
    EXPECT_TRUE(WaitForColour(dlg.PreviewWindow(), qRgb(0, 90, 0), 2000));
    EXPECT_TRUE(WaitForColour(dlg.PreviewWindow(), qRgb(255, 255, 0), 10));
    modal::Grab(&dlg, "text_editor_preview");
}

} // namespace
