/*
 * Registers the web page, Flash, Power Point, digital clock, RSS feeder and RSS text editors with
 * the content editor table. Each registration is a pair of runners: one for a new item, given the
 * name and description typed in Add Content, and one for a stored item, given its name and type
 * code. Most pairs use the generic RunNew and RunStored. Flash and Power Point share one dialog,
 * which RunFlash switches between its two modes. The Queue and Online Information editors run
 * without a registration here and take nothing from their arguments.
 */
#include "CDlgDigitalClock.h"
#include "CDlgFlash.h"
#include "CDlgOnlineInfo.h"
#include "CDlgQueue.h"
#include "CDlgRssFeeder.h"
#include "CDlgRssText.h"
#include "CDlgWebPage.h"
#include "ContentEditorTable.h"
#include "EditorRunners.h"

namespace {

// The Flash editor in one of its two modes.
DialogResult RunFlash(bool powerPoint, const std::string& name, const std::string& desc, bool stored)
{
    CDlgFlash editor;
    // The preview mode is picked first, before any name, description or record goes into the
    // dialog.
    if (powerPoint)
        editor.UsePresentationPreview();
    else
        editor.UseFlashPlayer();
    editor.m_strContentName = name;
    editor.m_strDesc = desc;
    if (stored) {
        // The load runs inside Guarded, so a database error is shown and the editor still opens
        // with just the name.
        editorcontrols::Guarded([&] {
            if (powerPoint) {
                PowerPointContent item;
                // A failed load leaves the dialog unfilled, because SetItem runs only when the
                // load succeeds.
                if (CDatabaseHelper().LoadPowerPointContent(name, item))
                    editor.SetItem(item);
            } else {
                FlashContent item;
                if (CDatabaseHelper().LoadFlashContent(name, item))
                    editor.SetItem(item);
            }
        });
    }
    // The mode flag is written after any SetItem, so its final value always matches the runner
    // that was registered.
    editor.m_bPowerPoint = powerPoint ? 1 : 0;
    // Only a stored item clears the new-content flag; a new item keeps the dialog's own default.
    if (stored)
        editor.m_bNewContent = 0;
    return ResultOf(editor.exec());
}

} // namespace

void RegisterWebPageEditor()
{
    contenteditors::Register(ContentEditor::WebPage,
                             {[](const std::string& name, const std::string& desc, const std::string&) {
                                  return RunNew<CDlgWebPage>(name, desc);
                              },
                              [](const std::string& name, const std::string& code) {
                                  // RunStored puts the type code into the record before the load
                                  // and clears the new-content flag.
                                  return RunStored<CDlgWebPage, WebPageContent>(name, code,
                                                                                &CDatabaseHelper::LoadWebPageContent);
                              }});
}

void RegisterFlashEditors()
{
    contenteditors::Register(
        ContentEditor::Flash,
        {[](const std::string& name, const std::string& desc, const std::string&) {
             return RunFlash(false, name, desc, false);
         },
         [](const std::string& name, const std::string&) { return RunFlash(false, name, {}, true); }});
    contenteditors::Register(
        ContentEditor::PowerPoint,
        {[](const std::string& name, const std::string& desc, const std::string&) {
             return RunFlash(true, name, desc, false);
         },
         [](const std::string& name, const std::string&) { return RunFlash(true, name, {}, true); }});
}

void RegisterDigitalClockEditor()
{
    contenteditors::Register(ContentEditor::DigitalClock,
                             {[](const std::string& name, const std::string& desc, const std::string&) {
                                  return RunNew<CDlgDigitalClock>(name, desc);
                              },
                              [](const std::string& name, const std::string& code) {
                                  return RunStored<CDlgDigitalClock, ClockContent>(name, code,
                                                                                   &CDatabaseHelper::LoadClockContent);
                              }});
}

void RegisterRssFeederEditor()
{
    contenteditors::Register(ContentEditor::RssFeeder,
                             {[](const std::string& name, const std::string& desc, const std::string&) {
                                  return RunNew<CDlgRssFeeder>(name, desc);
                              },
                              [](const std::string& name, const std::string& code) {
                                  return RunStored<CDlgRssFeeder, RssFeederContent>(
                                      name, code, &CDatabaseHelper::LoadRssFeederContent);
                              }});
}

void RegisterRssTextEditor()
{
    contenteditors::Register(ContentEditor::RssText,
                             {[](const std::string& name, const std::string& desc, const std::string&) {
                                  return RunNew<CDlgRssText>(name, desc);
                              },
                              [](const std::string& name, const std::string& code) {
                                  return RunStored<CDlgRssText, RssTextContent>(name, code,
                                                                                &CDatabaseHelper::LoadRssTextContent);
                              }});
}

// Both arguments are unnamed and unused.
DialogResult RunQueueEditor(const std::string&, const std::string&)
{
    CDlgQueue editor; // always a new item: queue rows open as RSS text
    // ResultOf maps Accepted to Ok and every other exit code to Cancel.
    return ResultOf(editor.exec());
}

DialogResult RunOnlineInfoEditor(const std::string&, const std::string&)
{
    // The Online Information editor likewise opens empty and reports only whether it was accepted.
    CDlgOnlineInfo editor;
    return ResultOf(editor.exec());
}
