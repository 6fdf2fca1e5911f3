#pragma once
// The display-unit pages of the wizards. The selection page offers a zone (unless the wizard has none)
// and two unit lists, available (1070) and chosen (1069), with buttons that move the selected unit
// (1033, 1034) or every unit (1035, 1036) between them; both lists sort by a header click. The summary
// page lists the chosen units, the last chosen at the top.
#include "UnitRows.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class StripedListCtrl;
class Prompt;

class UnitSelectionPage : public QWidget {
    Q_OBJECT
public:
    enum class Zone { Choice, None };
    UnitSelectionPage(const QString& label, Zone zone, QWidget* parent = nullptr);

    // Fills the available list (once, when the page is first shown).
    void FillUnits(const std::vector<UnitListItem>& units);
    // AdHocZoneIndex: 0 full screen, 1-12 zone n, 13 the bottom band.
    int ZoneIndex() const;
    // The chosen units in the order the list shows them.
    std::vector<UnitListItem> ChosenUnits() const;
    std::vector<UnitListItem> AvailableUnits() const;

    void MoveOne(bool toChosen);
    void MoveAll(bool toChosen);

    StripedListCtrl* Available() const { return m_available; }
    StripedListCtrl* Chosen() const { return m_chosen; }
    QComboBox* ZoneList() const { return m_zone; }

    // The six columns of every unit list; column 1 titled by `nameTitle`.
    static void SetupUnitColumns(StripedListCtrl* list, unsigned nameTitle = 61657);
    static void AppendUnit(StripedListCtrl* list, const UnitListItem& unit, int at = -1);
    static UnitListItem RowUnit(const StripedListCtrl* list, int row);

private:
    QComboBox* m_zone = nullptr;
    StripedListCtrl* m_available;
    StripedListCtrl* m_chosen;
};

class UnitSummaryPage : public QWidget {
    Q_OBJECT
public:
    UnitSummaryPage(const QString& label, QWidget* parent = nullptr);
    // Rebuilds the list from the chosen units: each inserted at the top, so the last is first.
    void Rebuild(const std::vector<UnitListItem>& chosen);
    StripedListCtrl* List() const { return m_list; }

private:
    StripedListCtrl* m_list;
};
