#pragma once
// What the schedule wizard's Finish does, without widgets: one time slot over the chosen range with
// the chosen layout, every zone filled from its sequence or content item, written as the schedule's
// own database and its schedule-list row. Nothing is written unless every item's content exists, and
// the schedule's file is replaced only once it is complete, so a failure leaves an older schedule of
// the same name as it was.
#include "CDatabaseHelper.h"
#include "WizardSlot.h"

#include <functional>
#include <string>

class ScheduleWizardFinish {
public:
    struct Request {
        std::string name; // cut to 50 characters before use
        std::string desc;
        DateTime start;
        DateTime end;
        bool daily = false;
        std::string layoutName;
        std::vector<wizardslot::ZoneSource> zones; // zone n is zones[n-1]
    };

    enum class Result {
        Written,        // the schedule's database and its list row are written
        ContentMissing, // "Some content cannot found, create schedule failed": nothing written
    };

    explicit ScheduleWizardFinish(const DataContext& context) : m_context(context) {}

    // The progress: the range 0..upper once the passes are estimated, a step per pass made, and the
    // upper end once everything is written.
    std::function<void(int upper)> onRange;
    std::function<void()> onStep;
    std::function<void()> onDone;

    // Database failures raise ado::Error (a name that cannot be a file name: kErrBadArgument) before
    // anything of the schedule is written.
    Result Run(const Request& request);

    // The name a schedule of this text is stored under (the first 50 characters).
    static std::string StoredName(const std::string& name);
    // True when the stored name can be a schedule's file name.
    static bool IsValidName(const std::string& name);

    static constexpr const char* kContentMissing = "Some content cannot found, create schedule failed";

private:
    DataContext m_context;
};
