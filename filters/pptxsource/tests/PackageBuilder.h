// Builds PPTX packages for the tests: a ZIP of the parts the reader looks at, with the elements
// the suite's PPTX writer writes.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Parts written by hand for packages that cost far more than they weigh.
namespace hostileparts {

// `piece` written `times` over (a part far larger than its package).
inline QByteArray Repeat(const QByteArray& piece, qsizetype times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A slide part whose shape tree is `spTree`, as it is, whatever it holds.
inline QByteArray SlideXml(const QByteArray& spTree)
{
    return "<?xml version=\"1.0\"?><p:sld xmlns:a=\"a\" xmlns:p=\"p\"><p:cSld><p:spTree>" + spTree +
           "</p:spTree></p:cSld></p:sld>";
}

} // namespace hostileparts

struct TestSlide {
    std::string transition; // inner XML of the slide root before p:cSld ends, e.g. the AlternateContent
    std::string background; // srgbClr val, or empty for none
    std::string shapes;     // children of p:spTree
    std::string rels;       // relationship elements of the slide's rels part, or empty for none
};

class PackageBuilder {
public:
    void add(const std::string& name, const QByteArray& bytes) { m_entries.emplace_back(name, bytes); }
    void addSlide(int number, const TestSlide& slide);
    void setShow(bool kiosk, bool loop);
    bool write(const QString& path) const;

    static std::string advance(int ms); // the writer's transition with an advance time
    static std::string picture(const std::string& id, long x, long y, long cx, long cy);
    static std::string textBox(const std::string& paragraphs, long x = 0, long y = 0, long cx = 9144000,
                               long cy = 6858000);
    static std::string relationship(const std::string& id, const std::string& target, bool external = false);
    static QByteArray png(int width, int height, unsigned rgb);

private:
    std::vector<std::pair<std::string, QByteArray>> m_entries;
};

// Packages of which no slide can be read, as a display is handed them: `write` makes one at a path, and
// the reader's line for it (and the reason a host is given) holds `why`. The heavy ones (a slide part
// of 240 MB) take that much of the test's memory while they are written.
struct UnshowablePackage {
    const char* name;
    const char* why;
    std::function<bool(const QString& path)> write;
};
std::vector<UnshowablePackage> UnshowablePackages(bool withHeavy);
