/*
 * Keeps a single registry of editors, in a function-local static map, so parts registering at
 * start-up find it built. Registering an editor again replaces its entry. Find answers null for
 * None or any unregistered editor.
 */
#include "ContentEditorTable.h"

#include <map>

namespace contenteditors {
namespace {
std::map<ContentEditor, ContentEditorEntry>& Table()
{
    static std::map<ContentEditor, ContentEditorEntry> table;
    return table;
}
} // namespace

// Entries live as map nodes, so pointers returned by Find stay valid across later registrations; a
// re-registration replaces the entry's contents in place.
void Register(ContentEditor editor, ContentEditorEntry entry) { Table()[editor] = std::move(entry); }

const ContentEditorEntry* Find(ContentEditor editor)
{
    if (editor == ContentEditor::None)
        return nullptr;
    const auto it = Table().find(editor);
    return it == Table().end() ? nullptr : &it->second;
}

bool Has(ContentEditor editor) { return Find(editor) != nullptr; }

} // namespace contenteditors
