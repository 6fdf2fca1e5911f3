/*
 * Turns a feed into either a zone's HTML page or a running text, in three stages. First the loader
 * fetches the feed and calls back on this object's thread. Then OffThread parses it and writes the
 * page on the pool. Finally a second callback, back on this object's thread, answers the caller.
 * For pages, each zone's newest request holds a shared abandon flag in m_pages, and the name of
 * each half-written file is kept in m_made. An earlier request or the destructor can therefore
 * give up the work and delete its file.
 */
#include "CPlayerRssPages.h"

#include "CRssHtmlWriter.h"
#include "MediaPath.h"
#include "PageText.h"
#include "RssFeedLoader.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <memory>

CPlayerRssPages::CPlayerRssPages(std::string tempFolder, QObject* parent)
    : QObject(parent), m_tempFolder(std::move(tempFolder)), m_pool(new QThreadPool(this)),
      m_loader(new RssFeedLoader(this))
{
    // Two pages at most are made at once: each may take the memory a page is allowed.
    m_pool->setMaxThreadCount(2);
}

// Sets every abandon flag, then waits for the pool so that no pool thread still writes a file.
// Files still listed in m_made are deleted. Watchers are children of this object, so no answer
// runs after it.
CPlayerRssPages::~CPlayerRssPages()
{
    // Pages being made are given up; what waits is only the moment each notices it.
    for (auto& [zone, flag] : m_pages)
        flag->store(true);
    m_pool->waitForDone();
    m_pool->clear();
    for (const std::string& made : m_made)
        std::remove(made.c_str());
}

void CPlayerRssPages::SetTimeout(int timeout_ms) { m_loader->SetTimeout(timeout_ms); }

// For example, zone 3 gives "<tempFolder>/3.htm".
std::string CPlayerRssPages::RssPagePath(const std::string& tempFolder, int zone)
{
    return mediapath::Join(tempFolder, std::to_string(zone) + ".htm");
}

// Only the body font, the text colour and the A:link colour come from the arguments; the other
// colours and margins are fixed.
std::string CPlayerRssPages::RssStyleBlock(const std::string& fontFace, int fontSize, uint32_t textColor,
                                           uint32_t linkColor)
{
    std::string style = "<style type=\"text/css\">";
    style += "body {font-family:" + pagetext::CssFontFamily(fontFace) + ";font-size:" + std::to_string(fontSize) +
             ";color:#" + pagetext::ColorHex(textColor) + ";}a:link{color:#993300;}A:link{color:#" +
             pagetext::ColorHex(linkColor) +
             ";text-decoration: none;}A:visited {color:#800080;text-decoration: none;}A:hover {color:#FF3300;"
             "text-decoration: underline; }";
    style += "div.ChannelHeader {text-align:center; margin-top: 12px;  margin-bottom: 12px;  border-bottom: 1px "
             "dotted gray; margin-top: 18px;  border-top: 1px dotted gray; margin-top: 18px; }";
    style += "div.ChannelTitle { margin-top: 12px; font-weight: bold; font-size: large; text-align:center; }";
    style += "DIV.ItemHeader {MARGIN-TOP: 8px; MARGIN-BOTTOM: 8px; }";
    style += "DIV.ItemDescription { MARGIN-TOP: 6px; MARGIN-BOTTOM: 18px; TEXT-ALIGN: left}";
    style += " DIV.ItemFooter { MARGIN-TOP: 18px; MARGIN-BOTTOM: 18px; font-size: x-small; color: #667667 }";
    style += "DIV.NewItemHeader {MARGIN-TOP: 8px; MARGIN-BOTTOM: 8px; font-weight: bold;\t}DIV.NewItemDescription "
             "{\tMARGIN-TOP: 6px; MARGIN-BOTTOM: 18px; TEXT-ALIGN: left}DIV.NewItemFooter { MARGIN-TOP: 18px; "
             "MARGIN-BOTTOM: 18px; font-size: x-small; color: #667667 }";
    style += "</style>";
    return style;
}

// The page is written to a uniquely numbered ".part" file and renamed over the zone's page only on
// success. For example, the first page begun for zone 3 is written to "3.htm.1.part".
void CPlayerRssPages::BuildRssPage(int zone, const std::string& feedUrl, const std::string& headerHtml,
                                   uint32_t textColor, uint32_t linkColor, int maxItems, const std::string& fontFace,
                                   int fontSize, PageDone done)
{
    auto writer = std::make_shared<CRssHtmlWriter>();
    writer->SetStyleBlock(RssStyleBlock(fontFace, fontSize, textColor, linkColor));
    writer->m_maxItems = maxItems;
    writer->SetBodyHeader(headerHtml);
    writer->SetUrl(feedUrl);
    const std::string path = RssPagePath(m_tempFolder, zone);
    const std::string made = path + "." + std::to_string(++m_begun) + ".part";
    m_made.insert(made);
    // A later feed for the zone makes the page still being made for an earlier one moot.
    Flag& current = m_pages[zone];
    // Giving up the earlier request makes its callbacks return without answering.
    if (current)
        current->store(true);
    const Flag abandon = current = std::make_shared<std::atomic<bool>>(false);
    // Forgets this request's file and drops the zone's entry only while it still holds this
    // request's flag, so a newer request's entry survives.
    const auto finished = [this, zone, abandon, made] {
        m_made.erase(made);
        const auto found = m_pages.find(zone);
        if (found != m_pages.end() && found->second == abandon)
            m_pages.erase(found);
    };
    m_loader->Load(feedUrl, [this, writer, path, made, abandon, finished,
                             done = std::move(done)](const RssFeedLoader::Result& loaded) {
        // Given up before parsing began: nothing was written yet, so the name alone is forgotten.
        if (abandon->load()) {
            m_made.erase(made);
            return;
        }
        // A failed fetch answers with an empty path and the loader's error plus its detail in
        // parentheses.
        if (!loaded.ok) {
            finished();
            done({}, loaded.error + " (" + loaded.detail + ")");
            return;
        }
        // Pool side: an empty result means parsing failed, "written" means the .part file is
        // complete, and anything else is a write error naming the page.
        OffThread(
            [writer, path, made, abandon, document = loaded.document] {
                // The writer can check the flag while building, so a long parse stops early once
                // the request is given up.
                writer->SetAbandon(abandon.get());
                if (!writer->BuildHtml(document))
                    return std::string();
                if (abandon->load() || !writer->WriteFile(made))
                    return writer->ErrorText() + ": " + path;
                return std::string("written");
            },
            [this, writer, path, made, abandon, finished, done](const std::string& outcome) {
                // The flag may have been set while the pool thread ran, so the partial file is
                // deleted here.
                if (abandon->load()) {
                    std::remove(made.c_str());
                    m_made.erase(made);
                    return; // given up for a later feed: no answer
                }
                finished();
                // A failed parse gives an empty path; a failed write still gives the zone's path.
                if (outcome != "written") {
                    std::remove(made.c_str());
                    if (outcome.empty())
                        done({}, writer->ErrorText());
                    else
                        done(path, outcome);
                    return;
                }
                // The page made replaces the zone's page whole, now and not before.
                if (std::rename(made.c_str(), path.c_str()) != 0) {
                    std::remove(made.c_str());
                    done(path, "Could not open output html file: " + path);
                    return;
                }
                done(path, {});
            });
    });
}

// Text requests have no abandon flag and write no file, so every request gets its answer.
void CPlayerRssPages::BuildRssText(int /*zone*/, const std::string& feedUrl, int textMode, int maxItems,
                                   const std::string& titlePrefix, const std::string& titleSuffix, TextDone done)
{
    auto writer = std::make_shared<CRssHtmlWriter>();
    writer->m_maxItems = maxItems;
    writer->SetTitleAffixes(titlePrefix, titleSuffix);
    writer->SetUrl(feedUrl);
    writer->m_showMode = textMode;
    m_loader->Load(feedUrl, [this, writer, done = std::move(done)](const RssFeedLoader::Result& loaded) {
        if (!loaded.ok) {
            done({}, loaded.error + " (" + loaded.detail + ")");
            return;
        }
        OffThread(
            [writer, document = loaded.document] {
                return writer->BuildText(document) ? writer->GetText() : std::string();
            },
            [writer, done](const std::string& text) {
                // An empty text counts as a failure and carries the writer's error text.
                done(text, text.empty() ? writer->ErrorText() : std::string());
            });
    });
}

// m_working counts requests between the start of work and its answer on this object's thread.
void CPlayerRssPages::OffThread(std::function<std::string()> work, std::function<void(const std::string&)> then)
{
    // The feed is parsed and the page written on a pool thread; the answer comes back on this object's
    // thread through a watcher it owns, so none comes once the object has gone.
    ++m_working;
    auto* watcher = new QFutureWatcher<std::string>(this);
    connect(watcher, &QFutureWatcher<std::string>::finished, this, [this, watcher, then = std::move(then)] {
        --m_working;
        // The result is read before the watcher is scheduled for deletion.
        const std::string result = watcher->result();
        watcher->deleteLater();
        then(result);
    });
    watcher->setFuture(QtConcurrent::run(m_pool, std::move(work)));
}
