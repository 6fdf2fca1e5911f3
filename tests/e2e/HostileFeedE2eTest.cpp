// A hostile feed served on this machine, shown by the real Sorvik on a virtual screen: the feed's
// descriptions try every road to script (a style inside a select, script elements, handlers, foreign
// content, frames of local files) to paint the page red. The page must show the feed's text on its
// own white background and the header the record gave, and the page file must hold no script.
// Feeds written to cost the parser far more than their size leave the player answering, small, and
// showing the feed's text.
#include "CommandCodes.h"
#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "ProcessTable.h"
#include "SorvikOnScreen.h"
#include "SuitePaths.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"

#include "CommandRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using screentest::Probe;
using screentest::VirtualScreen;
using screentest::waitUntil;

namespace {

// Answers every request on 127.0.0.1 with the feed, on a thread of its own: the player fetches the
// feed while this test waits for its answer to the record.
class FeedServer {
public:
    explicit FeedServer(std::string feed) : m_feed(std::move(feed))
    {
        // SOCK_CLOEXEC keeps the listening descriptor out of child processes such as the player
        // that QProcess starts later in the test.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so bind takes any free port on the loopback address, and
        // getsockname then reads back which one was given.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads and writes this length, so it must start as the full size of addr.
        socklen_t len = sizeof addr;
        // If any step fails, the constructor returns with m_port still 0 and no thread started.
        // Both tests check Port() > 0 before going on.
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        // The thread starts only once listen has succeeded, which is why the destructor checks
        // joinable before joining.
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: m_stop is set, then shutdown makes a blocked accept4 return an error so
    // Serve returns. Only then is the thread joined and the socket closed. Without the shutdown,
    // join would wait for a connection that might never come.
    ~FeedServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    int Port() const { return m_port; }
    // Serve increments m_served on the server thread while the test polls it, which is why the
    // counter is atomic.
    int Served() const { return m_served; }

private:
    // Connections are handled one at a time. The request is read only as far as the end of its
    // headers and is otherwise ignored, so every path gets the same feed.
    void Serve()
    {
        while (!m_stop) {
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // The loop ends at the blank line after the headers, or when the peer closes or errors
            // (n <= 0). In both cases a reply is still sent.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            // The reply uses HTTP/1.0 with Content-Length and Connection: close, so the client
            // knows the body ends where the socket closes.
            const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                                      std::to_string(m_feed.size()) + "\r\nConnection: close\r\n\r\n" + m_feed;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
            // The count goes up after each reply, even one whose send failed. Tests wait for
            // Served() to reach at least 1.
            ++m_served;
        }
    }

    std::string m_feed;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_served{0};
    std::thread m_thread;
};

// This script would turn the page background pure red. The second test counts red pixels in the
// zone to tell whether any description's script ran.
const char* const kRed = "document.body.style.background='#ff0000'";

std::string HostileFeed()
{
    const std::string paint = kRed;
    // There are seven descriptions. The iframe entry is one element, because its adjacent literals
    // join before the + operators. So the titles run from Item 1 to Item 7.
    const std::string descriptions[] = {
        "<select><style><input><img src=x onerror=\"" + paint + "\"></style>",
        "<script>" + paint + "</script><b>bold</b>",
        "<img src=x onerror=\"" + paint + "\"><svg><script>" + paint + "</script></svg>",
        "<math><mtext><table><mglyph><style><img src=x onerror=\"" + paint + "\">",
        "<noscript><p title=\"</noscript><img src=x onerror=&quot;" + paint + "&quot;>\"></noscript>",
        "<iframe src=\"file:///etc/passwd\" style=\"width:600px;height:600px;background:red\"></iframe>"
        "<img src=x onerror=\"fetch('file:///etc/passwd').then(r=>r.text()).then(t=>{" +
            paint + "})\">",
        "<template><img src=x onerror=\"" + paint + "\"></template><p style=\"background:red;height:900px\">p</p>",
    };
    std::string items;
    int n = 0;
    for (const std::string& d : descriptions) {
        std::string escaped;
        // Only & and < are escaped, which is enough for the markup to sit in the XML as character
        // data: for example, "<b>" becomes "&lt;b>". The feed parser then hands the player the raw
        // markup as the description's text.
        for (char c : d)
            escaped += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
        const std::string number = std::to_string(++n);
        items += "<item><title>Item " + number + "</title><link>http://127.0.0.1/" + number + "</link><description>" +
                 escaped + "</description></item>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Hostile</title>" + items +
           "</channel></rss>";
}

std::string Times(const std::string& text, size_t n)
{
    std::string out;
    // Reserving up front avoids repeated reallocation for large counts, such as 100000 copies of
    // "a=1 ", which comes to 400000 bytes.
    out.reserve(text.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

// The descriptions are wrapped in CDATA rather than escaped, so the heavy markup reaches the
// player unchanged. A description containing "]]>" would end the section early; none of the cases
// here do.
std::string FeedOf(const std::vector<std::string>& descriptions)
{
    std::string items;
    int n = 0;
    for (const std::string& d : descriptions)
        items += "<item><title>Item " + std::to_string(++n) + "</title><link>http://127.0.0.1/</link><description><![CDATA[" +
                 d + "]]></description></item>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Heavy</title>" + items +
           "</channel></rss>";
}

} // namespace

TEST(HostileFeedE2e, HeavyFeedsLeaveThePlayerAnsweringSmallAndShowingText)
{
    std::string formatting;
    // This builds 999 unclosed b tags, each with a different class.
    for (int i = 0; i < 999; ++i)
        formatting += "<b class=c" + std::to_string(i) + ">";
    // Worked sizes: Times("</p><p>x", 4000) opens 4000 paragraphs, and 9500 copies of "<i>x</i>"
    // make 19000 tags per item. The third case pairs one huge tag with a plain second item.
    const struct {
        const char* name;
        std::vector<std::string> descriptions;
    } cases[] = {
        // An ordinary feed first: what the player's processes hold with a feed page shown is the base.
        {"an ordinary feed", std::vector<std::string>(10, "<p>Rain <b>today</b>, sun tomorrow.</p>")},
        {"999 formatting elements re-opened in 4000 paragraphs",
         std::vector<std::string>(10, "before<p>" + formatting + Times("</p><p>x", 4000))},
        {"one tag of 100000 attributes", {"before<b " + Times("a=1 ", 100000) + ">after", "plain words"}},
        {"ten items of 19000 tags", std::vector<std::string>(10, "before" + Times("<i>x</i>", 9500))},
    };

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString shots = QString::fromStdString(suitepaths::OutputDir("hostile_feed_e2e"));
    VirtualScreen screen{1024, 768};
    std::string error;
    ASSERT_TRUE(screen.Start(&error)) << error;
    const QString ipcDir = work.filePath("ipc");
    screentest::UseMeetingFolder(ipcDir);
    QProcess player;
    player.setProcessEnvironment(screentest::SorvikEnvironment(screen.Display(), ipcDir, work.path()));
    // The player's stdout and stderr go straight to the test's own.
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    ASSERT_TRUE(screentest::StartSorvik(player, &error)) << error;

    // QRect's right() and bottom() are inclusive (599 and 499 here), so the +1 at the record build
    // gives the exclusive 600 by 500, matching the second test.
    const QRect zone(0, 0, 600, 500);
    // Zero means not yet measured. The first, ordinary case fills this in and is itself exempt
    // from the growth check.
    int64_t base = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new server on a new port. Its destructor stops it at the end of the
        // iteration.
        FeedServer server(FeedOf(c.descriptions));
        ASSERT_GT(server.Port(), 0);
        ZoneItemFields feed;
        feed.strContentType = "8";
        feed.strWebSite = "http://127.0.0.1:" + std::to_string(server.Port()) + "/feed.xml";
        feed.strFgColor = {0, 0, 0};
        feed.strBgColor = {0, 0, 0};
        feed.strFontName = "DejaVu Sans";
        feed.strFontSize = "16";
        feed.iImageEffect = 10;
        feed.iScrollType = 999;
        auto record = BuildZoneItemRecord(feed, {{zone.left(), zone.top(), zone.right() + 1, zone.bottom() + 1}, 0, 0},
                                          RecordSender::Scheduler);
        ASSERT_TRUE(record);
        ASSERT_EQ(SendPlayerCommand(*record).status, ipc::SendStatus::Delivered);
        // While the page is made, the player answers every record it is sent, and its processes stay
        // small; the zone ends up showing the feed's text.
        int64_t peak = 0;
        int answered = 0, unanswered = 0;
        const bool shown = waitUntil(
            [&] {
                // A CMD_QUEUE_CALL probe is sent on every poll. Its delivery shows the player's
                // message loop is still answering while the page is built.
                CommandRecord call(CMD_QUEUE_CALL);
                call.SetZone({}, 0, 1);
                ipc::SendOptions options;
                options.timeout_ms = suitetest::WaitBound_ms(1000); // the player answers at once
                const ipc::SendResult sent = ipc::SendCopyData(kPlayerWindowClass, call.Code(), call.Data(), call.Size(), 0, options);
                (sent.Delivered() ? answered : unanswered)++;
                // The peak is the largest TreeKilobytes value seen for the player's pid across all
                // polls of this case.
                peak = std::max(peak, proctable::TreeKilobytes(pid_t(player.processId())));
                // The page counts as shown once the feed was fetched and the zone has more than
                // 600*500/2 = 150000 near-white pixels (tolerance 10) plus more than 50 near-black
                // text pixels (tolerance 80).
                const QImage picture = screen.Grab();
                // The feed's page: its white background with the items' text on it.
                return server.Served() >= 1 &&
                       screentest::CountColour(picture, zone, qRgb(255, 255, 255), 10) > zone.width() * zone.height() / 2 &&
                       screentest::CountColour(picture, zone, qRgb(0, 0, 0), 80) > 50;
            },
            40000);
        // &c - cases is the case index, so the shots are saved as heavy-0.png through heavy-3.png,
        // whether or not the page showed.
        screen.Grab().save(QDir(shots).filePath(QString("heavy-%1.png").arg(&c - cases)));
        EXPECT_TRUE(shown) << "the feed's text never showed";
        EXPECT_EQ(unanswered, 0) << answered << " records answered";
        // The base is measured after the ordinary feed's page is up, and continue skips the growth
        // check for that case.
        if (base == 0) {
            base = proctable::TreeKilobytes(pid_t(player.processId()));
            continue;
        }
        // The limit is 300 * 1024 = 307200 kB of growth above the base, measured at the peak
        // during a heavy case.
        EXPECT_LT(peak - base, 300 * 1024) << "kB grown by the player's processes";
    }

    // It ends when asked, a page being made or not.
    ASSERT_TRUE(player.state() == QProcess::Running);
    // terminate asks the player to end. It is killed only if it is still running after the bounded
    // wait.
    player.terminate();
    EXPECT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(10000)))
        << "player did not end: " << player.errorString().toStdString() << screentest::HangReport(player);
    if (player.state() != QProcess::NotRunning)
        player.kill();
    screen.Stop();
}

TEST(HostileFeedE2e, AFeedOnThisMachineCannotRunScriptInThePlayer)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString shots = QString::fromStdString(suitepaths::OutputDir("hostile_feed_e2e"));
    VirtualScreen screen{1024, 768};
    std::string error;
    ASSERT_TRUE(screen.Start(&error)) << error;
    // The server is up before the player starts, and its port is checked first, so the feed URL in
    // the record is valid.
    FeedServer server(HostileFeed());
    ASSERT_GT(server.Port(), 0);

    const QString ipcDir = work.filePath("ipc");
    screentest::UseMeetingFolder(ipcDir);
    QProcess player;
    player.setProcessEnvironment(screentest::SorvikEnvironment(screen.Display(), ipcDir, work.path()));
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    ASSERT_TRUE(screentest::StartSorvik(player, &error)) << error;

    ZoneItemFields feed;
    feed.strContentType = "8";
    feed.strWebSite = "http://127.0.0.1:" + std::to_string(server.Port()) + "/feed.xml";
    // The header div is 60px tall, so the check at (300, 30) falls inside it. Item text is then
    // looked for only from y = 60 down.
    feed.strVideoFile = "<div style=\"background:#0000ff;height:60px\"></div>"; // the record's own header
    feed.strFgColor = {0, 0, 0};
    feed.strBgColor = {0, 0, 0};
    feed.strFontName = "DejaVu Sans";
    feed.strFontSize = "16";
    feed.iImageEffect = 10;
    feed.iScrollType = 999;
    auto record = BuildZoneItemRecord(feed, {{0, 0, 600, 500}, 0, 0}, RecordSender::Scheduler);
    ASSERT_TRUE(record);
    const ipc::SendResult sent = SendPlayerCommand(*record);
    ASSERT_EQ(sent.status, ipc::SendStatus::Delivered) << sent.error;
    // The player fetches the feed after it has answered the record.
    EXPECT_TRUE(waitUntil([&] { return server.Served() >= 1; }, 25000)) << "the player did not fetch the feed";

    const QString grab = QDir(shots).filePath("feed.png");
    // The point (580, 480) lies near the bottom-right of the 600 by 500 zone, where the page
    // background should show. Both colours are waited for for up to 25000 ms.
    ASSERT_TRUE(screen.ExpectColours(
        grab, {{"header of the record", 300, 30, qRgb(0, 0, 255)}, {"page background", 580, 480, qRgb(255, 255, 255)}},
        25000));
    // Whatever a description tried, it had a few seconds: nothing of the zone turned red.
    screentest::turn(3000);
    const QImage shown = screen.Grab();
    shown.save(QDir(shots).filePath("feed-later.png"));
    // A single pixel within 40 of pure red anywhere in the zone fails the test.
    EXPECT_EQ(screentest::CountColour(shown, QRect(0, 0, 600, 500), qRgb(255, 0, 0), 40), 0);
    // This rectangle covers the zone below the header: y from 60 to 500. More than 50 dark pixels
    // there are taken as item text.
    EXPECT_GT(screentest::CountColour(shown, QRect(0, 60, 600, 440), qRgb(0, 0, 0), 80), 50) << "no item text";

    // The feed page the player wrote (named by its zone) carries no script of the feed's.
    int pages = 0;
    // The patterns match file names of one or two digits followed by ".htm", such as "1.htm" or
    // "12.htm", in work.path() and all its subfolders.
    for (QDirIterator it(work.path(), {"[0-9].htm", "[0-9][0-9].htm"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile page(it.next());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        // The first two bytes are skipped, and the rest is read as UTF-16 code units in host byte
        // order. An odd trailing byte is dropped by the division.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        // These checks run on the page's raw text. Escaped markup would read "&lt;script", so a
        // literal "<script" or "<iframe" match means live markup.
        EXPECT_FALSE(text.contains("onerror", Qt::CaseInsensitive)) << page.fileName().toStdString();
        EXPECT_FALSE(text.contains("<script", Qt::CaseInsensitive));
        EXPECT_FALSE(text.contains("<iframe", Qt::CaseInsensitive));
        // "Item 7" is the last item's title, so finding it shows the page was written through to
        // the end of the feed.
        EXPECT_TRUE(text.contains("Item 7"));
        ++pages;
    }
    // Exactly one page file may match, one for this single zone.
    EXPECT_EQ(pages, 1);

    // The player is asked to close through its window class. If it has not ended within the bound,
    // the failure is recorded and it is killed.
    ipc::SendClose(kPlayerWindowClass);
    if (!player.waitForFinished(suitetest::WaitBound_ms(15000))) {
        ADD_FAILURE() << "the player did not end after its close" << screentest::HangReport(player);
        player.kill();
    }
    screen.Stop();
}
