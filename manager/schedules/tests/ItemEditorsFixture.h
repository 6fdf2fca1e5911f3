#pragma once
// The fixture of the zone-item editor tests: a fresh base folder and profile, a scripted prompt and a
// fixed clock; a saved schedule of one slot, opened as the schedule tab's Edit opens it, its items
// opened as a person opens them, and the schedule saved and read back from its file.
#include "CDatabaseHelper.h"
#include "CDlgSchedule.h"
#include "DataContext.h"
#include "ModalDialogs.h"
#include "Prompt.h"
#include "ScheduleDialogDatabase.h"
#include "StripedListCtrl.h"
#include "TempBaseFolder.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline DateTime At(int h, int m = 0, int s = 0) { return DateTime::FromParts(2026, 3, 2, h, m, s); }

struct ItemEditors : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 2, 7, 30, 0)};
    QTemporaryDir profile; // the histories of the address boxes

    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
    }

    // Saves the schedule "Items" of one slot 08:00 .. `slotEnd` with the items in zone 1, one after another.
    void SaveSchedule(std::vector<ScheduleEntry> items, const DateTime& slotEnd = At(9))
    {
        auto slot = std::make_unique<ScheduleTimeSlot>();
        slot->SetRange(At(8), slotEnd);
        slot->iNoOfParition = 1;
        slot->strLayoutName = "Single";
        slot->SetZoneRect(1, {0, 0, 1024, 768});
        DateTime start = At(8);
        for (ScheduleEntry& e : items) {
            e.SetRange(start, start.AddSeconds(e.iDuration));
            e.strKey = slot->Key();
            e.iParitionID = 1;
            slot->zoneItems[0].Add(e);
            start = start.AddSeconds(e.iDuration + 1);
        }
        ScheduleSlotMap map;
        map[slot->Key()] = std::move(slot);
        ScheduleDialogDatabase db;
        db.WriteSchedule("Items", map, false);
        db.WriteScheduleListRow("Items", "", At(8).ToDateText(), slotEnd.ToDateText(), false);
    }

    // The schedule as the Edit command of the schedule tab opens it.
    std::unique_ptr<CDlgSchedule> OpenSchedule()
    {
        auto dlg = std::make_unique<CDlgSchedule>();
        ScheduleSlotMap stored;
        CDatabaseHelper().LoadSchedule("Items", stored);
        dlg->SetSlots(std::move(stored));
        dlg->m_bNewSchedule = 0;
        dlg->m_strScheduleName = "Items";
        dlg->Initialise();
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return dlg;
    }

    // Saves with Apply (agreeing to overwrite) and reads the zone back from the file.
    SortedScheduleEntryArray SaveAndReload(CDlgSchedule& dlg)
    {
        prompt.Queue(PromptAnswer::Yes);
        modal::Child<QPushButton>(&dlg, "1068")->click();
        ScheduleSlotMap back;
        CDatabaseHelper().LoadSchedule("Items", back);
        EXPECT_EQ(back.size(), 1u);
        return back.empty() ? SortedScheduleEntryArray{} : back.begin()->second->zoneItems[0];
    }

    // A person's double click on the row: it becomes the marked row, then its editor opens.
    // As a person does: the row scrolled into sight first.
    static void DoubleClickRow(StripedListCtrl* list, int row)
    {
        list->scrollToItem(list->topLevelItem(row));
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void ClickRow(StripedListCtrl* list, int row)
    {
        list->scrollToItem(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    }
};
