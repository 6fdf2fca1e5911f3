#pragma once
// The open-file choice of the editors' browse buttons. Tests put their own chooser in place.
#include "ContentWidths.h"

#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace editorfiles {

// Returns the chosen file's full path, or "" when the operator cancelled.
using Chooser = std::function<std::string(QWidget* parent, const std::string& mfcFilter)>;
void SetChooser(Chooser chooser);
std::string ChooseOpenFile(QWidget* parent, const std::string& mfcFilter);

// The choice of a browse button whose path box is stored: a path longer than the `width` characters that
// are stored for it is refused with PathTooLongText through the prompt, and "" comes back as for a
// cancelled choice. A path is never cut: a cut path names another file.
std::string ChooseStoredFile(QWidget* parent, const std::string& mfcFilter,
                             size_t width = contentwidth::kLongTextWidth);
std::string PathTooLongText(const std::string& path, size_t width);

// "Name(*.a)|*.a;*.b|All(*.*)|*.*||" as a file dialog's filter: "Name(*.a) (*.a *.b);;All(*.*) (*)".
std::string QtFilterOf(const std::string& mfcFilter);

} // namespace editorfiles
