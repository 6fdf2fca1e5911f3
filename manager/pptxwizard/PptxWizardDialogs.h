#pragma once
// Registers the "Create Power Point" wizard with the shell's command.
struct DialogRunners;

void RegisterPptxWizard(DialogRunners& runners);
