// Flash movie files before they play: any file is judged (a problem or none) within what the check may
// cost, whatever its compressed content decompresses to (zlib or LZMA), and judging it again says the same.
// The same of the walk that tells whether a movie has a script.
#include "FlashMovieFile.h"
#include "FuzzSupport.h"

#include <QBuffer>
#include <QByteArray>

#include <chrono>

namespace {
QString Judged(const QByteArray& bytes)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    return flashruntime::MovieProblemOf(file);
}

flashruntime::Scripts Walked(const QByteArray& bytes)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    return flashruntime::MovieScriptsOf(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // What the check decompresses, and a little of its own.
    const fuzzsupport::Cost cost(uint64_t(flashruntime::kMovieLook_B) * 4, std::chrono::seconds(5));
    const QString problem = Judged(bytes);
    cost.Check("judging the movie");
    if (Judged(bytes) != problem)
        fuzzsupport::Broken("the same file judged twice says two things");
    if (!bytes.startsWith("FWS") && !bytes.startsWith("CWS") && !bytes.startsWith("ZWS") && problem.isEmpty())
        fuzzsupport::Broken("a file that is no movie may be played");
    // What the walk decompresses a chunk at a time, and an LZMA movie's dictionary.
    const fuzzsupport::Cost walk(uint64_t(flashruntime::kScriptDictionary_B) * 2, std::chrono::seconds(10));
    const flashruntime::Scripts scripts = Walked(bytes);
    walk.Check("walking the movie for scripts");
    if (Walked(bytes) != scripts)
        fuzzsupport::Broken("the same file walked twice says two things");
    if (!bytes.startsWith("FWS") && !bytes.startsWith("CWS") && !bytes.startsWith("ZWS") &&
        scripts != flashruntime::Scripts::Unknown)
        fuzzsupport::Broken("a file that is no movie is said to have scripts or none");
    return 0;
}
