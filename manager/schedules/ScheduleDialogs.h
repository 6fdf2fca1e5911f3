#pragma once
// How the shell's schedule commands run the Schedule dialog: a new schedule, or a stored one loaded
// into the dialog first.
struct DialogRunners;
class SchedulePreview;

// With a preview, the dialog previews through it instead of starting the player program (tests).
void RegisterScheduleDialogs(DialogRunners& runners, SchedulePreview* preview = nullptr);
