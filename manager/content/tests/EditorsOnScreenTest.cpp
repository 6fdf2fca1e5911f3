// The content editors as a person meets them on a (virtual) X screen, with real message boxes: a long
// text pasted into the text item's message box shows cut at once and is stored as shown, and a double
// click on OK of a new picture item saves it once without a question.
#include "SuitePaths.h"
#include "CDatabaseHelper.h"
#include "CDlgImage.h"
#include "CDlgTextMessage.h"
#include "EditorFiles.h"
#include "ModalDialogs.h"
#include "TempBaseFolder.h"
#include "VirtualScreen.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

screentest::VirtualScreen* g_screen = nullptr;

// Every message box that shows is written down and closed, as a person would read and close it.
class BoxWatcher {
public:
    BoxWatcher()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    seen.push_back(box->text().toStdString());
                    box->done(QMessageBox::Yes);
                }
        });
        m_timer.start();
    }
    std::vector<std::string> seen;

private:
    QTimer m_timer;
};

struct EditorsOnScreen : ::testing::Test {
    TempBaseFolder base;
    QtPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 2, 1, 9, 0, 0)};
    BoxWatcher boxes;

    void SetUp() override { DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock}); }
    void TearDown() override { editorfiles::SetChooser({}); }

    QString Shot(const char* name) const
    {
        return QDir(QString::fromStdString(suitepaths::OutputDir("content"))).filePath(QString::fromLatin1(name));
    }
};

TEST_F(EditorsOnScreen, ALongPasteShowsCutInTheMessageBoxAndIsStoredAsShown)
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QChar('a' + i % 26) + QStringLiteral("123456789");
    QString shown;
    int darkInBox = 0;
    CDlgTextMessage dlg;
    modal::OnNext([&](QWidget* w) {
        QTest::mouseClick(modal::Child<QLineEdit>(w, "1010"), Qt::LeftButton);
        QTest::keyClicks(modal::Child<QLineEdit>(w, "1010"), QStringLiteral("Banner"));
        auto* box = modal::Child<QPlainTextEdit>(w, "1060");
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        shown = box->toPlainText();
        // What the screen shows of the box: its text drawn, and no message beside it.
        const QRect area(box->viewport()->mapToGlobal(QPoint(0, 0)), box->viewport()->size());
        g_screen->WaitForGrab(
            Shot("text-message-long-paste.png"),
            [&](const QImage& screen) {
                darkInBox = screentest::CountColour(screen, area, qRgb(0, 0, 0), 100);
                return darkInBox > 200;
            },
            10000);
        QTest::mouseClick(modal::Child<QPushButton>(w, "1112"), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(shown, text.left(255));
    EXPECT_GT(darkInBox, 200) << "the box shows no text: " << Shot("text-message-long-paste.png").toStdString();
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
    TextContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadTextContent("Banner", stored));
    EXPECT_EQ(stored.text, shown.toStdString());
}

TEST_F(EditorsOnScreen, ADoubleClickOnOkOfANewPictureSavesItOnce)
{
    const std::string picture = (base.Path() / "front.png").string();
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(QString::fromStdString(picture));
    editorfiles::SetChooser([&](QWidget*, const std::string&) { return picture; });
    const size_t before = CDatabaseHelper().LoadContentList().size();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "Poster " + std::to_string(round);
        CDlgImage dlg;
        modal::OnNext([&](QWidget* w) {
            modal::Child<QLineEdit>(w, "1010")->setText(QString::fromStdString(name));
            QTest::mouseClick(modal::Child<QPushButton>(w, "1005"), Qt::LeftButton);
            // A double click as the window system brings it: press, release, press (the double click),
            // release.
            QPushButton* ok = modal::Child<QPushButton>(w, "1112");
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::mouseDClick(ok, Qt::LeftButton);
            QTest::mouseRelease(ok, Qt::LeftButton);
        });
        EXPECT_EQ(dlg.exec(), QDialog::Accepted);
        // Events of the double click still queued are handled (a question would be answered and noted).
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
    }
    EXPECT_EQ(CDatabaseHelper().LoadContentList().size(), before + 6);
}

} // namespace

int main(int argc, char** argv)
{
    screentest::VirtualScreen screen(1280, 800);
    if (!screentest::StartForThisProcess(screen, argc, argv))
        return 1;
    g_screen = &screen;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
