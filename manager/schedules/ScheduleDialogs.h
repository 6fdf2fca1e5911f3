#pragma once
// How the shell's schedule commands run the Schedule dialog: a new schedule, or a stored one loaded
// into the dialog first.
struct DialogRunners;

void RegisterScheduleDialogs(DialogRunners& runners);
