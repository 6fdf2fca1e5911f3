/*
 * Tests the shell's list controls: the striped list's sorting, selection, moving, painting and
 * column sizing, the upload result list's column layout, the history combo box's saving and
 * loading through QSettings, and the scroll panel's bars and wheel. Two helpers build a list with
 * a hidden third column and read one column's texts, so row order can be compared after each
 * operation. The History fixture gives each of its tests a ScopedProfile and reads a combo's items
 * as a list.
 */
#include "HistoryComboBox.h"
#include "ScrollPanel.h"
#include "ShellTestSupport.h"
#include "StripedListCtrl.h"
#include "UploadResultList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Reads one column's texts top to bottom, so a sort or a move can be checked as a whole ordering.
std::vector<std::string> Column(const StripedListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (int r = 0; r < list.RowCount(); ++r)
        texts.push_back(list.ItemText(r, column));
    return texts;
}

StripedListCtrl* MakeList(QWidget* parent)
{
    auto* list = new StripedListCtrl(parent);
    // A width of 0 hides the third column, yet each row keeps a text there, which shows hidden
    // cells moving with their rows.
    list->SetColumns({{"Name", 100}, {"Duration", 80}, {"", 0}});
    return list;
}

} // namespace

TEST(StripedList, HeaderClicksSortByTextWithoutCaseAndKeepRowData)
{
    QWidget host;
    StripedListCtrl* list = MakeList(&host);
    // Rows are appended (-1) with images 1, 0 and 2, so the tests can see that images follow their
    // rows.
    list->InsertRow(-1, {"beta", "9", "b"}, 1);
    list->InsertRow(-1, {"Alpha", "10", "a"}, 0);
    list->InsertRow(-1, {"gamma", "100", "g"}, 2);
    EXPECT_TRUE(list->isColumnHidden(2));
    EXPECT_EQ(list->ColumnAlignment(0), Qt::AlignLeft);
    EXPECT_EQ(list->ColumnAlignment(1), Qt::AlignRight);

    // Duration sorts as text: 10 before 100 before 9; a second click reverses.
    list->OnHeaderClicked(1);
    // The hidden column reads a, g, b: the same rows as 10, 100 and 9.
    EXPECT_EQ(Column(*list, 1), (std::vector<std::string>{"10", "100", "9"}));
    EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"a", "g", "b"}));
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    list->OnHeaderClicked(1);
    EXPECT_EQ(Column(*list, 1), (std::vector<std::string>{"9", "100", "10"}));
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Another column starts ascending; case does not count; images travel with their rows.
    list->OnHeaderClicked(0);
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // Alpha was inserted with image 0 and gamma with image 2, so the images moved with the
    // reordered rows.
    EXPECT_EQ(list->RowImage(0), 0);
    EXPECT_EQ(list->RowImage(2), 2);
    // The header menu's directions; clicks with another button do nothing.
    list->OnHeaderClicked(0, StripedListCtrl::HeaderClick::RightDescending);
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    list->OnHeaderClicked(1, StripedListCtrl::HeaderClick::Other);
    EXPECT_EQ(list->SortColumnIndex(), 0);
    // Asking for descending again keeps it descending rather than toggling as a plain click would.
    list->OnHeaderClicked(0, StripedListCtrl::HeaderClick::RightDescending);
    EXPECT_FALSE(list->SortAscending());
}

TEST(StripedList, SelectionMarkSelectAllAndMoveItem)
{
    QWidget host;
    StripedListCtrl* list = MakeList(&host);
    for (const char* n : {"a", "b", "c", "d"})
        list->InsertRow(-1, {n, std::string(n) + "1", std::string(n) + "2"});
    // With no row selected yet, the mark is -1.
    EXPECT_EQ(list->SelectionMark(), -1);
    list->SelectRow(2);
    EXPECT_EQ(list->SelectionMark(), 2);
    list->SelectAllRows();
    EXPECT_EQ(list->SelectedCount(), 4);

    // Moving a row onto itself or from a negative index does nothing and returns false.
    EXPECT_FALSE(list->MoveItem(1, 1, 0));
    EXPECT_FALSE(list->MoveItem(-1, 2, 0));
    // The third argument is the moved row's image: d comes out with image 5.
    ASSERT_TRUE(list->MoveItem(3, 0, 5)); // target before the source
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_EQ(list->ItemText(0, 2), "d2");
    EXPECT_EQ(list->RowImage(0), 5);
    // d from row 0 with target 3 ends at index 2, before c, which had been at 3.
    ASSERT_TRUE(list->MoveItem(0, 3, 1)); // target after the source
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_EQ(list->ItemText(2, 1), "d1");
}

TEST(StripedList, RowsTakeTheApplicationColoursWhenPainted)
{
    ScopedProfile profile;
    TempBaseFolder base;
    ScriptedPrompt prompt;
    // The list takes its row colours from this application object's m_clrListBack1 and
    // m_clrListBack2.
    CHarbeckApp app(base.Str(), prompt);
    QWidget host;
    host.resize(300, 200);
    StripedListCtrl* list = MakeList(&host);
    list->resize(300, 200);
    list->InsertRow(-1, {"first", "1", ""});
    list->InsertRow(-1, {"second", "2", ""});
    list->InsertRow(-1, {"third", "3", ""});
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // Reads the viewport pixel 150 pixels from a row's left edge, on its middle line.
    const auto colourAt = [&](int row) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return list->viewport()->grab().toImage().pixelColor(r.left() + 150, r.center().y());
    };
    // (Row 0 is the current row, which the style marks.)
    EXPECT_EQ(colourAt(2), app.m_clrListBack1);
    EXPECT_EQ(colourAt(1), app.m_clrListBack2);
    // A new colour shows at the next repaint.
    app.m_clrListBack2 = QColor(10, 200, 30);
    list->viewport()->update();
    EXPECT_EQ(colourAt(1), QColor(10, 200, 30));
}

// Titles and texts show whole: a column grows to them (never shrinks, a hidden one stays hidden), and a
// text cut all the same shows whole as its cell's tooltip.
TEST(StripedList, ColumnsGrowToTheirTitlesAndTexts)
{
    QWidget host;
    auto* list = new StripedListCtrl(&host);
    // Widths 20 and 30 are too small for their titles, 300 is ample and 0 hides the last column.
    list->SetColumns({{"A title far wider than its column", 20}, {"Start Time", 30}, {"Wide", 300}, {"", 0}});
    // A text shows whole only when its advance is strictly below the column width.
    const auto shows = [&](int column, const QString& text) {
        return list->fontMetrics().horizontalAdvance(text) < list->columnWidth(column);
    };
    EXPECT_TRUE(shows(0, "A title far wider than its column"));
    EXPECT_TRUE(shows(1, "Start Time"));
    EXPECT_EQ(list->columnWidth(2), 300);
    EXPECT_EQ(list->columnWidth(3), 0);

    // The long date widens column 1; the hidden column stays at 0 whatever its text.
    list->InsertRow(-1, {"x", "2027/03/01 08:00:00", "short", "hidden text that stays hidden"});
    EXPECT_TRUE(shows(1, "2027/03/01 08:00:00"));
    EXPECT_TRUE(list->Fits(1, "2027/03/01 08:00:00"));
    EXPECT_EQ(list->columnWidth(2), 300);
    EXPECT_EQ(list->columnWidth(3), 0);
    // Setting a cell's text later also widens its column, here past the earlier 300.
    list->SetItemText(0, 2, std::string(80, 'w'));
    EXPECT_TRUE(shows(2, QString(80, 'w')));
    // A text that fits gets no tooltip.
    EXPECT_FALSE(list->topLevelItem(0)->data(1, Qt::ToolTipRole).isValid());

    // Narrowed by hand: the cut text is the tooltip.
    list->setColumnWidth(1, 20);
    EXPECT_EQ(list->topLevelItem(0)->data(1, Qt::ToolTipRole).toString(), "2027/03/01 08:00:00");
}

TEST(UploadList, ShowsFieldsInItsOrderAndResultWords)
{
    QWidget host;
    UploadResultList list(&host);
    // The titles are placeholders; the cell texts come from record fields.
    list.SetColumns({{"0", 50}, {"1", 50}, {"2", 50}, {"3", 50}, {"4", 50}, {"5", 50}});
    const char* codes[] = {"S", "F", "R", "X"};
    for (const char* code : codes) {
        // Each record fills fields 0 to 9 as f0 to f9, and field 7 carries the result code.
        auto r = std::make_unique<UploadHistoryRecord>();
        for (int i = 0; i < 10; ++i)
            r->fields[i] = "f" + std::to_string(i);
        r->fields[7] = code;
        list.AddRecord(std::move(r));
    }
    // Columns 0, 1, 2, 3 and 5 show fields 1, 2, 0, 6 and 9.
    EXPECT_EQ(list.ItemText(0, 0), "f1");
    EXPECT_EQ(list.ItemText(0, 1), "f2");
    EXPECT_EQ(list.ItemText(0, 2), "f0");
    EXPECT_EQ(list.ItemText(0, 3), "f6");
    EXPECT_EQ(list.ItemText(0, 5), "f9");
    // Field 7 becomes a word in column 4: S Success, F Failed, R Created; X gives no word and no
    // icon.
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"Success", "Failed", "Created", ""}));
    EXPECT_FALSE(list.topLevelItem(0)->icon(4).isNull());
    EXPECT_TRUE(list.topLevelItem(3)->icon(4).isNull());
    list.DeleteAllRows();
    EXPECT_EQ(list.RowCount(), 0);
}

struct History : ::testing::Test {
    ScopedProfile profile;
    QStringList Items(const QComboBox& c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }
};

TEST_F(History, LoadsInStoredOrderAndSelectsTheRememberedText)
{
    {
        QSettings p;
        // Entries are stored under the key with an index appended; the key alone holds the text to
        // select.
        p.setValue("Addresses/HistoryComboEx0", "a");
        p.setValue("Addresses/HistoryComboEx1", "b");
        p.setValue("Addresses/HistoryComboEx2", "c");
        p.setValue("Addresses/HistoryComboEx", "B");
    }
    HistoryComboBox combo;
    combo.LoadEntries("Addresses", "HistoryComboEx");
    EXPECT_EQ(Items(combo), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(combo.currentIndex(), 1); // "B" found without regard to case

    HistoryComboBox other;
    other.LoadEntries("Addresses2", "HistoryComboEx");
    EXPECT_EQ(other.count(), 0);
    HistoryComboBox none;
    // With an empty section, saving writes nothing, not even at the top level.
    none.LoadEntries("", "HistoryComboEx");
    none.setEditText("x");
    none.SaveEntries(true); // no section: nothing written
    EXPECT_FALSE(QSettings().contains("HistoryComboEx0"));
}

TEST_F(History, SavesTrimmedTextFirstWithoutDuplicatesAndAtMostElevenEntries)
{
    HistoryComboBox combo;
    combo.LoadEntries("Addresses", "HistoryComboEx");
    // Fifteen entries are offered; the save stops after index 10, at eleven entries.
    for (int i = 0; i < 15; ++i)
        combo.addItem(QStringLiteral("http://site%1/").arg(i));
    combo.SaveEntries(false);
    QSettings p;
    EXPECT_EQ(p.value("Addresses/HistoryComboEx10").toString(), "http://site10/");
    EXPECT_FALSE(p.contains("Addresses/HistoryComboEx11"));

    // A typed text with blanks, already in the list in other letters: moved to the top, once.
    HistoryComboBox again;
    again.LoadEntries("Addresses", "HistoryComboEx");
    // Blanks are trimmed and the lower-case copy is dropped, so the text appears once, at the top,
    // and is also stored as the remembered text.
    again.setEditText("  HTTP://SITE3/  ");
    again.SaveEntries(true);
    EXPECT_EQ(again.itemText(0), "HTTP://SITE3/");
    EXPECT_EQ(again.findText("http://site3/", Qt::MatchExactly | Qt::MatchCaseSensitive), -1);
    EXPECT_EQ(p.value("Addresses/HistoryComboEx0").toString(), "HTTP://SITE3/");
    EXPECT_EQ(p.value("Addresses/HistoryComboEx").toString(), "HTTP://SITE3/");

    // Entries past the eleventh of an earlier, longer save are read back too (loading stops at the
    // first empty entry only).
    p.setValue("Addresses/HistoryComboEx11", "old11");
    // The stale entry 11 follows 0..10 without a gap, so loading reads it.
    HistoryComboBox reread;
    reread.LoadEntries("Addresses", "HistoryComboEx");
    EXPECT_EQ(reread.itemText(11), "old11");
}

TEST(Scrolling, BarsOnlyWhereTheContentExceedsAndWheelAndEnds)
{
    ScrollPanel panel;
    panel.resize(200, 150);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Line steps of 10 and 20; the wheel moves the vertical bar by the 20.
    panel.SetLineSteps(10, 20);
    // Content of 100x100 fits in 200x150, so both bars are off and a wheel turn leaves the
    // position at 0.
    panel.SetContentRect(QRect(0, 0, 100, 100));
    EXPECT_EQ(panel.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(panel.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QWheelEvent still(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel.viewport(), &still);
    EXPECT_EQ(panel.VerticalPos(), 0);

    panel.SetContentRect(QRect(0, 0, 100, 1000));
    EXPECT_EQ(panel.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A delta of -360 is three notches downward, yet the position moves just one line.
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(panel.viewport(), &down);
    EXPECT_EQ(panel.VerticalPos(), 20); // one line, whatever the size of the delta
    // Shift asks for the horizontal bar, which has nothing to scroll: the vertical one scrolls.
    QWheelEvent shifted(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel.viewport(), &shifted);
    EXPECT_EQ(panel.VerticalPos(), 0);

    panel.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // At the far end the last client height of content shows: 1000 minus that height.
    EXPECT_EQ(panel.VerticalPos(), 1000 - panel.ClientRect().height());
    panel.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(panel.VerticalPos(), 0);
}
