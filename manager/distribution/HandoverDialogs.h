#pragma once
// The manager's distribution commands as the shell opens them. Transfer Schedule opens the transfer
// sheet (CMyPropertySheet) with the schedule marked in the schedule tab chosen; its Finish hands the
// chosen schedule to the scheduler in the configured scheduler folder (the application's launch folder,
// the same copy that Run Quillot uses).
struct DialogRunners;

void RegisterHandoverDialogs(DialogRunners& runners);
