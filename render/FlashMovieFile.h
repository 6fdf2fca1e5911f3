#pragma once
// What can be told of a Flash movie file before it is played, without the web engine: whether it begins as
// a movie, and whether its first frame is there whole. A compressed movie (CWS: zlib, ZWS: LZMA) is read as
// far as its first frame, within a bound of what it decompresses to and of what is read of the file, so a
// movie that decompresses to far more than it holds (a zip bomb) costs no more than a plain one.
#include <QString>

#include <cstdint>

class QIODevice;

namespace flashruntime {

// How much of a movie's content (what follows its 8-byte header, decompressed) the check looks at; a longer
// first frame is judged as far as this reaches. And how much of a compressed file it reads for that.
inline constexpr int64_t kMovieLook_B = 4 * 1024 * 1024;
inline constexpr int64_t kCompressedRead_B = 64 * 1024 * 1024;

// True when the file can be read and begins as a Flash movie ("FWS", "CWS" or "ZWS").
bool IsFlashMovie(const QString& path);
// Why the file cannot be played as a Flash movie, as far as can be told without playing it (empty: it may
// be played): it cannot be read, it does not begin as a Flash movie, or its first frame is not there whole
// (a tag before the first frame is shown runs past the content's end: garbage after a movie's header, a
// file cut short, a compressed stream that is broken or ends early).
QString MovieProblem(const QString& path);
// The same of a movie read from `file` (open for reading, at its start).
QString MovieProblemOf(QIODevice& file);

} // namespace flashruntime
