// suite-layoutpics DATABASE_FOLDER: draws the picture of every layout of layout.dcm into the photo
// folder ("photo/<name>.bmp"), for the shipped sample layouts: each zone a filled rectangle with its
// number, on the layout's screen scaled to 320 pixels across.
#include "Connection.h"
#include "MediaPath.h"
#include "Recordset.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <optional>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATABASE_FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session's runtime folder (a build outside a desktop session) Qt would make one in the
    // temporary folder and leave it there: this run has one of its own, removed at its end.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);
    const std::string folder = argv[1];
    const QColor colours[] = {QColor(70, 130, 180), QColor(218, 165, 32),  QColor(60, 179, 113),
                              QColor(205, 92, 92),  QColor(147, 112, 219), QColor(72, 209, 204)};
    try {
        ado::Connection c(mediapath::Join(folder, "layout.dcm"));
        ado::Recordset rs(c, "layoutmst");
        std::filesystem::create_directories(mediapath::Join(folder, "photo"));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const std::string name = rs.GetText("strLayoutName");
            if (!mediapath::IsSafeFileName(name + ".bmp"))
                continue;
            const int width = std::max(1, rs.GetInt32("iScreenWidth"));
            const int height = std::max(1, rs.GetInt32("iScreenHeight"));
            const double scale = 320.0 / width;
            QImage img(320, std::max(1, int(height * scale)), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            QFont f(QStringLiteral("Arial"));
            f.setBold(true);
            f.setPixelSize(20);
            p.setFont(f);
            const int zones = std::min(12, rs.GetInt32("iNoOfParition"));
            for (int z = 1; z <= zones; ++z) {
                const auto edge = [&](const char* side) {
                    return rs.GetInt32("iL" + std::to_string(z) + side) * scale;
                };
                const QRectF r(QPointF(edge("Left"), edge("Top")), QPointF(edge("Right"), edge("Bottom")));
                p.fillRect(r, colours[(z - 1) % 6]);
                p.setPen(Qt::black);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.setPen(Qt::white);
                p.drawText(r, Qt::AlignCenter, QString::number(z));
            }
            p.end();
            const std::string out = mediapath::Join(mediapath::Join(folder, "photo"), name + ".bmp");
            if (!img.save(QString::fromStdString(out), "BMP"))
                throw ado::Error(ado::kErrFail, "cannot write " + out);
        }
    } catch (const ado::Error& e) {
        std::fprintf(stderr, "suite-layoutpics: %s\n", e.what());
        return 1;
    }
    return 0;
}
