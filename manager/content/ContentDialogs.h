#pragma once
// Registers the content editors of this part (Image, Text Message) in the editor table, and the
// content dialogs with the shell's commands (Add Content, the editors, the content picker).
struct DialogRunners;

void RegisterContentDialogs(DialogRunners& runners);
