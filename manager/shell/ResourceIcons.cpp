#include "ResourceIcons.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

enum class Shape { Tile, Circle, Standard };

struct IconArt {
    int id;
    Shape shape;
    QColor colour;
    const char* glyph;               // drawn in white on the tile
    QStyle::StandardPixmap standard; // for Shape::Standard
};

// The icons the manager shows, by resource number.
const IconArt kIcons[] = {
    // content types, in the order of their list images 0..10
    {233, Shape::Tile, QColor(46, 139, 87), "P", {}},  // picture
    {234, Shape::Tile, QColor(30, 90, 200), "T", {}},  // text
    {144, Shape::Tile, QColor(200, 60, 40), "V", {}},  // video
    {344, Shape::Tile, QColor(120, 60, 160), "D", {}}, // DVD
    {224, Shape::Tile, QColor(220, 140, 0), "C", {}},  // clock
    {232, Shape::Tile, QColor(0, 140, 170), "W", {}},  // web page
    {362, Shape::Tile, QColor(90, 90, 90), "TV", {}},  // TV capture
    {383, Shape::Tile, QColor(200, 30, 90), "F", {}},  // Flash
    {389, Shape::Tile, QColor(240, 110, 20), "R", {}}, // RSS feed
    {393, Shape::Tile, QColor(180, 90, 20), "RT", {}}, // RSS text
    {367, Shape::Tile, QColor(210, 70, 30), "PP", {}}, // PowerPoint
    // list rows
    {243, Shape::Tile, QColor(70, 110, 180), "S", {}},         // sequence
    {235, Shape::Tile, QColor(60, 130, 60), "\u25F7", {}},     // schedule (also the wait popup's icon)
    {241, Shape::Tile, QColor(60, 60, 140), "U", {}},          // display unit
    {249, Shape::Circle, QColor(120, 120, 120), "\u2022", {}}, // zone item
    {246, Shape::Circle, QColor(30, 110, 200), "\u2713", {}},  // zone item, selected
    // status words
    {220, Shape::Circle, QColor(130, 130, 130), "C", {}},    // created
    {329, Shape::Circle, QColor(40, 110, 210), "U", {}},     // uploaded / success
    {328, Shape::Circle, QColor(40, 160, 60), "\u25B6", {}}, // displaying
    {327, Shape::Circle, QColor(170, 40, 40), "\u25A0", {}}, // ended
    {273, Shape::Circle, QColor(100, 100, 100), "A", {}},    // all
    {280, Shape::Circle, QColor(200, 40, 40), "!", {}},      // failed
    {283, Shape::Circle, QColor(200, 40, 40), "\u00D7", {}}, // connection failure
    // buttons
    {146, Shape::Standard, {}, nullptr, QStyle::SP_FileDialogNewFolder}, // add / browse
    {147, Shape::Standard, {}, nullptr, QStyle::SP_DialogOkButton},
    {155, Shape::Standard, {}, nullptr, QStyle::SP_DialogCancelButton},
    {151, Shape::Standard, {}, nullptr, QStyle::SP_DialogApplyButton},
    {244, Shape::Standard, {}, nullptr, QStyle::SP_MediaPlay}, // preview
    {154, Shape::Standard, {}, nullptr, QStyle::SP_TrashIcon},
    {149, Shape::Standard, {}, nullptr, QStyle::SP_FileDialogDetailedView},
    {156, Shape::Standard, {}, nullptr, QStyle::SP_FileIcon},
    {194, Shape::Standard, {}, nullptr, QStyle::SP_DialogCloseButton},
    {363, Shape::Standard, {}, nullptr, QStyle::SP_BrowserReload}, // scan TV
    {206, Shape::Standard, {}, nullptr, QStyle::SP_MediaPlay},
    {209, Shape::Standard, {}, nullptr, QStyle::SP_MediaPause},
    {210, Shape::Standard, {}, nullptr, QStyle::SP_MediaStop},
    {272, Shape::Standard, {}, nullptr, QStyle::SP_ArrowDown},
    {291, Shape::Standard, {}, nullptr, QStyle::SP_ArrowUp},
    // the display-unit pages' move buttons and the analysis codes
    {354, Shape::Tile, QColor(40, 110, 60), ">", {}},  // move the selected unit to the chosen list
    {355, Shape::Tile, QColor(150, 60, 40), "<", {}},  // move it back
    {353, Shape::Tile, QColor(40, 110, 60), ">>", {}}, // move every unit
    {352, Shape::Tile, QColor(150, 60, 40), "<<", {}}, // move every unit back
    {348, Shape::Tile, QColor(120, 90, 30), "A", {}},  // analysis code
    {128, Shape::Tile, QColor(30, 60, 120), "B", {}},  // the program
};

const IconArt* Find(int id)
{
    for (const auto& a : kIcons)
        if (a.id == id)
            return &a;
    return nullptr;
}

QPixmap Draw(const IconArt& art, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    p.setPen(art.colour.darker(140));
    p.setBrush(art.colour);
    if (art.shape == Shape::Circle)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, size / 6.0, size / 6.0);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    const QString glyph = QString::fromUtf8(art.glyph);
    f.setPixelSize(glyph.size() > 1 ? size * 4 / 10 : size * 6 / 10);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

} // namespace

QPixmap ResourcePixmap(int id, int size)
{
    static QHash<qint64, QPixmap> cache;
    const qint64 key = (qint64(id) << 16) | size;
    if (auto it = cache.find(key); it != cache.end())
        return *it;
    QPixmap pm;
    if (const IconArt* art = Find(id)) {
        if (art->shape == Shape::Standard)
            pm = QApplication::style()->standardIcon(art->standard).pixmap(size, size);
        else
            pm = Draw(*art, size);
    } else {
        IconArt unknown{id, Shape::Tile, QColor(150, 150, 150), "?", {}};
        pm = Draw(unknown, size);
    }
    cache.insert(key, pm);
    return pm;
}

QIcon ResourceIcon(int id, int size) { return QIcon(ResourcePixmap(id, size)); }

QPixmap ResourceBitmap(int id)
{
    if (id == 201) {
        // The media slider's thumb: a rounded knob on pure red, the colour its loader makes transparent.
        QPixmap pm(11, 19);
        pm.fill(QColor(255, 0, 0));
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, false);
        QLinearGradient g(0, 0, 11, 0);
        g.setColorAt(0, QColor(250, 250, 250));
        g.setColorAt(1, QColor(170, 170, 180));
        p.setBrush(g);
        p.setPen(QColor(80, 80, 90));
        p.drawRoundedRect(QRect(0, 0, 10, 18), 3, 3);
        return pm;
    }
    if (id == 357) {
        // The failure list's banner.
        QPixmap pm(48, 48);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.drawPixmap(0, 0, ResourcePixmap(283, 48));
        return pm;
    }
    return {};
}
