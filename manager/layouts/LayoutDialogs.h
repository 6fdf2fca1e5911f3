#pragma once
// How the shell's commands run the layout dialogs.
struct DialogRunners;

void RegisterLayoutDialogs(DialogRunners& runners);
