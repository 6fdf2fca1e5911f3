// The Sequence dialog and the Sequence List dialog, driven headless.
#include "CDatabaseHelper.h"
#include "CDlgContentList.h"
#include "CDlgSequence.h"
#include "CDlgSequenceList.h"
#include "ContentDialogs.h"
#include "DialogRunners.h"
#include "ModalDialogs.h"
#include "SequenceDialogs.h"
#include "StripedListCtrl.h"
#include "TempBaseFolder.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct SequenceDialogs : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt{PromptAnswer::Yes};
    FakeClock clock{DateTime::FromParts(2026, 4, 1, 9, 0, 0)};

    void SetUp() override
    {
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
        ado::Connection c(base.Database("content.dcm").string());
        c.Execute("DELETE FROM content");
        // Newest first in the picker: Hello, Poster, Clock.
        c.Execute("INSERT INTO content (strContentName, strDesc, strTypeCode, iDuration, strText, dtModified) VALUES "
                  "('Clock', 'the time', '4', 15, NULL, '2026-01-01 08:00:00'), "
                  "('Poster', 'spring', '0', 20, NULL, '2026-01-02 08:00:00'), "
                  "('Hello', NULL, '1', 30, 'Hi there', '2026-01-03 08:00:00')");
        ado::Connection s(base.Database("sequence.dcm").string());
        s.Execute("DELETE FROM seqdtl");
        s.Execute("DELETE FROM seqhdr");
    }

    static void Click(QWidget* w, const char* id)
    {
        auto* b = modal::Child<QAbstractButton>(w, id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static std::vector<std::string> Column(StripedListCtrl* list, int column)
    {
        std::vector<std::string> v;
        for (int r = 0; r < list->RowCount(); ++r)
            v.push_back(list->ItemText(r, column));
        return v;
    }
    // Picks the named rows in the Content List that the next action opens.
    static void PickContent(std::vector<std::string> names, QWidget* current)
    {
        modal::OnNext(
            [names](QWidget* picker) {
                StripedListCtrl* rows = qobject_cast<CDlgContentList*>(picker)->List();
                rows->clearSelection();
                for (int r = 0; r < rows->RowCount(); ++r)
                    for (const std::string& n : names)
                        if (rows->ItemText(r, 0) == n)
                            rows->SelectRow(r);
                Click(picker, "1038");
            },
            current);
    }
};

} // namespace

TEST_F(SequenceDialogs, BuildReorderRemoveAndSave)
{
    CDlgSequence dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    StripedListCtrl* list = dlg.ItemList();

    PickContent({"Poster", "Clock"}, &dlg);
    Click(&dlg, "1005");
    PickContent({"Poster"}, &dlg);
    Click(&dlg, "1005"); // the same content again is a row of its own
    // Picked rows come in the picker's order: by name, its sort at the start.
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Clock", "Poster", "Poster"}));
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"15", "20", "20"}));
    EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"4", "0", "0"}));
    EXPECT_EQ(list->RowImage(0), 4);

    // Down moves the marked row one place; Up on the first row changes nothing.
    list->clearSelection();
    list->SelectRow(0);
    Click(&dlg, "1034");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Poster", "Clock", "Poster"}));
    EXPECT_EQ(list->SelectionMark(), 1);
    EXPECT_EQ(list->RowImage(1), 4);
    EXPECT_EQ(list->RowImage(0), 0);
    list->clearSelection();
    list->SelectRow(0);
    Click(&dlg, "1033");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Poster", "Clock", "Poster"}));
    // Without a marked row: 61556.
    list->clearSelection();
    prompt.Clear();
    Click(&dlg, "1033");
    EXPECT_EQ(prompt.LastText(), "Please select item first!");

    // Remove: the two selected rows, each once, after Yes to 61643.
    list->SelectRow(0);
    list->SelectRow(2);
    prompt.Clear();
    prompt.Queue(PromptAnswer::Yes);
    Click(&dlg, "1035");
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these contents?");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Clock"}));
    // No row selected: the question is asked, and Yes removes nothing.
    list->clearSelection();
    prompt.Queue(PromptAnswer::Yes);
    Click(&dlg, "1035");
    EXPECT_EQ(list->RowCount(), 1);

    // Enter in the edits neither saves nor closes.
    QLineEdit* name = modal::Child<QLineEdit>(&dlg, "1010");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    // No name: 61590, nothing saved.
    prompt.Clear();
    Click(&dlg, "1027");
    EXPECT_EQ(prompt.LastText(), "Please input sequence name!");
    EXPECT_TRUE(CDatabaseHelper().LoadSequenceList().empty());

    QTest::keyClicks(name, "Morning's");
    // Inside an edit, Delete and Ctrl+A edit the text; they do not act on the list.
    prompt.Clear();
    name->setCursorPosition(0);
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(prompt.AskedList().empty());
    EXPECT_EQ(name->text(), "orning's");
    EXPECT_EQ(name->selectedText(), "orning's");
    EXPECT_EQ(list->RowCount(), 1);
    name->setText("Morning's");
    QTest::keyClicks(modal::Child<QLineEdit>(&dlg, "1011"), "for the lobby");
    PickContent({"Hello"}, &dlg);
    Click(&dlg, "1005");
    Click(&dlg, "1027"); // Apply: saved, still open
    EXPECT_TRUE(dlg.isVisible());
    const auto items = CDatabaseHelper().LoadSequenceItems("Morning's");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (SequenceItemEntry{"Clock", "the time", "4", 15}));
    EXPECT_EQ(items[1], (SequenceItemEntry{"Hello", "", "1", 30}));

    // OK over the stored sequence: asked 61615; No saves nothing and still closes.
    prompt.Clear();
    prompt.Queue(PromptAnswer::No);
    list->clearSelection();
    list->SelectRow(0);
    Click(&dlg, "1035");
    Click(&dlg, "1112");
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(CDatabaseHelper().LoadSequenceItems("Morning's").size(), 2u);
}

TEST_F(SequenceDialogs, StoredSequenceOpensWithItsItemsAndAnItemEditsThroughItsEditor)
{
    CDatabaseHelper().SaveSequence("Lobby", "",
                                   {{"Hello", "", "1", 30}, {"Poster", "spring", "0", 20}, {"hello", "", "1", 30}});
    static DialogRunners contentRunners;
    RegisterContentDialogs(contentRunners); // the editors enter the editor table
    CDlgSequence dlg;
    dlg.m_strSeqName = "Lobby";
    dlg.m_bNewContent = 0;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    StripedListCtrl* list = dlg.ItemList();
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"Hello", "Poster", "hello"}));

    // Editing the third row's text item: its first row takes the new duration and description.
    modal::OnNext(
        [](QWidget* editor) {
            modal::Child<QLineEdit>(editor, "1011")->setText("greeting");
            auto* duration = modal::Child<QSpinBox>(editor, "1024");
            ASSERT_NE(duration, nullptr);
            duration->setValue(45);
            Click(editor, "1112");
        },
        &dlg);
    list->clearSelection();
    list->SelectRow(2);
    emit list->RowDoubleClicked(2);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"45", "20", "30"}));
    EXPECT_EQ(list->ItemText(0, 1), "greeting");
    EXPECT_EQ(list->SelectionMark(), 0);
}

TEST_F(SequenceDialogs, ListPicksSortsAndDeletes)
{
    CDatabaseHelper().SaveSequence("Alpha", "first", {{"Poster", "", "0", 20}});
    clock.Advance(10);
    CDatabaseHelper().SaveSequence("Empty", "nothing", {});
    clock.Advance(10);
    CDatabaseHelper().SaveSequence("beta", "third", {{"Hello", "", "1", 30}});

    CDlgSequenceList dlg;
    dlg.m_bRefuseEmpty = 1;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    StripedListCtrl* list = dlg.List();
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"beta", "Empty", "Alpha"}));

    // A header click sorts by the column's text without regard to case; a second click reverses.
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Alpha", "beta", "Empty"}));
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Empty", "beta", "Alpha"}));

    // OK refuses the empty sequence and stays open.
    list->clearSelection();
    list->SelectRow(0);
    prompt.Clear();
    Click(&dlg, "1038");
    EXPECT_EQ(prompt.LastText(), "The Sequence is empty,please select other record");
    EXPECT_TRUE(dlg.isVisible());

    // Delete: every selected row once, the list and the tables lose them; a row that cannot be deleted
    // (a header without a name, which this program never stores) stays and ends nothing.
    {
        ado::Connection c(base.Database("sequence.dcm").string());
        c.Execute("INSERT INTO seqhdr (strSeqName, dtModified) VALUES ('', '2020-01-01 00:00:00')");
    }
    dlg.Reload();
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"beta", "Empty", "Alpha", ""}));
    list->clearSelection();
    list->SelectRow(1);
    list->SelectRow(3);
    list->SelectRow(2);
    prompt.Clear();
    prompt.Queue(PromptAnswer::Yes);
    Click(&dlg, "1035");
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these sequences?");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"beta", ""}));
    EXPECT_EQ(CDatabaseHelper().LoadSequenceList().size(), 2u);

    // OK with a sequence that has items hands back its name.
    list->clearSelection();
    list->SelectRow(0);
    Click(&dlg, "1038");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strSelName, "beta");
}

TEST_F(SequenceDialogs, EnterTakesAnEmptySequenceAndTheRunnerRefusesNoChoice)
{
    CDatabaseHelper().SaveSequence("Empty", "", {});
    CDlgSequenceList dlg;
    dlg.m_bRefuseEmpty = 1;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.List()->SelectRow(0);
    QTest::keyClick(dlg.List(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strSelName, "Empty");
    EXPECT_TRUE(prompt.AskedList().empty());

    // The picker runner: OK with no row refuses (the empty name has no items); Cancel is no choice.
    DialogRunners runners;
    RegisterSequenceDialogs(runners);
    modal::OnNext([&](QWidget* picker) {
        qobject_cast<CDlgSequenceList*>(picker)->List()->clearSelection();
        prompt.Clear();
        Click(picker, "1038");
        EXPECT_EQ(prompt.LastText(), "The Sequence is empty,please select other record");
        Click(picker, "1039");
    });
    EXPECT_EQ(runners.pickSequence(), std::nullopt);
}

// An item of 0 seconds never enters a sequence: picked, it stays out and the dialog names it and its
// duration; a stored sequence that holds one shows it as stored, and Save is refused until it goes.
TEST_F(SequenceDialogs, AnItemOfNoSecondsIsRefusedWithItsNameAndDuration)
{
    {
        ado::Connection c(base.Database("content.dcm").string());
        c.Execute("INSERT INTO content (strContentName, strDesc, strTypeCode, iDuration, dtModified) VALUES "
                  "('Still', 'empty video', '2', 0, '2026-01-04 08:00:00')");
    }
    const std::string refusal =
        "The item \"Still\" lasts 0 seconds and cannot be scheduled: an item needs a duration of at least 1 second.";
    CDlgSequence dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(modal::Child<QLineEdit>(&dlg, "1010")->maxLength(), 50); // the name as stored
    PickContent({"Poster", "Still"}, &dlg);
    Click(&dlg, "1005");
    EXPECT_EQ(Column(dlg.ItemList(), 0), (std::vector<std::string>{"Poster"}));
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.LastText(), refusal);

    // Stored before: the row reads as it is stored, and the sequence is not saved with it.
    CDatabaseHelper().SaveSequence("Lobby", "", {{"Poster", "spring", "0", 20}, {"Still", "", "2", 0}});
    CDlgSequence stored;
    stored.m_strSeqName = "Lobby";
    stored.m_bNewContent = 0;
    stored.Initialise();
    stored.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stored));
    EXPECT_EQ(Column(stored.ItemList(), 2), (std::vector<std::string>{"20", "0"}));
    prompt.Clear();
    Click(&stored, "1112");
    EXPECT_EQ(prompt.LastText(), refusal);
    EXPECT_NE(stored.result(), QDialog::Accepted);
    // Removed, it saves.
    stored.ItemList()->clearSelection();
    stored.ItemList()->SelectRow(1);
    Click(&stored, "1035");
    prompt.Clear();
    Click(&stored, "1112");
    EXPECT_EQ(stored.result(), QDialog::Accepted) << prompt.LastText();
    EXPECT_EQ(CDatabaseHelper().LoadSequenceItems("Lobby").size(), 1u);
}
