/*
 * Installs the Create Power Point runner: it runs the wizard modally over one static library and
 * reports Ok when accepted, Cancel otherwise.
 */
#include "PptxWizardDialogs.h"

#include "CDlgCreateNewPPTX.h"
#include "DataContext.h"
#include "DialogRunners.h"
#include "PresentationCalls.h"

void RegisterPptxWizard(DialogRunners& runners)
{
    runners.createPowerPoint = [] {
        static PelodexLibrary library; // the library keeps one presentation per process
        CDlgCreateNewPPTX wizard(library, *DataContext::Current().prompt);
        return wizard.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    };
}
