// The zone-item editors on a real (virtual) X screen, where window-system input obeys the modal chain:
// the Schedule dialog runs modally, and an editor it opens must take the user's clicks, not be held
// behind it. The offscreen platform cannot show this, so this program makes its own screen.
#include "ItemEditorsFixture.h"
#include "VirtualScreen.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <fstream>
#include <gtest/gtest.h>

namespace {

ScheduleEntry Item(const std::string& code, const std::string& name, const std::string& address)
{
    ScheduleEntry e;
    e.strContentType = code;
    e.strContentName = name;
    e.iDuration = 30;
    e.bSelectBgColor = 1;
    e.strFontName = "Arial";
    e.strFgPic = code == "0" ? "/media/poster.png" : "";
    e.strText = code == "1" ? "Welcome" : "";
    e.strWebSite = code == "5" || code == "8" ? address : "";
    e.iImageEffect = code == "8" ? 3 : 0; // feed items
    return e;
}

// A click on Cancel that comes through the window system closes each editor.
TEST_F(ItemEditors, EditorsOpenedFromTheModalScheduleDialogTakeClicks)
{
    // Picture (its web preview shows on Preview), text, clock, web page, RSS feeder (first preview after
    // the window shows).
    const std::vector<std::string> codes = {"0", "1", "4", "5", "8"};
    const std::string page = base.Str() + "/page.html";
    const std::string feed = base.Str() + "/feed.xml";
    std::ofstream(page) << "<html><body>A page</body></html>";
    std::ofstream(feed) << "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>"
                           "<item><title>Headline</title><description>Body</description></item></channel></rss>";
    std::vector<ScheduleEntry> items;
    for (const std::string& code : codes)
        items.push_back(Item(code, "Item " + code, code == "5" ? "file://" + page : feed));
    SaveSchedule(items);
    auto dlg = OpenSchedule();
    dlg->hide();
    dlg->setWindowModality(Qt::ApplicationModal); // as when the Schedule tab runs it
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    ASSERT_EQ(dlg->ItemList()->RowCount(), static_cast<int>(codes.size()));
    for (int row = 0; row < static_cast<int>(codes.size()); ++row) {
        SCOPED_TRACE("type code " + codes[static_cast<size_t>(row)]);
        bool opened = false;
        bool closedByClick = false;
        modal::OnNext(
            [&](QWidget* w) {
                opened = true;
                QTest::mouseClick(modal::Child<QPushButton>(w, "2"), Qt::LeftButton);
                closedByClick = !w->isVisible();
                if (!closedByClick)
                    static_cast<QDialog*>(w)->reject(); // so the test goes on
            },
            dlg.get(), 60000);
        // An editor held behind the Schedule dialog never becomes the modal window: end its loop (after
        // as long as a busy machine may take to show an editor; the timer goes with this row).
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            if (opened)
                return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != dlg.get() && top->isVisible())
                    if (auto* d = qobject_cast<QDialog*>(top))
                        d->reject();
        });
        rescue.start(suitetest::WaitBound_ms(30000));
        DoubleClickRow(dlg->ItemList(), row);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(closedByClick);
    }
}

} // namespace

int main(int argc, char** argv)
{
    screentest::VirtualScreen screen(1280, 800);
    if (!screentest::StartForThisProcess(screen, argc, argv))
        return 1;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
