#pragma once
// The open-file choice of the editors' browse buttons. Tests put their own chooser in place.
#include <functional>
#include <string>

class QWidget;

namespace editorfiles {

// Returns the chosen file's full path, or "" when the operator cancelled.
using Chooser = std::function<std::string(QWidget* parent, const std::string& mfcFilter)>;
void SetChooser(Chooser chooser);
std::string ChooseOpenFile(QWidget* parent, const std::string& mfcFilter);

// "Name(*.a)|*.a;*.b|All(*.*)|*.*||" as a file dialog's filter: "Name(*.a) (*.a *.b);;All(*.*) (*)".
std::string QtFilterOf(const std::string& mfcFilter);

} // namespace editorfiles
