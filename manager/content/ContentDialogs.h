#pragma once
// Registers the content editors of this part (Image, Text Message, Video and DVD, TV Capture) in the editor table, and the
// content dialogs with the shell's commands (Add Content, the editors, the content picker).
struct DialogRunners;

void RegisterContentDialogs(DialogRunners& runners);
