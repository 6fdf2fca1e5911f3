#pragma once
// Control helpers the content editors share: the font and size lists and the prefix choice in a list.
#include <QSpinBox>

#include <string>
#include <vector>

class CBannerPreviewWnd;
class QComboBox;
struct BannerPreviewSettings;

namespace editorcontrols {

// An edit with an up-down control whose arrows stay within their range while the edit keeps any
// number typed or set into it (a stored value beyond the range stays until the arrows are used).
class UpDownEdit : public QSpinBox {
public:
    UpDownEdit(int low, int high, QWidget* parent = nullptr);
    void stepBy(int steps) override;
    int Low() const { return m_low; }
    int High() const { return m_high; }

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_low;
    int m_high;
};

// Every font family of the screen once, sorted, with the system's three faces and the current face
// (a stored face this computer lacks stays choosable, so a save keeps it).
void FillFontList(QComboBox* combo, const std::string& current);
// Fills the size list with the sizes and selects the entry that begins with the text, else the first.
void FillFontSizes(QComboBox* combo, const std::vector<std::string>& sizes, const std::string& current);
// Selects the first entry that begins with the text (without regard to case), else entry 0.
void SelectPrefix(QComboBox* combo, const std::string& text);
// Selects the entry equal to the text, else entry 0.
void SelectExact(QComboBox* combo, const std::string& text);

// Gives the banner preview the settings (both colours opaque) and builds and runs its graph.
void ShowBanner(CBannerPreviewWnd& window, const BannerPreviewSettings& s);

} // namespace editorcontrols
