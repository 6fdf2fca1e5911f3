#pragma once
// The manager's icon and bitmap resources by their resource numbers. The pictures are drawn at run
// time (a coloured tile with a glyph), so the tree carries no binary art; every number the manager
// uses gets a distinct, recognisable picture.
#include <QIcon>
#include <QPixmap>

// An icon resource at the given edge length in pixels (16 or 32).
QIcon ResourceIcon(int id, int size = 16);
QPixmap ResourcePixmap(int id, int size = 16);
// A bitmap resource (the media slider's thumb 201, the failure list's banner 357); a null pixmap for
// an unknown number.
QPixmap ResourceBitmap(int id);
