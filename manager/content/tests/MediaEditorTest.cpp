// The Video and DVD editor and the TV Capture editor, driven headless against a fresh library: clips
// made by ffmpeg, the built-in test-pattern capture device; and the road from Add Content to the
// content list for both kinds.
#include "CCapturePreviewWnd.h"
#include "CDatabaseHelper.h"
#include "CDlgAddContent.h"
#include "CDlgContentList.h"
#include "CDlgTvCapture.h"
#include "CDlgVideo.h"
#include "CMediaPreviewWnd.h"
#include "CMediaSlider.h"
#include "ContentDialogs.h"
#include "DialogRunners.h"
#include "EditorFiles.h"
#include "MediaClips.h"
#include "ModalDialogs.h"
#include "ScreenChecks.h"
#include "StripedListCtrl.h"
#include "TempBaseFolder.h"
#include "TestPatternDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <filesystem>
#include <fstream>

namespace {

using screentest::waitUntil;

// Each test gets a fresh base folder, a prompt that records every question and answers from a
// queue, and a fixed clock; the registered runners open an editor by its kind, and the chooser
// stands in for the file dialog.
struct MediaEditors : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 9, 0, 0)};
    DialogRunners runners;
    std::string chosenFile;
    std::string lastFilter;

    void SetUp() override
    {
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
        RegisterContentDialogs(runners);
        // The chooser reads chosenFile at the time of the call and records the filter it was
        // given, so a test sets chosenFile before it clicks Browse and checks lastFilter
        // afterwards.
        editorfiles::SetChooser([this](QWidget*, const std::string& filter) {
            lastFilter = filter;
            return chosenFile;
        });
    }
    // The chooser captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { editorfiles::SetChooser({}); }

    // A missing control is reported with its id, but the null is still handed back to the caller.
    template <typename T>
    static T* C(QWidget* w, const char* id)
    {
        T* c = modal::Child<T>(w, id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static void Click(QWidget* w, const char* id) { C<QAbstractButton>(w, id)->click(); }
    static void Type(QWidget* w, const char* id, const QString& text) { C<QLineEdit>(w, id)->setText(text); }
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // dialog's handlers as a user choice would; the ASSERT only leaves Pick, not the test.
    static void Pick(QComboBox* c, const QString& text)
    {
        const int at = c->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        c->setCurrentIndex(at);
        emit c->activated(at);
    }
    // ffmpeg makes a 160x120 clip of the given length in the base folder, with sound on request; a
    // failure is reported and an empty path returned.
    std::string Clip(const char* name, double seconds, bool sound = false)
    {
        const QString path = mediaclips::Make(QDir(QString::fromStdString(base.Str())), name, 160, 120, seconds, sound);
        EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not make " << name;
        return path.toStdString();
    }
    static void Show(QWidget& w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // Whether Play, Pause, Stop and the slider are enabled; the defaulted comparison lets a whole
    // row be checked at once.
    struct Buttons {
        bool play, pause, stop, slider;
        bool operator==(const Buttons&) const = default;
    };
    static Buttons ButtonsOf(QWidget* dlg)
    {
        return {C<QWidget>(dlg, "1005")->isEnabled(), C<QWidget>(dlg, "1033")->isEnabled(),
                C<QWidget>(dlg, "1035")->isEnabled(), C<QWidget>(dlg, "1055")->isEnabled()};
    }
};

// ---- Video and DVD ----

TEST_F(MediaEditors, ANewVideoItemOpensWithNothingToPlay)
{
    CDlgVideo dlg;
    // A new item starts with a zero duration and auto cycle on, and with no stored file no timer
    // for it runs.
    EXPECT_EQ(dlg.m_iDuration, 0);
    EXPECT_EQ(dlg.m_bAutoCycle, 1);
    dlg.Initialise();
    Show(dlg);
    EXPECT_EQ(dlg.windowTitle(), "Video");
    EXPECT_TRUE(C<QWidget>(&dlg, "1111")->isVisible()); // the cover
    EXPECT_EQ(ButtonsOf(&dlg), (Buttons{false, false, false, false}));
    EXPECT_EQ(C<QLabel>(&dlg, "1077")->text(), "00:00");
    EXPECT_EQ(C<QSpinBox>(&dlg, "1024")->value(), 0);
    EXPECT_TRUE(C<QCheckBox>(&dlg, "1066")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(&dlg, "1057")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(&dlg, "1058")->isChecked());
    EXPECT_FALSE(dlg.StoredFileTimerRunning());
    // The dialog is saved as a picture for inspection; nothing is compared with it.
    modal::Grab(&dlg, "video_new");
}

TEST_F(MediaEditors, BrowseTakesTheLengthInWholeSecondsAndFollowsMute)
{
    chosenFile = Clip("clip.mp4", 1.6, true);
    CDlgVideo dlg;
    dlg.Initialise();
    Show(dlg);
    C<QCheckBox>(&dlg, "1057")->click(); // Mute before Browse
    Click(&dlg, "1039");
    // Only the first 16 characters of the filter are fixed.
    EXPECT_EQ(lastFilter.substr(0, 16), "ALL Video Files|");
    EXPECT_EQ(C<QLabel>(&dlg, "1028")->text().toStdString(), chosenFile);
    EXPECT_FALSE(C<QWidget>(&dlg, "1111")->isVisible());
    // The duration box takes whole seconds with the fraction cut off, so 1.6 s gives 1.
    EXPECT_EQ(C<QSpinBox>(&dlg, "1024")->value(), 1); // 1.6 s, the fraction cut off
    EXPECT_GT(dlg.m_llMediaLength, 15'000'000);
    // The preview plays as the Mute box shows, also right after Browse.
    EXPECT_EQ(dlg.Preview()->Volume(), -10000);
    C<QCheckBox>(&dlg, "1057")->click();
    EXPECT_EQ(dlg.Preview()->Volume(), 0);
    modal::Grab(&dlg, "video_browsed");

    // Aspect Ratio opens the file again with the new handling; a typed Duration stays.
    C<QSpinBox>(&dlg, "1024")->setValue(30);
    C<QCheckBox>(&dlg, "1057")->click();
    C<QCheckBox>(&dlg, "1058")->click();
    EXPECT_EQ(dlg.Preview()->m_bKeepAspect, 1);
    EXPECT_EQ(C<QSpinBox>(&dlg, "1024")->value(), 30);
    EXPECT_EQ(dlg.Preview()->Volume(), -10000);
    C<QCheckBox>(&dlg, "1058")->click();
    EXPECT_EQ(dlg.Preview()->m_bKeepAspect, 0);
}

TEST_F(MediaEditors, TheButtonsFollowThePlayState)
{
    chosenFile = Clip("states.mp4", 2.0);
    CDlgVideo dlg;
    dlg.Initialise();
    Show(dlg);
    Click(&dlg, "1039");
    EXPECT_EQ(ButtonsOf(&dlg), (Buttons{true, false, false, true})); // stopped with a file

    // Play starts the position timer; Pause leaves it running; Stop kills it and puts the slider,
    // the time label and the preview position back to zero.
    Click(&dlg, "1005"); // Play
    EXPECT_NE(dlg.m_nPositionTimer, 0);
    EXPECT_EQ(ButtonsOf(&dlg), (Buttons{false, true, true, true}));
    Click(&dlg, "1033"); // Pause: the position timer keeps running
    EXPECT_NE(dlg.m_nPositionTimer, 0);
    EXPECT_EQ(ButtonsOf(&dlg), (Buttons{true, false, true, true}));
    Click(&dlg, "1035"); // Stop: back to the start
    EXPECT_EQ(dlg.m_nPositionTimer, 0);
    EXPECT_EQ(ButtonsOf(&dlg), (Buttons{true, false, false, true}));
    EXPECT_EQ(dlg.Slider()->value(), 0);
    EXPECT_EQ(C<QLabel>(&dlg, "1077")->text(), "00:00");
    media::LONGLONG position = -1;
    dlg.Preview()->GetCurrentPosition(&position);
    EXPECT_EQ(position, 0);

    // The table itself, for every state with and without the position timer.
    struct Row {
        int state;
        bool timer;
        Buttons expected;
    };
    // Without the timer, states 0 and 1 both give Play and the slider; Stop is enabled only when
    // the timer runs and the state is not 0; state 2 swaps Play for Pause.
    const Row rows[] = {{0, false, {true, false, false, true}}, {1, false, {true, false, false, true}},
                        {2, false, {false, true, false, true}}, {0, true, {true, false, false, true}},
                        {1, true, {true, false, true, true}},   {2, true, {false, true, true, true}}};
    for (const Row& r : rows) {
        // Any nonzero id counts as a running timer; 4242 is only nonzero.
        dlg.m_nPositionTimer = r.timer ? 4242 : 0;
        dlg.UpdatePlayButtons(r.state);
        EXPECT_EQ(ButtonsOf(&dlg), r.expected) << "state " << r.state << " timer " << r.timer;
    }
    dlg.m_nPositionTimer = 0;
    // Without a file only Play and the slider's state decide: all off.
    dlg.Preview()->OpenFile("");
    dlg.UpdatePlayButtons(0);
    EXPECT_EQ(ButtonsOf(&dlg), (Buttons{false, false, false, false}));
}

TEST_F(MediaEditors, TheSliderSeeksButNotInQuickTimeNames)
{
    chosenFile = Clip("seek.mp4", 2.0);
    CDlgVideo dlg;
    dlg.Initialise();
    Show(dlg);
    Click(&dlg, "1039");
    // Slider position 50 seeks to half the length, and half of a 2 s clip shows as "00:01";
    // seeking leaves Play enabled and Pause off.
    dlg.Slider()->setSliderPosition(50);
    dlg.OnHScroll(CDlgVideo::ThumbTrack);
    media::LONGLONG position = 0;
    dlg.Preview()->GetCurrentPosition(&position);
    EXPECT_EQ(position, dlg.m_llMediaLength / 2);
    EXPECT_EQ(C<QLabel>(&dlg, "1077")->text(), "00:01");
    EXPECT_TRUE(C<QWidget>(&dlg, "1005")->isEnabled());
    EXPECT_FALSE(C<QWidget>(&dlg, "1033")->isEnabled());
    // Other slider codes do not seek.
    {
        // The blocker keeps the move from emitting slider signals, so only the explicit OnHScroll
        // call could seek; code 4 leaves the position at the earlier half.
        const QSignalBlocker quiet(dlg.Slider());
        dlg.Slider()->setSliderPosition(10);
    }
    dlg.OnHScroll(4);
    dlg.Preview()->GetCurrentPosition(&position);
    EXPECT_EQ(position, dlg.m_llMediaLength / 2);

    // Names ending in "mov" or "MOV" are not sought; "Mov" is.
    for (const char* name : {"clip.mov", "CLIP.MOV", "clip.Mov"}) {
        const std::string path = base.Str() + "/" + name;
        std::filesystem::copy_file(chosenFile, path, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(dlg.Preview()->OpenFile(path), com::S_OK);
        {
            const QSignalBlocker quiet(dlg.Slider());
            dlg.Slider()->setSliderPosition(50);
        }
        dlg.OnHScroll(CDlgVideo::PageDown);
        dlg.Preview()->GetCurrentPosition(&position);
        EXPECT_EQ(position != 0, std::string(name) == "clip.Mov") << name;
    }
}

TEST_F(MediaEditors, AStoredVideoOpensItsFileWithItsFlagsOneSecondLater)
{
    // The clip is 1.2 s long, so its length must exceed 10'000'000, just as 1.6 s exceeded
    // 15'000'000 above.
    const std::string clip = Clip("stored.mp4", 1.2, true);
    VideoContent item;
    item.name = "Lobby loop";
    item.desc = "entrance";
    item.videoFile = clip;
    item.mute = true;
    item.duration_s = 45;
    item.keepAspectRatio = false;
    item.repeat = false;
    ASSERT_TRUE(CDatabaseHelper().SaveVideoContent(item));

    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        opened = true;
        auto* dlg = qobject_cast<CDlgVideo*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(C<QLineEdit>(w, "1010")->text(), "Lobby loop");
        EXPECT_EQ(C<QLabel>(w, "1028")->text().toStdString(), clip);
        // Right after opening, only the fields are filled: the cover is still up and the
        // stored-file timer runs; the file is opened when it fires, well inside the 5 s wait.
        EXPECT_TRUE(dlg->StoredFileTimerRunning());
        EXPECT_TRUE(C<QWidget>(w, "1111")->isVisible());
        ASSERT_TRUE(waitUntil([&] { return !dlg->StoredFileTimerRunning(); }, 5000));
        EXPECT_EQ(dlg->Preview()->GetFileName(), clip);
        EXPECT_FALSE(C<QWidget>(w, "1111")->isVisible());
        EXPECT_EQ(dlg->Preview()->Volume(), -10000);    // the stored mute
        EXPECT_EQ(dlg->Preview()->m_bKeepAspect, 0);    // the stored aspect flag
        EXPECT_EQ(C<QSpinBox>(w, "1024")->value(), 45); // Duration unchanged
        EXPECT_GT(dlg->m_llMediaLength, 10'000'000);
        // Leaving with control "2" makes the runner report Cancel.
        Click(w, "2");
    });
    // The runner for Video is called with the item name and "2", the type code the content list
    // shows for a video.
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::Video)("Lobby loop", "2"), DialogResult::Cancel);
    EXPECT_TRUE(opened);
}

TEST_F(MediaEditors, DvdModeSavesItsTypeAndApplyAsksBeforeOverwriting)
{
    // A 0.6 s clip, so the stored duration is 0 after the cut-off fraction.
    chosenFile = Clip("movie.mpg", 0.6);
    CDlgVideo dlg;
    // Type code "3" must be set before Initialise; it gives the DVD title, the DVD filter and the
    // DVD row in the content list.
    dlg.m_strTypeCode = "3";
    dlg.Initialise();
    Show(dlg);
    EXPECT_EQ(dlg.windowTitle(), "DVD");
    Click(&dlg, "1039");
    EXPECT_EQ(lastFilter, "(*.vob,*.mpeg)|*.vob;*.mpeg;*.mpg|ALL files(*.*)|*.*||");
    // Without a name, Apply refuses with a prompt; with one it saves and keeps the dialog open.
    dlg.OnApply();
    EXPECT_EQ(prompt.LastText(), "Please input Content Name.");
    Type(&dlg, "1010", "Feature");
    dlg.OnApply();
    EXPECT_TRUE(dlg.isVisible());
    VideoContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadVideoContent("Feature", stored));
    EXPECT_EQ(stored.videoFile, chosenFile);
    EXPECT_EQ(stored.duration_s, 0);
    const auto list = CDatabaseHelper().LoadContentList();
    const auto row =
        std::find_if(list.begin(), list.end(), [](const ContentListRow& r) { return r.name == "Feature"; });
    ASSERT_NE(row, list.end());
    EXPECT_EQ(row->typeCode, "3");
    EXPECT_EQ(row->typeName, "DVD");
    // The second Apply asks; No writes nothing, and OK still closes.
    const size_t asked = prompt.AskedList().size();
    C<QSpinBox>(&dlg, "1024")->setValue(12);
    prompt.Queue(PromptAnswer::No);
    dlg.OnOkButton();
    ASSERT_EQ(prompt.AskedList().size(), asked + 1);
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(CDatabaseHelper().LoadVideoContent("Feature", stored));
    EXPECT_EQ(stored.duration_s, 0);
}

TEST_F(MediaEditors, ADatabaseErrorIsShownAndTheEditorStaysOpen)
{
    // The content database is not a database any more.
    const std::filesystem::path file = std::filesystem::path(base.Str()) / "database" / "content.dcm";
    // The content database file is replaced by plain text, so every save of either editor fails.
    std::ofstream(file, std::ios::trunc) << "this is not a database";
    CDlgVideo video;
    video.Initialise();
    Show(video);
    Type(&video, "1010", "Broken");
    video.OnOkButton();
    EXPECT_TRUE(video.isVisible());
    EXPECT_EQ(prompt.AskedList().back().icon, PromptIcon::Error);

    CDlgTvCapture tv;
    tv.Initialise();
    Show(tv);
    Type(&tv, "1010", "Broken");
    const size_t asked = prompt.AskedList().size();
    // Exactly one question is added and it carries the error icon, and the editor stays visible.
    tv.OnOkButton();
    EXPECT_TRUE(tv.isVisible());
    ASSERT_EQ(prompt.AskedList().size(), asked + 1);
    EXPECT_EQ(prompt.AskedList().back().icon, PromptIcon::Error);
}

// ---- TV Capture ----

TEST_F(MediaEditors, ANewTvItemListsTheDevicesAndPreviewsNone)
{
    CDlgTvCapture dlg;
    dlg.Initialise();
    Show(dlg);
    EXPECT_EQ(dlg.windowTitle(), "TV Capture");
    // A new TV item defaults to 60 seconds, the standard list has 20 entries starting at index 0,
    // and the device list is sorted case-insensitively with nothing selected, so no preview graph
    // exists yet.
    EXPECT_EQ(C<QSpinBox>(&dlg, "1024")->value(), 60);
    EXPECT_FALSE(C<QCheckBox>(&dlg, "1057")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(&dlg, "1058")->isChecked());
    EXPECT_EQ(dlg.ChannelList()->topLevelItemCount(), 0);
    QComboBox* standards = C<QComboBox>(&dlg, "1033");
    ASSERT_EQ(standards->count(), 20);
    EXPECT_EQ(standards->currentIndex(), 0);
    EXPECT_EQ(standards->itemText(15), "SECAM (K) standard");
    QComboBox* sources = C<QComboBox>(&dlg, "1031");
    ASSERT_GE(sources->count(), 1);
    EXPECT_GE(sources->findText(capture::kTestPatternName), 0);
    for (int i = 1; i < sources->count(); ++i)
        EXPECT_LE(sources->itemText(i - 1).compare(sources->itemText(i), Qt::CaseInsensitive), 0);
    EXPECT_EQ(sources->currentIndex(), -1);
    EXPECT_FALSE(dlg.Preview()->HasGraph());
    EXPECT_FALSE(dlg.ChannelTimerRunning());
    EXPECT_EQ(dlg.MarkedChannel(), "0");
}

TEST_F(MediaEditors, TvChannelsAreScannedRenamedStoredAndTunedAgain)
{
    {
        CDlgTvCapture dlg;
        dlg.m_strContentName = "Lobby TV";
        dlg.Initialise();
        Show(dlg);
        // Choosing the source builds the preview, fills two inputs with "Video Tuner" current and
        // scans three channels at once.
        Pick(C<QComboBox>(&dlg, "1031"), capture::kTestPatternName);
        ASSERT_TRUE(dlg.Preview()->HasGraph());
        QComboBox* inputs = C<QComboBox>(&dlg, "1032");
        EXPECT_EQ(inputs->count(), 2);
        EXPECT_EQ(inputs->currentText(), "Video Tuner");
        QTreeWidget* channels = dlg.ChannelList();
        ASSERT_EQ(channels->topLevelItemCount(), 3); // scanned on the change of source
        EXPECT_EQ(channels->topLevelItem(1)->text(0), "7");
        modal::Grab(&dlg, "tv_scanned");

        // Nothing marked yet: the row stores "0".
        EXPECT_EQ(dlg.MarkedChannel(), "0");
        // With nothing marked, Apply stores "0" as the channel together with all three scanned
        // channels.
        dlg.OnApply();
        TvCaptureContent stored;
        ASSERT_TRUE(CDatabaseHelper().LoadTvCaptureContent("Lobby TV", stored));
        EXPECT_EQ(stored.selectedChannel, "0");
        EXPECT_EQ(stored.deviceSource, capture::kTestPatternName);
        EXPECT_EQ(CDatabaseHelper().LoadChannelList("Lobby TV").size(), 3u);

        // Mark 7 (which tunes it), rename it, choose SECAM (K), save with OK.
        channels->topLevelItem(1)->setSelected(true);
        dlg.OnChannelClick();
        EXPECT_EQ(dlg.Preview()->Device()->State().frequency_hz, 189'250'000u);
        modal::OnNext(
            [&](QWidget* w) {
                ASSERT_NE(qobject_cast<CDlgEditChannel*>(w), nullptr);
                EXPECT_EQ(C<QLabel>(w, "1152")->text(), "7");
                Type(w, "1028", "News");
                Click(w, "1112");
            },
            &dlg);
        // A double click opens the channel editor, which shows the number; OK puts the typed name
        // into column 1 of the row.
        dlg.OnChannelDblClk();
        EXPECT_EQ(channels->topLevelItem(1)->text(1), "News");
        // The standard takes effect on the device at once and is stored by its index, 15.
        Pick(C<QComboBox>(&dlg, "1033"), "SECAM (K) standard");
        EXPECT_EQ(dlg.Preview()->Device()->State().standard, uint64_t(V4L2_STD_SECAM_K1));
        C<QCheckBox>(&dlg, "1057")->click();
        EXPECT_TRUE(dlg.Preview()->Device()->State().muted);
        // Apply already stored the row, so OK asks about overwriting and the queued Yes lets it
        // save.
        prompt.Queue(PromptAnswer::Yes);
        dlg.OnOkButton();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    TvCaptureContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadTvCaptureContent("Lobby TV", stored));
    EXPECT_EQ(stored.selectedChannel, "7");
    EXPECT_EQ(stored.videoStandard, 15);
    EXPECT_EQ(stored.videoInput, 0);
    EXPECT_TRUE(stored.mute);
    const std::vector<ChannelEntry> channels = CDatabaseHelper().LoadChannelList("Lobby TV");
    // Channels are stored in list order with their names; unnamed ones keep an empty name.
    EXPECT_EQ(channels, (std::vector<ChannelEntry>{{"4", ""}, {"7", "News"}, {"21", ""}}));

    // Opened again: the stored channels, 7 marked, the standard selected; half a second later the
    // input is applied again and 7 tuned.
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        opened = true;
        auto* dlg = qobject_cast<CDlgTvCapture*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(C<QComboBox>(w, "1031")->currentText(), capture::kTestPatternName);
        EXPECT_EQ(C<QComboBox>(w, "1033")->currentIndex(), 15);
        EXPECT_EQ(C<QComboBox>(w, "1032")->currentIndex(), 0);
        EXPECT_TRUE(C<QCheckBox>(w, "1057")->isChecked());
        EXPECT_EQ(dlg->ChannelList()->topLevelItemCount(), 3);
        EXPECT_EQ(dlg->MarkedChannel(), "7");
        // Once the half-second timer has run, the device is tuned to channel 7 again and muted as
        // stored.
        ASSERT_TRUE(waitUntil([&] { return !dlg->ChannelTimerRunning(); }, 5000));
        ASSERT_NE(dlg->Preview()->Device(), nullptr);
        EXPECT_EQ(dlg->Preview()->Device()->State().frequency_hz, 189'250'000u);
        EXPECT_TRUE(dlg->Preview()->Device()->State().muted);
        // Renaming and then cancelling changes nothing stored.
        dlg->ChannelList()->topLevelItem(0)->setText(1, "Renamed");
        Click(w, "2");
    });
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::TvCapture)("Lobby TV", "6"), DialogResult::Cancel);
    EXPECT_TRUE(opened);
    EXPECT_EQ(CDatabaseHelper().LoadChannelList("Lobby TV")[0].name, "");
}

// A stored channel, device and input that the lists lack mark and select nothing, and a save keeps them.
TEST_F(MediaEditors, AStoredChannelThatIsNotListedIsKept)
{
    // The device, channel 99 and input 4 are all absent from what the editor lists.
    TvCaptureContent item;
    item.name = "Old TV";
    item.deviceSource = "Card In The Lobby";
    item.selectedChannel = "99";
    item.videoInput = 4;
    item.videoStandard = 7;
    item.channels = {{"4", "One"}, {"21", "Two"}};
    ASSERT_TRUE(CDatabaseHelper().SaveTvCaptureContent(item));
    TvCaptureContent loaded;
    ASSERT_TRUE(CDatabaseHelper().LoadTvCaptureContent("Old TV", loaded));
    {
        CDlgTvCapture dlg;
        dlg.SetItem(loaded);
        // m_bNewContent 0 makes the editor treat the item as existing, so saving asks about
        // overwriting and the queued Yes answers it.
        dlg.m_bNewContent = 0;
        dlg.Initialise();
        EXPECT_EQ(dlg.ChannelList()->topLevelItemCount(), 2);
        EXPECT_TRUE(dlg.ChannelList()->selectedItems().isEmpty());
        prompt.Queue(PromptAnswer::Yes);
        // The dialog is never shown; Initialise alone loads the two channels without selecting
        // any, and the save writes back the stored values it could not select.
        ASSERT_TRUE(dlg.SaveContent()) << prompt.LastText();
    }
    TvCaptureContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadTvCaptureContent("Old TV", stored));
    EXPECT_EQ(stored.selectedChannel, "99");
    EXPECT_EQ(stored.deviceSource, "Card In The Lobby");
    EXPECT_EQ(stored.videoInput, 4);
    EXPECT_EQ(stored.videoStandard, 7);
}

// ---- The road from Add Content ----

TEST_F(MediaEditors, AVideoAndATvItemAreCreatedFromAddContentAndListed)
{
    chosenFile = Clip("road.mp4", 1.0);
    // Each pass opens Add Content, types the name and picks the type; OK there opens the chosen
    // editor, which must arrive with the name already filled in before edit runs inside it.
    const auto addThrough = [&](const QString& type, const QString& name, std::function<void(QWidget*)> edit) {
        CDlgAddContent add;
        add.Initialise();
        Show(add);
        Type(&add, "1010", name);
        Pick(C<QComboBox>(&add, "1012"), type);
        bool edited = false;
        modal::OnNext(
            [&](QWidget* w) {
                edited = true;
                EXPECT_EQ(C<QLineEdit>(w, "1010")->text(), name);
                edit(w);
            },
            &add);
        add.OnOK();
        EXPECT_TRUE(edited) << type.toStdString();
    };
    addThrough("Video", "Welcome clip", [&](QWidget* w) {
        ASSERT_NE(qobject_cast<CDlgVideo*>(w), nullptr);
        // Browse fills the file from chosenFile, Play starts it, and OK saves the item.
        Click(w, "1039");
        Click(w, "1005");
        modal::Grab(w, "road_video");
        Click(w, "1112");
    });
    addThrough("TV Capture", "Lobby channel", [&](QWidget* w) {
        ASSERT_NE(qobject_cast<CDlgTvCapture*>(w), nullptr);
        Pick(C<QComboBox>(w, "1031"), capture::kTestPatternName);
        screentest::turn(300);
        modal::Grab(w, "road_tv");
        Click(w, "1112");
    });

    CDlgContentList list;
    list.Initialise();
    Show(list);
    std::map<std::string, std::string> listed;
    // Each row's name is mapped to its column 5 text, which holds the type code: "2" for the
    // video, "6" for the TV item, the same codes the runners were called with.
    for (int i = 0; i < list.List()->RowCount(); ++i)
        listed[list.List()->ItemText(i, 0)] = list.List()->ItemText(i, 5);
    EXPECT_EQ(listed["Welcome clip"], "2");
    EXPECT_EQ(listed["Lobby channel"], "6");
    modal::Grab(&list, "road_list");
}

} // namespace
