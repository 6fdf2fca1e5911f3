/*
 * Wires the content editors into the editor table and the shell's dialog commands. RegisterEditors
 * fills the table with a pair of launchers per editor: one for a new item from Add Content, and
 * one for a stored item loaded from its database row. RegisterContentDialogs then gives the shell
 * its Add Content runner, one command per editor kind and the content picker. Most commands look
 * their editor up in the table only when they run. A kind whose editor no part registered
 * therefore answers Cancel instead of failing.
 */
#include "ContentDialogs.h"

#include "CDatabaseHelper.h"
#include "CDlgAddContent.h"
#include "CDlgContentList.h"
#include "CDlgImage.h"
#include "CDlgTextMessage.h"
#include "CDlgTvCapture.h"
#include "CDlgVideo.h"
#include "ContentEditorTable.h"
#include "DialogRunners.h"
#include "EditorRunners.h"

namespace {

void RegisterEditors()
{
    RegisterWebPageEditor();
    RegisterFlashEditors();
    RegisterDigitalClockEditor();
    RegisterRssFeederEditor();
    RegisterRssTextEditor();
    // The new-item launcher ignores the type code; the stored-item launcher loads the row through
    // the database helper's loader for the editor's record type.
    contenteditors::Register(ContentEditor::Image, {[](const std::string& name, const std::string& desc,
                                                       const std::string&) { return RunNew<CDlgImage>(name, desc); },
                                                    [](const std::string& name, const std::string& code) {
                                                        return RunStored<CDlgImage, ImageContent>(
                                                            name, code, &CDatabaseHelper::LoadImageContent);
                                                    }});
    contenteditors::Register(ContentEditor::TextMessage,
                             {[](const std::string& name, const std::string& desc, const std::string&) {
                                  return RunNew<CDlgTextMessage>(name, desc);
                              },
                              [](const std::string& name, const std::string& code) {
                                  return RunStored<CDlgTextMessage, TextContent>(name, code,
                                                                                 &CDatabaseHelper::LoadTextContent);
                              }});
    // Video and DVD: one editor, its mode the type code of the entry or of the row.
    contenteditors::Register(ContentEditor::Video,
                             {[](const std::string& name, const std::string& desc, const std::string& code) {
                                  // The editor is set up by hand here rather than through RunNew,
                                  // because only this launcher passes the chosen entry's type code
                                  // into the editor along with the name and description.
                                  CDlgVideo editor;
                                  editor.m_strContentName = name;
                                  editor.m_strDesc = desc;
                                  editor.m_strTypeCode = code;
                                  return ResultOf(editor.exec());
                              },
                              [](const std::string& name, const std::string& code) {
                                  // Video and DVD rows share this loader; the row's type code goes
                                  // to RunStored with the name.
                                  return RunStored<CDlgVideo, VideoContent>(name, code,
                                                                            &CDatabaseHelper::LoadVideoContent);
                              }});
    contenteditors::Register(ContentEditor::TvCapture,
                             {[](const std::string& name, const std::string& desc, const std::string&) {
                                  return RunNew<CDlgTvCapture>(name, desc);
                              },
                              [](const std::string& name, const std::string& code) {
                                  return RunStored<CDlgTvCapture, TvCaptureContent>(
                                      name, code, &CDatabaseHelper::LoadTvCaptureContent);
                              }});
}

// The shell's editor command of a kind: a new item for an empty name, else the stored one.
std::function<DialogResult(const std::string&, const std::string&)> EditorCommand(ContentEditor editor)
{
    // The lookup runs on every call, not when the command is made. Registration order against
    // RegisterEditors therefore doesn't matter, and a missing entry gives Cancel.
    return [editor](const std::string& name, const std::string& code) {
        const ContentEditorEntry* entry = contenteditors::Find(editor);
        if (!entry)
            return DialogResult::Cancel;
        // An empty name means a new item: it opens with empty name and description but the
        // caller's type code. Any other name opens the stored row of that name.
        return name.empty() ? entry->createNew(std::string(), std::string(), code) : entry->editStored(name, code);
    };
}

} // namespace

void RegisterContentDialogs(DialogRunners& runners)
{
    // The table is filled before any command can run, so the editor commands find their entries.
    RegisterEditors();
    runners.addContent = [] {
        CDlgAddContent add;
        return ResultOf(add.exec());
    };
    // These kinds go through the table, so each opens only if some registering part added it.
    runners.contentEditors[ContentEditor::DigitalClock] = EditorCommand(ContentEditor::DigitalClock);
    runners.contentEditors[ContentEditor::WebPage] = EditorCommand(ContentEditor::WebPage);
    runners.contentEditors[ContentEditor::Flash] = EditorCommand(ContentEditor::Flash);
    runners.contentEditors[ContentEditor::PowerPoint] = EditorCommand(ContentEditor::PowerPoint);
    runners.contentEditors[ContentEditor::RssFeeder] = EditorCommand(ContentEditor::RssFeeder);
    runners.contentEditors[ContentEditor::RssText] = EditorCommand(ContentEditor::RssText);
    // Queue and Online Information bypass the table and run their own editors directly.
    runners.contentEditors[ContentEditor::Queue] = RunQueueEditor;
    runners.contentEditors[ContentEditor::OnlineInfo] = RunOnlineInfoEditor;
    runners.contentEditors[ContentEditor::Image] = EditorCommand(ContentEditor::Image);
    runners.contentEditors[ContentEditor::TextMessage] = EditorCommand(ContentEditor::TextMessage);
    runners.contentEditors[ContentEditor::Video] = EditorCommand(ContentEditor::Video);
    runners.contentEditors[ContentEditor::TvCapture] = EditorCommand(ContentEditor::TvCapture);
    runners.pickContent = []() -> std::optional<PickedContent> {
        CDlgContentList list;
        // Pick mode makes the list return a selection rather than act as a plain list.
        list.m_bPickMode = 1;
        // Any close other than Accept counts as no pick. The fields below are read only after an
        // accepted close.
        if (list.exec() != QDialog::Accepted)
            return std::nullopt;
        return PickedContent{list.m_strSelName, list.m_strSelTypeCode, list.m_strSelDesc, list.m_iSelDuration};
    };
}
