#pragma once
// The content editors that this build has, by the editor a type code opens. Add Content offers only the
// types whose editor is here (the others show disabled), and the edit dispatch opens nothing for them.
// Each editor part registers itself at start-up.
#include "ContentTypeCode.h"
#include "DialogRunners.h"

#include <functional>
#include <string>

struct ContentEditorEntry {
    // A new item with the name and description typed in Add Content; the type code of the chosen entry
    // (the video editor takes "2" or "3" from it). The new-content flag stays 1.
    std::function<DialogResult(const std::string& name, const std::string& desc, const std::string& typeCode)>
        createNew;
    // A stored item: its row is loaded into the editor, the new-content flag cleared, the editor run.
    std::function<DialogResult(const std::string& name, const std::string& typeCode)> editStored;
};

namespace contenteditors {

void Register(ContentEditor editor, ContentEditorEntry entry);
// Null when the build has no editor for it.
const ContentEditorEntry* Find(ContentEditor editor);
bool Has(ContentEditor editor);
// The editor of a type code, as the edit dispatch and Add Content choose it.
inline const ContentEditorEntry* ForCode(const std::string& code) { return Find(ContentTypeCode::EditorOf(code)); }

} // namespace contenteditors
