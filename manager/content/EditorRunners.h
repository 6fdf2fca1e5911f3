#pragma once
// How the content editors are run for the shell and for Add Content: a new item with the name and
// description typed in Add Content, or a stored item loaded into the editor (its new-content flag
// cleared) before it runs. Each editor part registers its editors with these.
#include "CDatabaseHelper.h"
#include "DialogRunners.h"
#include "EditorControls.h"

#include <QDialog>

#include <string>

inline DialogResult ResultOf(int code) { return code == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel; }

// A new item of an editor, with the name and description typed in Add Content.
template <typename Editor>
DialogResult RunNew(const std::string& name, const std::string& desc)
{
    Editor editor;
    editor.m_strContentName = name;
    editor.m_strDesc = desc;
    return ResultOf(editor.exec());
}

// A stored item: its row into the editor, the new-content flag cleared, then the editor. A database
// error is shown and the editor opens as it is.
template <typename Editor, typename Record, typename Load>
DialogResult RunStored(const std::string& name, const std::string& code, Load load)
{
    Record item;
    item.typeCode = code;
    Editor editor;
    editorcontrols::Guarded([&] {
        if ((CDatabaseHelper().*load)(name, item))
            editor.SetItem(item);
    });
    editor.m_bNewContent = 0;
    return ResultOf(editor.exec());
}

// The editors of the web, Flash, clock, feed, queue and Online Information items (EditorRegistrations.cpp).
void RegisterWebPageEditor();
void RegisterFlashEditors(); // Flash and Power Point
void RegisterDigitalClockEditor();
void RegisterRssFeederEditor();
void RegisterRssTextEditor();
// The Queue editor (only ever a new item) and the Online Information editor.
DialogResult RunQueueEditor(const std::string& name);
DialogResult RunOnlineInfoEditor(const std::string& name);
