// What a playlist opens in turn passes the process's rule for local files: an HLS playlist inside a
// folder the rule admits, naming segments outside it, gives nothing of those segments, and the same made
// inside the folder plays; a DASH manifest and a concat list, whose entries FFmpeg opens past the rule,
// are refused for local files under a rule.
#include "MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class MediaInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Data()) && QDir().mkpath(Outside()));
        const std::string data = fs::canonical(Data().toStdString()).string();
        // The player's rule in small: files inside Data, resolved; addresses pass.
        media::SetLocalFileRule([data](const std::string& url) -> std::optional<std::string> {
            std::string path = url;
            if (path.rfind("file:", 0) == 0)
                path = QUrl(QString::fromStdString(url)).toLocalFile().toStdString();
            std::error_code ec;
            const std::string real = fs::weakly_canonical(path, ec).string();
            if (!ec && real.rfind(data + "/", 0) == 0)
                return real;
            return std::nullopt;
        });
    }
    void TearDown() override { media::SetLocalFileRule({}); }

    QString Data() const { return m_dir.filePath("Data"); }
    QString Outside() const { return m_dir.filePath("outside"); }

    // A red clip cut into segments in `folder`, with its playlist or manifest `name`.
    static bool Make(const QString& folder, const QString& name, const char* muxer)
    {
        const QString cmd = QString("cd '%1' && ffmpeg -loglevel error -y -f lavfi "
                                    "-i color=c=red:size=160x120:rate=25:duration=2 -c:v libx264 -preset ultrafast "
                                    "-pix_fmt yuv420p -g 25 -f %2 '%3'")
                                .arg(folder, muxer, name);
        return std::system(cmd.toUtf8().constData()) == 0;
    }
    // `from` copied to `to` with every `name` prefix of a segment replaced by `by`.
    static bool CopyNaming(const QString& from, const QString& to, const QString& name, const QString& by)
    {
        QFile in(from), out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        QString text = QString::fromUtf8(in.readAll());
        text.replace(name, by);
        return out.write(text.toUtf8()) > 0;
    }
    // The video packets the file gives, or -1 when it does not open.
    static int VideoPackets(const QString& path)
    {
        AVFormatContext* s = nullptr;
        if (media::OpenInput(&s, path.toStdString()) < 0)
            return -1;
        int packets = 0;
        if (avformat_find_stream_info(s, nullptr) >= 0) {
            AVPacket* p = av_packet_alloc();
            while (av_read_frame(s, p) >= 0) {
                if (s->streams[p->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                    ++packets;
                av_packet_unref(p);
            }
            av_packet_free(&p);
        }
        avformat_close_input(&s);
        return packets;
    }

    QTemporaryDir m_dir;
};

TEST_F(MediaInputTest, AnHlsPlaylistOpensOnlySegmentsTheRuleAdmits)
{
    ASSERT_TRUE(Make(Outside(), "red.m3u8", "hls"));
    ASSERT_TRUE(CopyNaming(Outside() + "/red.m3u8", Data() + "/outside.m3u8", "red", Outside() + "/red"));
    ASSERT_TRUE(CopyNaming(Outside() + "/red.m3u8", Data() + "/outside-address.m3u8", "red",
                           QUrl::fromLocalFile(Outside()).toString() + "/red"));
    ASSERT_TRUE(CopyNaming(Outside() + "/red.m3u8", Data() + "/climbing.m3u8", "red", "../outside/red"));
    for (const char* playlist : {"/outside.m3u8", "/outside-address.m3u8", "/climbing.m3u8"})
        EXPECT_LE(VideoPackets(Data() + playlist), 0) << playlist;

    ASSERT_TRUE(Make(Data(), "inside.m3u8", "hls"));
    EXPECT_GT(VideoPackets(Data() + "/inside.m3u8"), 0);
}

TEST_F(MediaInputTest, ADashManifestIsRefusedUnderTheRuleAndOpensWithout)
{
    ASSERT_TRUE(Make(Outside(), "red.mpd", "dash"));
    ASSERT_TRUE(CopyNaming(Outside() + "/red.mpd", Data() + "/outside.mpd", "=\"init-", "=\"" + Outside() + "/init-"));
    QFile manifest(Data() + "/outside.mpd");
    ASSERT_TRUE(manifest.open(QIODevice::ReadWrite));
    QString text = QString::fromUtf8(manifest.readAll());
    text.replace("=\"chunk-", "=\"" + Outside() + "/chunk-");
    manifest.resize(0);
    manifest.write(text.toUtf8());
    manifest.close();
    EXPECT_EQ(VideoPackets(Data() + "/outside.mpd"), -1);
    ASSERT_TRUE(Make(Data(), "inside.mpd", "dash"));
    EXPECT_EQ(VideoPackets(Data() + "/inside.mpd"), -1);
    media::SetLocalFileRule({});
    EXPECT_GT(VideoPackets(Data() + "/inside.mpd"), 0); // no rule: FFmpeg's own behaviour
}

TEST_F(MediaInputTest, AConcatListIsRefusedUnderTheRuleAndOpensWithout)
{
    const QString clip = Data() + "/red.mkv";
    ASSERT_TRUE(Make(Data(), "red.mkv", "matroska"));
    QFile list(Data() + "/list.ffconcat");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("ffconcat version 1.0\nfile red.mkv\n");
    list.close();
    EXPECT_GT(VideoPackets(clip), 0);
    EXPECT_EQ(VideoPackets(list.fileName()), -1);
    media::SetLocalFileRule({});
    EXPECT_GT(VideoPackets(list.fileName()), 0); // no rule: FFmpeg's own behaviour
}

} // namespace
