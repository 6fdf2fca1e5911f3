/*
 * Builds the factory that the Schedule dialog's Edit uses to open zone-item editors. Each of the
 * nine editor kinds is registered with a maker. Each maker wraps that kind's dialog class in
 * DialogZoneItemEditor, which builds a fresh dialog on each Run, passes the values in, and copies
 * them back only after OK.
 */
#include "ZoneItemEditors.h"

#include "CDlgSchedBanner.h"
#include "CDlgSchedClock.h"
#include "CDlgSchedFlash.h"
#include "CDlgSchedImage.h"
#include "CDlgSchedTvCapture.h"
#include "CDlgSchedVideo.h"
#include "CDlgSchedRssFeeder.h"
#include "CDlgSchedWebPage.h"
#include "ItemEditorFrame.h"

namespace {
template <typename Dialog>
ZoneItemEditorFactory::Maker MakerOf()
{
    // Each call makes a new editor holding its own copy of the dispatch line.
    return [](const ZoneItemDispatch& d) { return std::make_unique<DialogZoneItemEditor<Dialog>>(d); };
}
} // namespace

ZoneItemEditorFactory ZoneItemEditors()
{
    ZoneItemEditorFactory factory;
    factory.Register(ZoneItemEditorKind::Image, MakerOf<CDlgSchedImage>());
    factory.Register(ZoneItemEditorKind::Clock, MakerOf<CDlgSchedClock>());
    factory.Register(ZoneItemEditorKind::Text, MakerOf<CDlgSchedText>());
    factory.Register(ZoneItemEditorKind::RssText, MakerOf<CDlgSchedRssText>());
    factory.Register(ZoneItemEditorKind::Video, MakerOf<CDlgSchedVideo>());
    factory.Register(ZoneItemEditorKind::TvCapture, MakerOf<CDlgSchedTvCapture>());
    factory.Register(ZoneItemEditorKind::Flash, MakerOf<CDlgSchedFlash>());
    factory.Register(ZoneItemEditorKind::WebPage, MakerOf<CDlgSchedWebPage>());
    factory.Register(ZoneItemEditorKind::RssFeeder, MakerOf<CDlgSchedRssFeeder>());
    // Register assigns into a map, so registering a kind twice keeps the later maker.
    return factory;
}
