/*
 * Declares the database-backed ScheduleDialogData that the model reads layouts, content and
 * sequences through and saves with. Each override passes its call on to CDatabaseHelper.
 */
#pragma once
// The Schedule dialog's reads and writes through CDatabaseHelper.
#include "ScheduleDialogModel.h"

class ScheduleDialogDatabase : public ScheduleDialogData {
public:
    void LoadLayoutForSchedule(const std::string& layoutName, ScheduleTimeSlot& slot) override;
    std::string LayoutPicturePath(const std::string& layoutName) const override;
    bool LoadContentForDialog(const std::string& name, const std::string& typeCode, ContentRecord& record) override;
    std::vector<SequenceItemRow> LoadSequenceItems(const std::string& sequenceName) override;
    // Answers whether a schedule of this name already exists.
    bool DeclinesOverwrite(const std::string& name) override;
    void WriteSchedule(const std::string& name, const ScheduleSlotMap& slotMap, bool everyday) override;
    void WriteScheduleListRow(const std::string& name, const std::string& desc, const std::string& startText,
                              const std::string& endText, bool everyday) override;
};
