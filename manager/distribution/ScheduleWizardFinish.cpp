/*
 * Builds a wizard schedule in one pass. Run cuts the name, lets ScheduleFilePath refuse a bad one,
 * gathers the inputs and the layout, and estimates the passes for the progress range. It then
 * builds the slot with content looked up in content.dcm and writes the headers and the list row.
 * The callbacks report in the order onRange, onStep for each pass, then onDone.
 */
#include "ScheduleWizardFinish.h"

#include "ScheduleRules.h"

namespace {
constexpr size_t kNameWidth = 50;
}

std::string ScheduleWizardFinish::StoredName(const std::string& name)
{
    return CDatabaseHelper::CutText(name, kNameWidth);
}

bool ScheduleWizardFinish::IsValidName(const std::string& name)
{
    return schedulerules::IsValidScheduleName(StoredName(name));
}

ScheduleWizardFinish::Result ScheduleWizardFinish::Run(const Request& request)
{
    CDatabaseHelper helper(m_context);
    const std::string name = StoredName(request.name);
    // Refused before anything is read or written.
    helper.ScheduleFilePath(name);

    wizardslot::Inputs inputs;
    inputs.start = request.start;
    inputs.end = request.end;
    inputs.daily = request.daily;
    inputs.layoutName = request.layoutName;
    inputs.layoutPicture = helper.LayoutPicturePath(request.layoutName);
    helper.LoadLayoutForSchedule(request.layoutName, inputs.layout);
    inputs.zones = request.zones;

    const wizardslot::SequenceLookup sequences = [&helper](const std::string& sequence) {
        return helper.LoadSequenceItems(sequence);
    };
    const int passes = wizardslot::EstimatePasses(inputs, sequences);
    // The range gets a tenth over the estimate: for example, 47 estimated passes give an upper end
    // of 51, since 47 / 10 is 4 in integer division.
    const int upper = passes + passes / 10;
    if (onRange)
        onRange(upper);

    // One connection serves every lookup; the lambda holds it by reference while BuildSlot runs.
    ado::Connection content(helper.DatabasePath("content.dcm"));
    const wizardslot::ContentLookup lookup = [&](const std::string& item,
                                                 const std::string& typeCode) -> std::optional<ContentRecord> {
        ContentRecordArray found;
        // When nothing is found the item counts as missing to BuildSlot; otherwise only the first
        // record found is used.
        if (helper.LoadContentForWizard(content, item, typeCode, found) == 0)
            return std::nullopt;
        return found[0];
    };
    wizardslot::Outcome outcome = wizardslot::BuildSlot(inputs, sequences, lookup, onStep);
    // A missing item returns before anything is written.
    if (!outcome.Ok())
        return Result::ContentMissing;

    ScheduleSlotMap slotMap;
    const std::string key = outcome.slot->Key();
    slotMap[key] = std::move(outcome.slot);
    helper.WriteScheduleHeaders(name, slotMap, request.daily);
    helper.SaveScheduleListRow(name, request.desc, request.start.ToDateText(), request.end.ToDateText(), request.daily);
    if (onDone)
        onDone();
    return Result::Written;
}
