#pragma once
// What can be told of a Flash movie file without the web engine: whether it begins as a movie, whether its
// first frame is there whole, and whether it has any script. A compressed movie (CWS: zlib, ZWS: LZMA) is read as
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

// How much of a movie's content (decompressed) the walk for scripts reads, and how much of a compressed file:
// a movie is walked whole, to its End tag, to tell it has no script, so the bounds are those of a large movie.
// An uncompressed movie is read by the tag, its tags' contents skipped; a compressed one costs its
// decompression, LZMA's the most (some 15 MB a second of incompressible content, such as pictures, where
// zlib gives 150 MB and more), so less of an LZMA file is read. Measured at the bounds: 0.8 s for zlib (as
// for an uncompressed movie of nothing but empty tags), 2.3 s for LZMA; a plain movie of large tags, well
// under a millisecond. The dictionary an LZMA movie asks for is held to kScriptDictionary_B.
inline constexpr int64_t kScriptLook_B = 128 * 1024 * 1024;
inline constexpr int64_t kScriptRead_B = 128 * 1024 * 1024;
inline constexpr int64_t kScriptLzmaRead_B = 32 * 1024 * 1024;
inline constexpr uint32_t kScriptDictionary_B = 32 * 1024 * 1024;

// Whether a movie has a script: frame actions (DoAction, DoInitAction), ActionScript 3 code (DoABC), clip
// actions (PlaceObject2/3), button actions (DefineButton, DefineButton2 with actions), in its frames or its
// sprites'. Unknown: it cannot be read to its End tag within the bounds (a file cut short or broken,
// garbage, a larger movie), or it imports assets from another movie (which may bring scripts).
enum class Scripts { None, Some, Unknown };
Scripts MovieScripts(const QString& path);
// The same of a movie read from `file` (open for reading, at its start).
Scripts MovieScriptsOf(QIODevice& file);

} // namespace flashruntime
