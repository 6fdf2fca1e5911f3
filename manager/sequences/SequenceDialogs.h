#pragma once
// How the shell's commands, the sequence tab and the pickers run the sequence dialogs.
struct DialogRunners;

void RegisterSequenceDialogs(DialogRunners& runners);
