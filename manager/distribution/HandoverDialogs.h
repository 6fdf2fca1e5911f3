#pragma once
// The manager's distribution commands as the shell opens them. Transfer Schedule hands the schedule
// marked in the schedule tab to the scheduler in the configured scheduler folder (the application's
// launch folder, the same copy that Run Quillot uses), then shows "Transfer Schedule Completed", which
// closes itself after three seconds; a refused hand-over says why and changes nothing.
struct DialogRunners;

void RegisterHandoverDialogs(DialogRunners& runners);
