#include "LayoutEditModel.h"

#include "MediaPath.h"

#include <algorithm>
#include <cstdlib>

namespace {

// 1/424 and 1/240 as the editor computes its scales.
constexpr double kInvCanvasWidth = 0.0023584905660377358;
constexpr double kInvCanvasHeight = 0.004166666666666667;

// COLORREF values (0x00BBGGRR) of zones 1 to 12.
constexpr uint32_t kZoneColorTable[12] = {0x3200FF, 0x00FF00, 0xA014C8, 0x3264C8, 0xFF0078, 0x00FFFF,
                                          0x009614, 0x00FF00, 0xFF000A, 0x7B9600, 0xFF6428, 0xFF3278};

int Trunc(double v) { return static_cast<int>(v); } // toward zero

// A screen edge from a canvas position: an edge that lies on a pixel lands on it although the product
// of the scales comes out a hair below it (899.9999999 is the typed 900), anything else is cut toward
// zero as before. A canvas pixel is more than 1/424 of a screen pixel away from any other edge, so the
// allowance never moves a dragged edge.
int ScreenEdge(double v)
{
    constexpr double kAllowance = 1e-6;
    return Trunc(v + (v >= 0 ? kAllowance : -kAllowance));
}

// A fraction whose fifth decimal rounds up gets a nudge so that the way back lands on the same pixel.
double Nudge(double f)
{
    const int tenThousandths = static_cast<int>(f * 10000.0);
    if (tenThousandths % 10 >= 5)
        f += 0.00001;
    return f;
}

} // namespace

QColor LayoutEditModel::ZoneColor(int number)
{
    if (number < 1 || number > kMaxZones)
        return QColor(128, 128, 128);
    const uint32_t c = kZoneColorTable[number - 1];
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

bool LayoutEditModel::IsValidScreenSize(int width, int height)
{
    return width >= kMinScreen && width <= kMaxScreen && height >= kMinScreen && height <= kMaxScreen;
}

bool LayoutEditModel::IsValidLayoutName(const std::string& name)
{
    return !name.empty() && mediapath::IsSafeFileName(name) && mediapath::IsSafeFileName(name + ".bmp");
}

LayoutEditModel::LayoutEditModel(int screenWidth, int screenHeight)
{
    if (!IsValidScreenSize(screenWidth, screenHeight)) {
        screenWidth = 1024;
        screenHeight = 768;
    }
    m_width = screenWidth;
    m_height = screenHeight;
    m_scaleX = m_width * kInvCanvasWidth;
    m_scaleY = m_height * kInvCanvasHeight;
}

int LayoutEditModel::NumberOf(const CBlock& zone) { return std::atoi(zone.m_strLabel.c_str()); }

CRectBlock* LayoutEditModel::ZoneByLabel(const std::string& label) const
{
    for (const auto& z : m_zones)
        if (z->m_strLabel == label)
            return z.get();
    return nullptr;
}

std::unique_ptr<CRectBlock> LayoutEditModel::MakeZone(const LayoutZoneEdges& screen, int number, bool topMost)
{
    auto zone = std::make_unique<CRectBlock>();
    zone->m_rect = ScreenToCanvas(screen, number);
    zone->m_strLabel = std::to_string(number);
    zone->m_color = ZoneColor(number);
    zone->m_bTopMost = topMost ? 1 : 0;
    return zone;
}

void LayoutEditModel::LoadPreset(const LayoutRecord& layout)
{
    const std::string& order = layout.strSeq;
    for (size_t i = 0; i + 1 < order.size(); i += 2) {
        const std::string pair = order.substr(i, 2);
        if (pair.size() != 2 || pair[0] < '0' || pair[0] > '1' || pair[1] < '0' || pair[1] > '9')
            continue;
        const int number = (pair[0] - '0') * 10 + (pair[1] - '0');
        if (number < 1 || number > kMaxZones || ZoneByLabel(std::to_string(number)))
            continue;
        const LayoutZoneEdges& edges = layout.zones[static_cast<size_t>(number - 1)];
        if (edges.IsZero())
            continue;
        m_zones.insert(m_zones.begin(), MakeZone(edges, number, layout.bTopMost[static_cast<size_t>(number - 1)] != 0));
        m_frame = m_zones.front()->m_rect;
    }
}

int LayoutEditModel::LowestFreeNumber() const
{
    for (int n = 1; n <= kMaxZones; ++n)
        if (!ZoneByLabel(std::to_string(n)))
            return n;
    return 0;
}

CRectBlock* LayoutEditModel::CreateZone()
{
    if (ZoneCount() >= kMaxZones)
        return nullptr;
    // Without gaps this is the zone count after adding; after a skipped zone it never repeats a number.
    const int number = LowestFreeNumber();
    m_zones.insert(m_zones.begin(), MakeZone({0, 0, 100, 100}, number, false));
    m_frame = m_zones.front()->m_rect;
    m_marked = number;
    return m_zones.front().get();
}

void LayoutEditModel::BringToFront(int index)
{
    if (index <= 0 || index >= ZoneCount())
        return;
    auto zone = std::move(m_zones[static_cast<size_t>(index)]);
    m_zones.erase(m_zones.begin() + index);
    m_zones.insert(m_zones.begin(), std::move(zone));
}

int LayoutEditModel::HitZone(int x, int y) const
{
    for (int i = 0; i < ZoneCount(); ++i) {
        const BlockRect& r = m_zones[static_cast<size_t>(i)]->m_rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

void LayoutEditModel::SetFrontRect(const BlockRect& rect)
{
    BlockRect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};
    const BlockRect c = CanvasRect();
    BlockRect cut{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                  std::min(r.bottom, c.bottom)};
    if (cut.IsEmpty())
        cut = {};
    m_frame = cut;
    if (CRectBlock* front = FrontZone())
        front->m_rect = cut;
}

bool LayoutEditModel::DeleteZone(const std::string& label)
{
    bool removed = false;
    for (auto it = m_zones.begin(); it != m_zones.end(); ++it) {
        if ((*it)->m_strLabel == label) {
            m_zones.erase(it);
            removed = true;
            break;
        }
    }
    // From the bottom zone to the front: 1, 2, 3 ...; the fractions are not carried over.
    int number = 1;
    for (auto it = m_zones.rbegin(); it != m_zones.rend(); ++it, ++number) {
        (*it)->m_strLabel = std::to_string(number);
        (*it)->m_color = ZoneColor(number);
    }
    return removed;
}

void LayoutEditModel::SetTopMost(const std::string& label, bool on)
{
    if (CRectBlock* zone = ZoneByLabel(label))
        zone->m_bTopMost = on ? 1 : 0;
}

BlockRect LayoutEditModel::ScreenToCanvas(const LayoutZoneEdges& s, int number)
{
    // Each edge on its own, as the exact ratio of the canvas to the screen (a product with the rounded
    // scale would put an edge that lies on a canvas pixel a hair before it).
    const double x1 = static_cast<double>(s.left) * kCanvasWidth / m_width;
    const double y1 = static_cast<double>(s.top) * kCanvasHeight / m_height;
    const double x2 = static_cast<double>(s.right) * kCanvasWidth / m_width;
    const double y2 = static_cast<double>(s.bottom) * kCanvasHeight / m_height;
    const BlockRect canvas{Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2)};
    if (number >= 1 && number <= kMaxZones)
        m_remainders[static_cast<size_t>(number)] = {Nudge(x1 - canvas.left), Nudge(y1 - canvas.top),
                                                     Nudge(x2 - canvas.right), Nudge(y2 - canvas.bottom)};
    return canvas;
}

LayoutZoneEdges LayoutEditModel::CanvasToScreen(const BlockRect& c, int number) const
{
    // Every edge converts on its own: the right and bottom edges are no sums with the left and top ones,
    // whose cut pixel would otherwise move them one pixel on. The edges stay within the screen.
    const std::array<double, 4> f = Remainders(number);
    auto edge = [](double canvas, int size, int canvasSize) {
        return std::clamp(ScreenEdge(canvas * size / canvasSize), 0, size);
    };
    return {edge(c.left + f[0], m_width, kCanvasWidth), edge(c.top + f[1], m_height, kCanvasHeight),
            edge(c.right + f[2], m_width, kCanvasWidth), edge(c.bottom + f[3], m_height, kCanvasHeight)};
}

BlockRect LayoutEditModel::TypedToCanvas(int left, int top, int right, int bottom, int number)
{
    auto axis = [](int v, int size, int canvas, double& fraction) {
        const int64_t cut = std::min(v, size);
        const int value = static_cast<int>((cut * canvas) / size);
        fraction = static_cast<double>(cut * canvas) / size - value;
        return value;
    };
    std::array<double, 4> f{};
    const BlockRect canvas{axis(left, m_width, kCanvasWidth, f[0]), axis(top, m_height, kCanvasHeight, f[1]),
                           axis(right, m_width, kCanvasWidth, f[2]), axis(bottom, m_height, kCanvasHeight, f[3])};
    if (number >= 1 && number <= kMaxZones)
        m_remainders[static_cast<size_t>(number)] = f;
    return canvas;
}

std::array<double, 4> LayoutEditModel::Remainders(int number) const
{
    if (number < 1 || number > kMaxZones)
        return {};
    return m_remainders[static_cast<size_t>(number)];
}

bool LayoutEditModel::RequestChange()
{
    if (m_marked == -1)
        return false;
    if (m_marked >= 1 && m_marked <= kMaxZones)
        m_remainders[static_cast<size_t>(m_marked)] = {};
    m_pending = true;
    return true;
}

bool LayoutEditModel::ApplyPendingChange(int left, int top, int right, int bottom)
{
    if (!m_pending)
        return false;
    CRectBlock* zone = ZoneByLabel(std::to_string(m_marked));
    if (!zone)
        return false; // stays pending
    zone->m_rect = TypedToCanvas(left, top, right, bottom, m_marked);
    m_frame = zone->m_rect;
    m_pending = false;
    return true;
}

LayoutRecord LayoutEditModel::BuildRecord(const std::string& name) const
{
    LayoutRecord rec;
    rec.strLayoutName = name;
    rec.iScreenWidth = m_width;
    rec.iScreenHeight = m_height;
    for (auto it = m_zones.rbegin(); it != m_zones.rend(); ++it) {
        const CRectBlock& zone = **it;
        const std::string pair = "00" + zone.m_strLabel;
        rec.strSeq += pair.substr(pair.size() - 2);
        const int number = NumberOf(zone);
        if (number < 1 || number > kMaxZones || std::to_string(number) != zone.m_strLabel)
            continue;
        rec.zones[static_cast<size_t>(number - 1)] = CanvasToScreen(zone.m_rect, number);
        rec.bTopMost[static_cast<size_t>(number - 1)] = zone.m_bTopMost;
        ++rec.iNoOfParition;
    }
    return rec;
}
