/*
 * Exercises the shell's smaller widgets and dialogs one at a time: the progress window's
 * percentage title and remembered position, the media slider's fill and painting, the dialog
 * helper's combos and time label, the connect-failure and zone-source dialogs, picture thumbnails,
 * the preview drop target and the date and time picker. Each test builds its widget directly and
 * drives it through public calls or simulated mouse and key events. It then checks texts, values
 * or grabbed pixels. The picker tests wait for an exposed window because their clicks are aimed at
 * on-screen positions of characters.
 */
#include "CDTPicker.h"
#include "CDialogHelper.h"
#include "CDlgConnectFailures.h"
#include "CDlgSelectZoneSource.h"
#include "CMediaSlider.h"
#include "CPictureStatic.h"
#include "CPreviewDropTarget.h"
#include "KeyboardTyping.h"
#include "ProgressWnd.h"
#include "ShellTestSupport.h"
#include "StripedListCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

// ---- progress window ----

TEST(Progress, TitleShowsTheRoundedPercentageAndChangesOnlyWithIt)
{
    // Declared before the window so it is destroyed after it; the next test shows the window
    // writes its position when destroyed, which then still happens under this profile.
    ScopedProfile profile;
    ProgressWnd wnd(nullptr, "Progress");
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.windowTitle(), "Progress");
    // Range 0 to 110 with step 1: position 55 is exactly half, so the first title shows 50%.
    wnd.SetRange(0, 110, 1);
    wnd.SetPos(55);
    EXPECT_EQ(wnd.windowTitle(), "Progress [50%]");
    wnd.StepIt();
    EXPECT_EQ(wnd.windowTitle(), "Progress [51%]"); // 50.9 rounds up
    // The percentage is appended to the caption given at construction, not to the current title,
    // so an outside change is overwritten at the next new percentage.
    wnd.setWindowTitle("changed elsewhere");
    wnd.StepIt(); // 57: 51.8 -> 52
    EXPECT_EQ(wnd.windowTitle(), "Progress [52%]");
    // Marks the title so the next call shows whether it was rewritten.
    wnd.setWindowTitle("kept");
    wnd.SetPos(57); // same percentage: the title is not set again
    EXPECT_EQ(wnd.windowTitle(), "kept");

    struct Case {
        int pos, lower, upper, percent;
    } cases[] = {{0, 0, 100, 0},    {100, 0, 100, 100}, {5, 10, 10, 0}, {5, 20, 10, 0},
                 {-5, -10, 10, 25}, {1, 0, 3, 33},      {2, 0, 3, 67}};
    // Worked cases: an empty range (10 to 10) or an inverted one (20 to 10) gives 0 whatever the
    // position; -5 in -10..10 is 5 of 20, so 25; 1 of 3 is 33.3, rounding to 33, and 2 of 3 is
    // 66.7, rounding to 67.
    for (const auto& c : cases)
        EXPECT_EQ(ProgressWnd::PercentageOf(c.pos, c.lower, c.upper), c.percent)
            << c.pos << " " << c.lower << " " << c.upper;

    const std::string longText(2000, 'x'); // no fixed buffer
    wnd.SetText(longText);
    EXPECT_EQ(wnd.MessageText().size(), 2000);
}

TEST(Progress, ReopensWhereItWasLeftOrCentredWhenThatIsOffScreen)
{
    ScopedProfile profile;
    {
        // Destroyed at the closing brace; the checks below show its position was written to
        // Settings/X and Settings/Y at that point.
        ProgressWnd first(nullptr, "Work");
        first.move(40, 50);
    }
    QSettings p;
    EXPECT_EQ(p.value("Settings/X").toInt(), 40);
    EXPECT_EQ(p.value("Settings/Y").toInt(), 50);
    {
        ProgressWnd second(nullptr, "Work");
        EXPECT_EQ(second.pos(), QPoint(40, 50));
    }
    // A stored X far beyond any screen makes the next window centre itself on the primary screen
    // instead; two pixels are allowed for rounding of the centre.
    p.setValue("Settings/X", 100000);
    ProgressWnd third(nullptr, "Work");
    const QRect screen = QApplication::primaryScreen()->geometry();
    EXPECT_NEAR(third.geometry().center().x(), screen.center().x(), 2);
}

// ---- media slider ----

TEST(MediaSlider, FillFollowsThePositionAndDisabledDrawsWhite)
{
    // With the first two arguments at 102 and 1, positions 0, 50 and 100 of the range 0..100 give
    // fills of 0, 50 and 100; a range of one value, 5..5, gives no fill.
    EXPECT_EQ(CMediaSlider::FillLength(102, 1, 0, 0, 100), 0);
    EXPECT_EQ(CMediaSlider::FillLength(102, 1, 100, 0, 100), 100);
    EXPECT_EQ(CMediaSlider::FillLength(102, 1, 50, 0, 100), 50);
    EXPECT_EQ(CMediaSlider::FillLength(102, 1, 5, 5, 5), 0);

    CMediaSlider slider;
    slider.resize(240, 30);
    slider.setRange(0, 100);
    // Even with every other control null, this slider gets its thumb image and a widening of 10.
    CDialogHelper().SetupMediaSlider(nullptr, nullptr, &slider, nullptr);
    EXPECT_TRUE(slider.HasThumbImage());
    EXPECT_EQ(slider.Widening(), 10);
    // Distinct colours for the elapsed part and the rest of the groove, so a sampled pixel tells
    // which one was painted.
    slider.m_clrElapsed = QColor(255, 0, 255);
    slider.m_clrGrooveInside = QColor(0, 255, 0);

    // Grabs the slider and reads the pixel at a fraction of the groove's inner width, one pixel
    // inside its border and on its middle row; 0.0 is the first inner column.
    const auto insideAt = [&](double fraction) {
        const QRect g = slider.GrooveRect().adjusted(1, 1, -1, -1);
        const QImage img = slider.grab().toImage();
        return img.pixelColor(g.left() + int(fraction * (g.width() - 1)), g.center().y());
    };
    slider.setValue(0);
    EXPECT_EQ(insideAt(0.1), QColor(0, 255, 0)); // no elapsed fill at the minimum
    slider.setValue(100);
    EXPECT_EQ(insideAt(0.0), QColor(255, 0, 255));
    EXPECT_EQ(insideAt(0.85), QColor(255, 0, 255)); // up to the thumb at the far end
    // Disabled, the background is drawn light and grey: the corner pixel has equal red, green and
    // blue, each above 200, whatever colours were set above.
    slider.setEnabled(false);
    const QImage img = slider.grab().toImage();
    const QColor corner = img.pixelColor(1, 1); // white background, greyed
    EXPECT_EQ(corner.red(), corner.green());
    EXPECT_EQ(corner.green(), corner.blue());
    EXPECT_GT(corner.red(), 200);
}

// ---- dialog helper ----

TEST(DialogHelper, CombosFollowTheEffectAndKeepTheirTexts)
{
    CDialogHelper h;
    QComboBox style;
    h.FillTextStyleCombo(&style);
    // The trailing blanks are part of the item text and are kept.
    EXPECT_EQ(style.itemText(4), "Transparent Bg Text  ");
    QComboBox effect;
    h.FillEffectCombo(&effect);
    ASSERT_EQ(effect.count(), 8);
    // For each of the eight effects, the texts expected in the first and second parameter combos;
    // effects 0 and 4 have none and effect 7 only the first.
    struct Case {
        int effect;
        QStringList first, second;
    } cases[] = {
        {0, {}, {}},
        {1, {"Circle", "Cross", "Plus", "Square", "Star"}, {"Out", "In"}},
        {2, {"2", "4", "6", "8"}, {"Up", "Down", "Left", "Right"}},
        {3, {"2", "4", "8", "12"}, {"2", "4", "8", "12"}},
        {4, {}, {}},
        {5, {"Horizontal", "Vertical"}, {"Out", "In"}},
        {6, {"1", "2", "3", "4", "5"}, {"Left Down", "Left Up", "Right Down", "Right Up"}},
        {7, {"Horizontal", "Vertical"}, {}},
    };
    for (const auto& c : cases) {
        // The parameter combos are filled from the effect combo's current index, so it is set
        // before each pair of Fill calls.
        effect.setCurrentIndex(c.effect);
        QComboBox p1, p2;
        h.FillEffectParam1Combo(&effect, &p1);
        h.FillEffectParam2Combo(&effect, &p2);
        QStringList t1, t2;
        for (int i = 0; i < p1.count(); ++i)
            t1 << p1.itemText(i);
        for (int i = 0; i < p2.count(); ++i)
            t2 << p2.itemText(i);
        EXPECT_EQ(t1, c.first) << c.effect;
        EXPECT_EQ(t2, c.second) << c.effect;
        // A filled first combo selects its first item; an empty one has no current item.
        EXPECT_EQ(p1.currentIndex(), p1.count() ? 0 : -1);
    }
    // Language 3 maps to a named charset; 7 has none and gives an empty string.
    EXPECT_EQ(CDialogHelper::CharsetForLanguage(3), "iso-2022-jp");
    EXPECT_EQ(CDialogHelper::CharsetForLanguage(7), "");

    QSlider slider;
    slider.setRange(0, 1000);
    slider.setValue(300);
    QLabel label;
    // A zero length moves the slider to its start, whatever value it held before.
    h.UpdateSliderTime(&slider, 0, 0, &label);
    EXPECT_EQ(slider.value(), 0);
    // Times count 10,000,000 per second: 3725 of 7450 seconds is half, so 500 on the 0..1000
    // slider, and 3725 seconds is 62 minutes 5 seconds.
    h.UpdateSliderTime(&slider, 3725 * 10'000'000LL, 7450 * 10'000'000LL, &label);
    EXPECT_EQ(slider.value(), 500);
    EXPECT_EQ(label.text(), "02:05"); // 62 minutes count modulo 60
    EXPECT_EQ(h.CreateContentTypeIcons().size(), 11u);
}

// ---- small dialogs ----

namespace {
// Fake failure source with one ad hoc failure and two upload failures, so the row count shows
// which list a mode read.
struct Failures : ConnectFailureSource {
    std::vector<ConnectFailure> AdHocFailures() const override { return {{"Connect failure", "10.0.0.7", ""}}; }
    std::vector<ConnectFailure> UploadFailures() const override
    {
        return {{"Timed out", "10.0.0.8", ""}, {"Refused", "10.0.0.9", ""}};
    }
};
} // namespace

TEST(SmallDialogs, ConnectFailuresShowTheRowsOfTheirMode)
{
    Failures source;
    for (auto [mode, rows] : {std::pair{"AdHoc", 1}, {"Upload", 2}, {"Other", 0}}) {
        CDlgConnectFailures dlg(&source);
        dlg.m_strMode = mode;
        // Called by hand, after m_strMode is set, because the rows it loads depend on the mode.
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.List()->RowCount(), rows) << mode;
        if (rows) {
            // Column 0 stays blank, column 2 holds the address and column 1 is headed Error
            // Message.
            EXPECT_EQ(dlg.List()->ItemText(0, 0), "");
            EXPECT_EQ(dlg.List()->ItemText(0, 2).substr(0, 7), "10.0.0.");
            EXPECT_EQ(dlg.List()->headerItem()->text(1), "Error Message");
        }
        if (std::string(mode) == "Upload")
            GrabIfAsked(&dlg, "connect_failures");
    }
    // Without a source the dialog still initialises, with no rows.
    CDlgConnectFailures empty(nullptr);
    empty.m_strMode = "Upload";
    empty.OnInitDialog();
    EXPECT_EQ(empty.List()->RowCount(), 0);
}

TEST(SmallDialogs, ZoneSourceKeepsItsChoiceWhenThePickerIsCancelled)
{
    ScopedProfile profile;
    TempBaseFolder base;
    ScriptedPrompt prompt;
    // The dialog reaches its pickers through this application object, which is built on a
    // temporary base folder and a scripted prompt.
    CHarbeckApp app(base.Str(), prompt);
    CDlgSelectZoneSource zone(app);
    EXPECT_TRUE(zone.RepeatCheck()->isChecked());
    EXPECT_EQ(zone.m_nRepeat, 1);
    EXPECT_FALSE(zone.ChooseButton()->isEnabled()); // no sequence list yet

    // The sequence picker returns whatever this optional holds when called, so resetting it later
    // makes the picker report a cancel.
    std::optional<std::string> sequence = "Reception Loop";
    app.Dialogs().pickSequence = [&] { return sequence; };
    app.Dialogs().pickContent = [] {
        return std::optional<PickedContent>(PickedContent{"Lobby Clock", "4", "Date", 60});
    };
    // After the pickers are set, choosing 1 and then 0 leaves the Choose button enabled for the
    // sequence choice.
    zone.SetChoice(1);
    zone.SetChoice(0);
    EXPECT_TRUE(zone.ChooseButton()->isEnabled());
    zone.ChooseButton()->click();
    EXPECT_EQ(zone.m_strName, "Reception Loop");
    // An empty result is a cancel: the name and its label keep the earlier choice.
    sequence.reset();
    zone.ChooseButton()->click();
    EXPECT_EQ(zone.m_strName, "Reception Loop");
    EXPECT_EQ(zone.NameLabel()->text(), "Reception Loop");

    // With choice 1, OnChoose takes the name, type code and duration from the content picker.
    zone.SetChoice(1);
    zone.OnChoose();
    EXPECT_EQ(zone.m_strName, "Lobby Clock");
    EXPECT_EQ(zone.m_strTypeCode, "4");
    EXPECT_EQ(zone.m_nDuration, 60);
}

// ---- picture statics ----

TEST(PictureStatic, LoadsBmpThumbnailsFittedIntoTheBox)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::filesystem::path dir = scratch.path().toStdString();
    const std::string lobby = (dir / "Lobby.bmp").string();
    // A 400 by 300 bitmap, which loads; the JPEG below is a valid file that LoadImage still
    // reports as failed while taking its caption and path.
    WriteBmp(lobby, 400, 300);
    QImage jpeg(20, 20, QImage::Format_RGB32);
    jpeg.fill(Qt::red);
    const std::string jpg = (dir / "photo.jpg").string();
    ASSERT_TRUE(jpeg.save(QString::fromStdString(jpg), "JPG"));

    CThumbnailStatic t;
    // Fitting 400x300 into 96x62 is limited by the height: 62 * 400 / 300 = 82.67, which MulDiv
    // rounds to 83, giving 83x62.
    t.SetBoxSize(96, 62);
    EXPECT_EQ(t.LoadImage(lobby), CThumbnailStatic::kLoaded);
    EXPECT_EQ(t.GetCaption(), "Lobby");
    EXPECT_EQ(t.GetFileName(), "Lobby.bmp");
    EXPECT_EQ(t.ThumbnailSize(), QSize(83, 62));
    EXPECT_GT(t.GetFileSize(), 0u);

    EXPECT_EQ(t.LoadImage(jpg), CThumbnailStatic::kLoadFailed);
    EXPECT_FALSE(t.HasThumbnail());
    EXPECT_EQ(t.GetCaption(), "photo");
    EXPECT_EQ(t.GetFilePath(), jpg);
    // An empty path is nothing to load and clears the caption.
    EXPECT_EQ(t.LoadImage(std::string()), CThumbnailStatic::kNothingToLoad);
    EXPECT_EQ(t.GetCaption(), "");
    // Backslash-separated paths work too; the caption drops the folder and the extension.
    EXPECT_EQ(CPictureStatic::CaptionOf("C:\\layouts\\Lobby.bmp"), "Lobby");
    EXPECT_EQ(CPictureStatic::FileNameOf("C:\\layouts\\Lobby.bmp"), "Lobby.bmp");
    EXPECT_EQ(MulDiv(62, 400, 300), 83);

    // Selected and plain frames.
    t.SetBoxSize(80, 60);
    // On a 110x110 widget, pixel (6, 90) is read as the background and (60, 2) as the frame: white
    // and the plain frame colour unselected, both changing when selected.
    t.LoadImage(lobby);
    t.resize(110, 110);
    EXPECT_EQ(t.grab().toImage().pixelColor(6, 90), QColor(255, 255, 255));
    EXPECT_EQ(t.grab().toImage().pixelColor(60, 2), CThumbnailStatic::FrameColour(false));
    t.SetSelected(true);
    EXPECT_EQ(t.grab().toImage().pixelColor(6, 90), QColor(0xAA, 0xBF, 0xBF));
    EXPECT_EQ(t.grab().toImage().pixelColor(60, 2), QColor(0x00, 0x7F, 0x55));
    GrabIfAsked(&t, "thumbnail_selected");
}

TEST(PictureStatic, DropTargetAcceptsOnlyWhenEnabledAndTheValueIsKnown)
{
    CPreviewDropTarget target;
    QMimeData data;
    data.setData("application/x-signage-item", QByteArray("\x07\x00\x00\x00rest", 8));
    // A fresh target refuses any data until it is enabled.
    EXPECT_EQ(target.OnDragEnter(&data), CPreviewDropTarget::DropEffectNone); // not enabled

    std::vector<unsigned> routed;
    // Enabling, a format, an accepted value and a command together make a drag acceptable; the
    // handler receives the command on a drop.
    target.Enable(true);
    target.AddFormat("application/x-signage-item");
    target.AddValue(7);
    target.SetCommand(32900);
    target.SetCommandHandler([&](unsigned c) { routed.push_back(c); });
    EXPECT_EQ(target.OnDragEnter(&data), CPreviewDropTarget::DropEffectCopy);
    EXPECT_EQ(target.OnDragOver(), CPreviewDropTarget::DropEffectCopy);
    // Leaving drops what OnDragEnter accepted, so a drag-over without a new enter refuses.
    target.OnDragLeave();
    EXPECT_EQ(target.OnDragOver(), CPreviewDropTarget::DropEffectNone);
    // A drop checks the data itself without a preceding enter, routes the command once and keeps
    // the point.
    EXPECT_EQ(target.OnDrop(&data, QPoint(3, 4)), CPreviewDropTarget::DropEffectCopy);
    EXPECT_EQ(routed, (std::vector<unsigned>{32900}));
    EXPECT_EQ(target.DropPoint(), QPoint(3, 4));

    // The same format with 8 in the place of the added 7 is refused.
    QMimeData other;
    other.setData("application/x-signage-item", QByteArray("\x08\x00\x00\x00", 4));
    EXPECT_EQ(target.OnDragEnter(&other), CPreviewDropTarget::DropEffectNone);
    QMimeData tiny;
    // A one-byte payload is too short to hold a value and is refused at the drop.
    tiny.setData("application/x-signage-item", QByteArray("\x07", 1));
    EXPECT_EQ(target.OnDrop(&tiny, QPoint()), CPreviewDropTarget::DropEffectNone);
}

// ---- date and time picker ----

namespace {
// A date and time picker showing `stored`, wide enough for all of it, in a window shown on the screen.
struct PickerWindow {
    // Each case builds its own window, so one case's typing cannot leak into the next.
    explicit PickerWindow(const QDateTime& stored)
    {
        picker->setDateTime(stored);
        picker->resize(220, picker->sizeHint().height());
        window.show();
    }
    // Declared before picker so it exists when picker's initialiser takes its address; as parent,
    // the window deletes the picker with itself.
    QWidget window;
    CDTPicker* picker = new CDTPicker(&window);
};
} // namespace

// A click on a part of the date or time, then digits: they replace that part, as after the arrow keys.
TEST(DateTimePicker, DigitsTypedAfterAClickGoIntoThePartClicked)
{
    // Shown as 2026/03/02 08:01:07: characters 0-3 are the year, 5-6 the month, 8-9 the day, 11-12
    // the hour, 14-15 the minute and 17-18 the second.
    const QDateTime stored(QDate(2026, 3, 2), QTime(8, 1, 7));
    const struct {
        int at; // a character inside the part
        const char* typed;
        QDateTime expected;
    } cases[] = {
        {2, "2031", QDateTime(QDate(2031, 3, 2), QTime(8, 1, 7))},
        {6, "11", QDateTime(QDate(2026, 11, 2), QTime(8, 1, 7))},
        {12, "17", QDateTime(QDate(2026, 3, 2), QTime(17, 1, 7))},
        {15, "45", QDateTime(QDate(2026, 3, 2), QTime(8, 45, 7))},
        {18, "30", QDateTime(QDate(2026, 3, 2), QTime(8, 1, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PickerWindow shown(stored);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
        CDTPicker* picker = shown.picker;
        ASSERT_EQ(picker->text(), "2026/03/02 08:01:07");
        // Where the character is on the screen; the cursor then goes back to the start.
        QLineEdit* edit = picker->findChild<QLineEdit*>();
        edit->setCursorPosition(c.at);
        // Two pixels right of the cursor's centre puts the click inside the character rather than
        // on its left edge.
        const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
        // Put back to 0 so only the click chooses the part.
        edit->setCursorPosition(0);
        QTest::mouseClick(edit, Qt::LeftButton, {}, at);
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        EXPECT_EQ(picker->dateTime(), c.expected) << picker->text().toStdString();
    }
}

// A date or a time typed whole with its separators gives what was typed, wherever the click put the
// typing; a part that its digits fill moves on by itself, and the separator typed next keeps to the next.
// So it is however the keyboard makes the separators: the Shift that ":" needs (its own press and release
// before and after the key), Shift for "/" too, AltGr, a dead key before the separator, an input method's
// character, the key pad's digits and "/".
TEST(DateTimePicker, AWholeDateOrTimeTypedWithItsSeparatorsIsTaken)
{
    const QDateTime stored(QDate(2026, 3, 2), QTime(8, 1, 7));
    // From the minute (15), 05:09 sets minutes and seconds and keeps hour 8; from the month (6),
    // 12/15 sets month and day and keeps year 2026.
    const struct {
        int at; // a character inside the part clicked
        const char* typed;
        QDateTime expected;
    } cases[] = {
        {2, "2026/12/15 23:59:00", QDateTime(QDate(2026, 12, 15), QTime(23, 59, 0))},
        {12, "22:45:30", QDateTime(QDate(2026, 3, 2), QTime(22, 45, 30))},
        {12, "23:59:00", QDateTime(QDate(2026, 3, 2), QTime(23, 59, 0))},
        {6, "12/15 06:30:45", QDateTime(QDate(2026, 12, 15), QTime(6, 30, 45))},
        {15, "05:09", QDateTime(QDate(2026, 3, 2), QTime(8, 5, 9))},
        // Parts of one digit: "9" can only be 09, "5" and "3" wait for the separator.
        {12, "9:5:3", QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3))},
        {2, "2027/1/9 7:08:09", QDateTime(QDate(2027, 1, 9), QTime(7, 8, 9))},
        {2, "2026/12/28 19:42:27", QDateTime(QDate(2026, 12, 28), QTime(19, 42, 27))},
    };
    // Every case is typed in every keyboard way, each time into a fresh picker showing the stored
    // value.
    for (const keyboard::Way way : keyboard::kAllWays) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(keyboard::Name(way)) + ": " + c.typed);
            PickerWindow shown(stored);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
            CDTPicker* picker = shown.picker;
            keyboard::TypeIntoPicker(picker, c.at, QString::fromLatin1(c.typed), way);
            QTest::keyClick(picker, Qt::Key_Return); // the operator is done: a part of one digit counts
            EXPECT_EQ(picker->dateTime(), c.expected) << "shows " << picker->text().toStdString();
        }
    }
}

// A last part left with one digit counts as typed when the operator moves on to another field.
TEST(DateTimePicker, APartOfOneDigitCountsWhenTheFocusMovesOn)
{
    // Built by hand rather than with PickerWindow because a second field must take the focus, and
    // focus changes need an active window.
    QWidget window;
    auto* picker = new CDTPicker(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    picker->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(8, 1, 7)));
    picker->resize(220, picker->sizeHint().height());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* edit = picker->findChild<QLineEdit*>();
    edit->setCursorPosition(12);
    const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
    edit->setCursorPosition(0);
    QTest::mouseClick(edit, Qt::LeftButton, {}, at);
    QTest::keyClicks(picker, QStringLiteral("22:45:3"));
    // The seconds hold a single 3 while the picker still has focus.
    ASSERT_EQ(picker->text(), "2026/03/02 22:45:3");
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2026, 3, 2), QTime(22, 45, 3))) << picker->text().toStdString();
}
