#pragma once
// How the shell's Schedule Wizard commands run the wizard.
class CHarbeckApp;
struct DialogRunners;

void RegisterScheduleWizard(CHarbeckApp& app);
