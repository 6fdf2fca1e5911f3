#pragma once
// The zone editor's rules without widgets: a screen of W × H pixels shown on a canvas of 424 × 240,
// up to twelve numbered zones in drawing order (the front zone first), the conversions between screen
// pixels and canvas pixels with the fractions each zone keeps, the tracker frame, the zone that Change
// acts on, and the layout row that a save writes.
#include "CBlock.h"
#include "LayoutRecord.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LayoutEditModel {
public:
    static constexpr int kCanvasWidth = 424;
    static constexpr int kCanvasHeight = 240;
    static constexpr int kMaxZones = 12;
    static constexpr int kMinScreen = 1;
    static constexpr int kMaxScreen = 2000;

    // The twelve zone colours by number (1 to 12).
    static QColor ZoneColor(int number);
    // Screen sizes the editor accepts: 1 to 2000 pixels.
    static bool IsValidScreenSize(int width, int height);
    // A layout name becomes its picture's file name: not empty, no "/", "\", control characters, not ".."
    static bool IsValidLayoutName(const std::string& name);

    // A size outside 1 to 2000 is taken as 1024 × 768 (a stored row that was never valid).
    LayoutEditModel(int screenWidth = 1024, int screenHeight = 768);

    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }
    static BlockRect CanvasRect() { return {0, 0, kCanvasWidth, kCanvasHeight}; }

    // ---- Zones, the front zone first ----
    int ZoneCount() const { return static_cast<int>(m_zones.size()); }
    const std::vector<std::unique_ptr<CRectBlock>>& Zones() const { return m_zones; }
    CRectBlock* FrontZone() const { return m_zones.empty() ? nullptr : m_zones.front().get(); }
    CRectBlock* ZoneByLabel(const std::string& label) const;
    static int NumberOf(const CBlock& zone);

    // Makes the zones of a stored layout in its zone order (the lowest first, so the last made is the
    // front zone); pairs that are not "01" to "12", repeat a number, or whose edges are all 0 are skipped.
    void LoadPreset(const LayoutRecord& layout);
    // A new zone of screen edges (0, 0, 100, 100) in front, numbered with the lowest free number; the
    // frame goes onto it and it becomes the marked zone. Null when there are twelve zones.
    CRectBlock* CreateZone();
    // Moves the zone at an index of the zone list to the front.
    void BringToFront(int index);
    // The index in the zone list of the first zone (from the front) whose rectangle holds the point.
    int HitZone(int x, int y) const;
    // The tracker's new rectangle for the front zone, cut to the canvas ((0,0,0,0) when nothing is left).
    void SetFrontRect(const BlockRect& rect);
    // Removes the zone of that label and renumbers the others from the bottom one up (1, 2, 3 ...), each
    // taking the colour of its new number. False when no zone has the label.
    bool DeleteZone(const std::string& label);
    // Sets the topmost flag of the zone of that label.
    void SetTopMost(const std::string& label, bool on);

    // ---- Conversions ----
    // Screen edges to canvas edges; the dropped fractions are kept for the zone's number.
    BlockRect ScreenToCanvas(const LayoutZoneEdges& screen, int number);
    // Canvas edges to screen edges with the fractions of the zone's number, each edge on its own; an edge
    // that lies on a screen pixel is that pixel, and every edge stays within 0 and the width or height.
    LayoutZoneEdges CanvasToScreen(const BlockRect& canvas, int number) const;
    // Typed screen edges (Change) to canvas edges: each cut to W or H, no lower bound; the fractions are
    // kept for the number.
    BlockRect TypedToCanvas(int left, int top, int right, int bottom, int number);
    std::array<double, 4> Remainders(int number) const;

    // ---- The frame, the shown zone and Change ----
    const std::optional<BlockRect>& Frame() const { return m_frame; }
    void SetFrame(const std::optional<BlockRect>& frame) { m_frame = frame; }
    int MarkedNumber() const { return m_marked; }
    void SetMarkedNumber(int number) { m_marked = number; }
    // Change: the marked zone's fractions are cleared and its typed edges wait for the next repaint.
    // False (nothing pending) when no zone is marked.
    bool RequestChange();
    bool ChangePending() const { return m_pending; }
    // Applies the typed edges to the zone of the marked number and puts the frame on it; the request
    // stays pending when no zone has that number. Returns whether it was applied.
    bool ApplyPendingChange(int left, int top, int right, int bottom);

    // ---- Saving ----
    // The row a save writes: the zone order from the bottom zone to the front, the edges and flags by
    // number (zones 1 to 12), the counted zones and the screen size.
    LayoutRecord BuildRecord(const std::string& name) const;

private:
    std::unique_ptr<CRectBlock> MakeZone(const LayoutZoneEdges& screen, int number, bool topMost);
    int LowestFreeNumber() const;

    int m_width;
    int m_height;
    double m_scaleX;
    double m_scaleY;
    std::vector<std::unique_ptr<CRectBlock>> m_zones;
    std::array<std::array<double, 4>, kMaxZones + 1> m_remainders{};
    std::optional<BlockRect> m_frame;
    int m_marked = -1;
    bool m_pending = false;
};
