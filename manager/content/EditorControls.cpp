#include "EditorControls.h"

#include "BannerPreviewSettings.h"
#include "CBannerPreviewWnd.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace editorcontrols {

UpDownEdit::UpDownEdit(int low, int high, QWidget* parent) : QSpinBox(parent), m_low(low), m_high(high)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setGroupSeparatorShown(false);
}

void UpDownEdit::stepBy(int steps)
{
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, m_low, m_high)));
    selectAll();
}

QAbstractSpinBox::StepEnabled UpDownEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

namespace {
// The faces the stored items name: the system's own three (fontconfig gives their stand-ins).
const char* const kClassicFaces[] = {"Arial", "Times New Roman", "Courier New"};
} // namespace

void FillFontList(QComboBox* combo, const std::string& current)
{
    QStringList faces = QFontDatabase::families();
    for (const char* classic : kClassicFaces)
        faces << QString::fromLatin1(classic);
    if (!current.empty())
        faces << QString::fromStdString(current);
    faces.removeDuplicates();
    faces.sort(Qt::CaseInsensitive);
    for (const QString& face : faces)
        if (!face.startsWith('@'))
            combo->addItem(face);
}

void FillFontSizes(QComboBox* combo, const std::vector<std::string>& sizes, const std::string& current)
{
    combo->clear();
    for (const std::string& s : sizes)
        combo->addItem(QString::fromStdString(s));
    SelectPrefix(combo, current);
}

void SelectPrefix(QComboBox* combo, const std::string& text)
{
    const int at = text.empty() ? -1 : combo->findText(QString::fromStdString(text), Qt::MatchStartsWith);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void SelectExact(QComboBox* combo, const std::string& text)
{
    const int at = combo->findText(QString::fromStdString(text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void ShowBanner(CBannerPreviewWnd& w, const BannerPreviewSettings& s)
{
    w.m_nWidth = s.width;
    w.m_nHeight = s.height;
    w.m_pVideoOwner = &w;
    w.m_strText = s.text;
    w.m_nSpeed = s.speed;
    w.m_nStatic = s.behaviour;
    w.m_nFade = s.fade;
    w.m_nX = s.left;
    w.m_nY = s.top;
    w.m_nTextRed = s.textRed;
    w.m_nTextGreen = s.textGreen;
    w.m_nTextBlue = s.textBlue;
    w.m_nTextAlpha = 255;
    w.m_nBackRed = s.backRed;
    w.m_nBackGreen = s.backGreen;
    w.m_nBackBlue = s.backBlue;
    w.m_nBackAlpha = 255;
    w.m_nDirection = s.direction;
    if (!s.fontFace.empty())
        w.m_strFontName = s.fontFace;
    w.m_nFontSize = s.fontSize;
    w.m_nFontStyle = s.fontStyle;
    w.OpenImage(s.picture);
    w.Run();
}

} // namespace editorcontrols
