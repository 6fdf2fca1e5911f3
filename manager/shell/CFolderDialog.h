#pragma once
// The folder picker: a file dialog that chooses a folder ("Choose folder", confirmed with "Select").
// It reports the chosen folder without touching the process's current directory, and has no limit
// on the length of the path.
#include <string>

class QWidget;

class CFolderDialog {
public:
    // The chosen folder goes to *result after OK; Cancel leaves it as it was.
    explicit CFolderDialog(std::string* result, std::string startFolder = {})
        : m_result(result), m_start(std::move(startFolder))
    {}
    // True after OK.
    bool DoModal(QWidget* parent = nullptr);

private:
    std::string* m_result;
    std::string m_start;
};
