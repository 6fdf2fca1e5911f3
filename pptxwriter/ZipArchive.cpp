/*
 * Reads and writes zip packages through minizip, using stream functions of its own: over a FILE*,
 * over a read-only memory buffer, and ArchiveStream, a write window over a file descriptor. The
 * extracting functions walk the entries, pass each name through SafeEntryPath and count outcomes
 * in an UnzipReport instead of stopping, while UnzipBufferToParts gives up at its first bad entry.
 * WriteArchive orders the parts with "[Content_Types].xml" first, compresses in-memory parts with
 * libdeflate, copies file parts through minizip, and replaces the target only when
 * atomicfile::Replacement commits. No stream function closes its stream, so each caller closes its
 * own FILE*.
 */
#include "ZipArchive.h"

#include "AtomicFile.h"

#include <libdeflate.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FolderUtils.h"

namespace fs = std::filesystem;

namespace {

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    // Parses the "Umask:" line as octal. When the file cannot be opened or has no such line, 022
    // is assumed, which gives mode 0644 for 0666 & ~mask.
    unsigned mask = 022;
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return static_cast<mode_t>(mask);
}

// ---- minizip streams over a FILE* and over a memory buffer ---------------------------------

// minizip's stream functions: the "file name" given to the open function is the stream object itself,
// and the owner closes the stream.
voidpf ZCALLBACK OpenPassThrough(voidpf, const void* stream, int) { return const_cast<void*>(stream); }
int ZCALLBACK CloseNothing(voidpf, voidpf) { return 0; }

// Every stream shares the pass-through open and the no-op close; only reading, writing, seeking,
// telling and error reporting differ.
zlib_filefunc64_def Functions(read_file_func read, write_file_func write, tell64_file_func tell, seek64_file_func seek,
                              testerror_file_func error)
{
    zlib_filefunc64_def f{};
    f.zopen64_file = OpenPassThrough;
    f.zread_file = read;
    f.zwrite_file = write;
    f.ztell64_file = tell;
    f.zseek64_file = seek;
    f.zclose_file = CloseNothing;
    f.zerror_file = error;
    return f;
}

uLong ZCALLBACK FileRead(voidpf, voidpf stream, void* buf, uLong size)
{
    return static_cast<uLong>(std::fread(buf, 1, size, static_cast<FILE*>(stream)));
}
uLong ZCALLBACK FileWrite(voidpf, voidpf stream, const void* buf, uLong size)
{
    return static_cast<uLong>(std::fwrite(buf, 1, size, static_cast<FILE*>(stream)));
}
ZPOS64_T ZCALLBACK FileTell(voidpf, voidpf stream)
{
    const off_t pos = ::ftello(static_cast<FILE*>(stream));
    // ftello's error value -1 is passed on as the all-ones position.
    return pos < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(pos);
}
long ZCALLBACK FileSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    // minizip's origin codes are mapped to stdio's; any other code seeks from the start.
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        whence = SEEK_CUR;
    if (origin == ZLIB_FILEFUNC_SEEK_END)
        whence = SEEK_END;
    return ::fseeko(static_cast<FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}
int ZCALLBACK FileError(voidpf, voidpf stream) { return std::ferror(static_cast<FILE*>(stream)); }

zlib_filefunc64_def FileFunctions() { return Functions(FileRead, FileWrite, FileTell, FileSeek, FileError); }

// A read-only view of bytes owned by the caller; pos never passes size, because MemorySeek refuses
// such a target and reads are clamped.
struct MemoryStream {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* m = static_cast<MemoryStream*>(stream);
    // Clamped to what remains: size 100, pos 90 and a request of 64 give n = 10; at the end n is
    // 0.
    const std::size_t n = std::min<std::size_t>(size, m->size - std::min(m->pos, m->size));
    if (n)
        std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<uLong>(n);
}
// The buffer is read-only, so any write reports zero bytes written.
uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }
long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* m = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = m->pos;
    if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = m->size;
    const ZPOS64_T target = base + offset;
    // A target past the end is refused and pos stays where it was; seeking exactly to the end is
    // allowed.
    if (target > m->size)
        return -1;
    m->pos = static_cast<std::size_t>(target);
    return 0;
}
int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

zlib_filefunc64_def MemoryFunctions()
{
    return Functions(MemoryRead, MemoryWrite, MemoryTell, MemorySeek, MemoryError);
}

// ---- the archive being written ----------------------------------------------------------------
// minizip goes back to every entry's local header once the entry is written, to put in its checksum
// and sizes; on a plain file each return costs a flush and two more system calls, which for the many
// small parts of a package weighs more than their data. The archive is written through a window of
// memory instead: writes and returns land in a buffer, whose older part goes to the file whenever it
// is full (the last kKeep bytes stay for the returns).

struct ArchiveStream {
    // Small enough to cost few fresh pages, large enough to hold a part and the returns to its header.
    static constexpr size_t kSize = 256u << 10;
    // Kept in memory at a partial flush, so that a recently written header can still be rewritten
    // without touching the file.
    static constexpr size_t kKeep = 64u << 10;

    // Not closed here; WriteArchive sets it from the Replacement's descriptor.
    int fd = -1;
    std::unique_ptr<char[]> buffer{new char[kSize]};
    size_t used = 0;    // bytes in the buffer
    ZPOS64_T start = 0; // offset in the file of buffer[0]
    // pos is where minizip believes it is writing; end is the farthest byte written and the base
    // of a seek from the end.
    ZPOS64_T pos = 0;
    ZPOS64_T end = 0;
    // Set on a write error; StreamError reports it to minizip.
    bool failed = false;

    bool WriteOut(const char* data, size_t n, ZPOS64_T at)
    {
        for (size_t done = 0; done < n;) {
            // pwrite writes at an explicit offset, so the window can be flushed anywhere, whatever
            // the descriptor's file position is.
            const ssize_t w = ::pwrite(fd, data + done, n - done, static_cast<off_t>(at + done));
            if (w < 0 && errno == EINTR)
                continue;
            // A zero-byte write counts as failure, so the loop cannot spin.
            if (w <= 0) {
                failed = true;
                return false;
            }
            done += static_cast<size_t>(w);
        }
        return true;
    }
    // Writes all but the last `keep` bytes of the buffer to the file.
    bool Flush(size_t keep)
    {
        // Writes out the older part and moves the rest to the front: with 200 KB used and keep 64
        // KB, 136 KB go to the file at start, 64 KB move down, and start grows by 136 KB.
        const size_t n = used > keep ? used - keep : 0;
        if (!WriteOut(buffer.get(), n, start))
            return false;
        std::memmove(buffer.get(), buffer.get() + n, used - n);
        used -= n;
        start += n;
        return true;
    }
    bool Write(const char* data, size_t size)
    {
        // A position before the window or beyond its data, such as a seek back to a header already
        // flushed, empties the window and restarts it at pos; the later flush writes there with
        // pwrite.
        if (pos < start || pos > start + used) {
            if (!Flush(0))
                return false;
            start = pos;
        }
        // Makes room by flushing all but the last kKeep bytes: with 250 KB used, pos at the end of
        // them and a 10 KB write, 186 KB go out and the write lands at offset 64 KB.
        if (pos - start + size > kSize && !Flush(std::min<size_t>(kKeep, static_cast<size_t>(pos - start))))
            return false;
        const size_t offset = static_cast<size_t>(pos - start);
        // After that flush the offset can still be up to kKeep, so a write larger than kSize minus
        // that offset still cannot fit; it goes to the file whole and the window restarts just
        // after it.
        if (offset + size > kSize) { // larger than the buffer: straight to the file
            if (!Flush(0) || !WriteOut(data, size, pos))
                return false;
            start = pos + size;
        } else {
            std::memcpy(buffer.get() + offset, data, size);
            // A rewrite inside the window, such as a header update, does not shrink used.
            used = std::max(used, offset + size);
        }
        pos += size;
        end = std::max(end, pos);
        return true;
    }
};

uLong ZCALLBACK StreamWrite(voidpf, voidpf stream, const void* buf, uLong size)
{
    // Returning 0 instead of size tells minizip that the write failed.
    return static_cast<ArchiveStream*>(stream)->Write(static_cast<const char*>(buf), size) ? size : 0;
}
uLong ZCALLBACK StreamRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* a = static_cast<ArchiveStream*>(stream);
    // The whole window is flushed first so that pread sees everything written so far; reading then
    // goes on from pos.
    if (!a->Flush(0))
        return 0;
    const ssize_t n = ::pread(a->fd, buf, size, static_cast<off_t>(a->pos));
    if (n <= 0)
        return 0;
    a->pos += static_cast<ZPOS64_T>(n);
    return static_cast<uLong>(n);
}
ZPOS64_T ZCALLBACK StreamTell(voidpf, voidpf stream) { return static_cast<ArchiveStream*>(stream)->pos; }
long ZCALLBACK StreamSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* a = static_cast<ArchiveStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = a->pos;
    if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = a->end;
    // Only moves pos and never fails; whether the new position lies inside the window is settled
    // by the next Write.
    a->pos = base + offset;
    return 0;
}
int ZCALLBACK StreamError(voidpf, voidpf stream) { return static_cast<ArchiveStream*>(stream)->failed ? 1 : 0; }

zlib_filefunc64_def StreamFunctions()
{
    return Functions(StreamRead, StreamWrite, StreamTell, StreamSeek, StreamError);
}

// ---- extraction ---------------------------------------------------------------------------

// Creates every folder of the relative path below root; refuses to pass through anything
// that is not a real folder (a file, or a link planted by an earlier entry).
bool MakeFolders(const std::string& root, const std::string& relative)
{
    // Each folder is created with mode 0700. An existing one is accepted only if lstat, which does
    // not follow links, shows a directory, so an existing link or file stops the walk.
    std::string path = root;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty relative path creates nothing and succeeds.
        if (part.empty())
            break;
        path += "/" + part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// Writes the current entry to path; false (and no file left) on any failure.
bool ExtractCurrent(unzFile archive, const std::string& path)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    // O_NOFOLLOW refuses a link at the final name, O_TRUNC empties a file already there, and mode
    // 0600 limits the new file to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        unzCloseCurrentFile(archive);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // write may take fewer bytes than asked; the inner loop continues from where it stopped
        // and retries after EINTR.
        for (int done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += static_cast<int>(w);
        }
        if (!ok)
            break;
    }
    // The file and the entry are both closed whatever happened before, and only then is the result
    // settled; on failure the file is unlinked.
    ok = (::close(fd) == 0) && ok;
    ok = (unzCloseCurrentFile(archive) == UNZ_OK) && ok; // also reports a CRC mismatch
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// Unreadable means minizip could not give the entry's information; Unsafe means SafeEntryPath
// rejected the name.
enum class EntryName { Safe, Unsafe, Unreadable };

// The current entry's name as stored and the relative path it may be extracted under.
EntryName ReadEntryName(unzFile archive, std::string& entryName, std::string& relative)
{
    unz_file_info64 info{};
    // The first call only learns the length of the name; the second reads the name itself.
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return EntryName::Unreadable;
    std::vector<char> name(static_cast<size_t>(info.size_filename) + 1);
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return EntryName::Unreadable;
    // The name is assigned by length, so an embedded NUL stays in it and SafeEntryPath refuses the
    // entry instead of seeing a shortened name.
    entryName.assign(name.data(), std::min<size_t>(info.size_filename, name.size() - 1));
    return SafeEntryPath(entryName, relative) ? EntryName::Safe : EntryName::Unsafe;
}

UnzipReport ExtractAll(unzFile archive, const std::string& folder)
{
    UnzipReport report;
    if (!archive)
        return report;
    report.opened = true;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        unzClose(archive);
        report.opened = false;
        return report;
    }
    int status = unzGoToFirstFile(archive);
    // Stops at the stated entry count or at the first failed move, whichever comes first.
    for (ZPOS64_T i = 0; i < global.number_entry && status == UNZ_OK; ++i, status = unzGoToNextFile(archive)) {
        std::string entryName, relative;
        const EntryName named = ReadEntryName(archive, entryName, relative);
        if (named != EntryName::Safe) {
            ++(named == EntryName::Unreadable ? report.failed : report.refused);
            continue;
        }
        // back() has a character to read because SafeEntryPath accepts only non-empty names; a
        // trailing slash or backslash marks a folder entry.
        const bool isFolder = entryName.back() == '/' || entryName.back() == '\\';
        if (isFolder) {
            if (MakeFolders(folder, relative))
                ++report.extracted;
            else
                ++report.failed;
            continue;
        }
        // The parent folders are made before the file: "a/b/c.xml" makes "a/b" under the folder,
        // and a top-level name needs none.
        const size_t slash = relative.rfind('/');
        if ((slash != std::string::npos && !MakeFolders(folder, relative.substr(0, slash))) ||
            !ExtractCurrent(archive, folder + "/" + relative)) {
            ++report.failed;
            continue;
        }
        ++report.extracted;
    }
    unzClose(archive);
    return report;
}

// ---- zipping ------------------------------------------------------------------------------

bool StoredUncompressed(const std::string& name)
{
    static const char* const kCompressed[] = {"jpg", "jpeg", "jpe", "png", "gif"};
    // rfind's npos plus one wraps to 0, so a name without a slash is examined whole.
    const std::string ext = GetLowerExtension(name.substr(name.rfind('/') + 1));
    // The listed image formats are stored rather than deflated.
    return std::any_of(std::begin(kCompressed), std::end(kCompressed), [&](const char* e) { return ext == e; });
}

// The deflate window for a part of `size` bytes: its own size, from 512 bytes to the usual 32 KB; and the
// hash that goes with it.
int WindowBitsFor(unsigned long long size)
{
    // The smallest power of two, from 512 up, that holds the part, capped at MAX_WBITS: 300 bytes
    // give 9, 5000 bytes give 13 (8192), and 100000 bytes give 15.
    int bits = 9;
    while (bits < MAX_WBITS && (1ULL << bits) < size)
        ++bits;
    return bits;
}
// Window bits 9 give memory level 2; 15 gives 8, clamped to DEF_MEM_LEVEL.
int MemLevelFor(int windowBits) { return std::clamp(windowBits - 7, 1, DEF_MEM_LEVEL); }

// An entry's file information: its date, and a regular file, rw-r--r--.
zip_fileinfo EntryInfo(const tm_zip& date)
{
    zip_fileinfo info{};
    info.tmz_date = date;
    // The Unix mode goes in the upper 16 bits of the external attributes.
    info.external_fa = static_cast<uLong>(0100644) << 16;
    return info;
}

// Starts an entry of `size` bytes.
enum class Method { Store, Deflate };

bool OpenEntry(zipFile archive, const std::string& entryName, unsigned long long size, const tm_zip& date,
               Method method)
{
    const zip_fileinfo info = EntryInfo(date);
    const bool store = method == Method::Store;
    // A size of 0xFFFFFFFF or more turns on zip64 for the entry. The window bits are passed
    // negative, which selects raw deflate data.
    const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
    // A file smaller than the 32 KB window compresses just as well with a window and hash of its own size.
    const int windowBits = WindowBitsFor(size);
    const int memLevel = MemLevelFor(windowBits);
    return zipOpenNewFileInZip3_64(archive, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0, -windowBits, memLevel,
                                   Z_DEFAULT_STRATEGY, nullptr, 0, zip64) == ZIP_OK;
}

// A part held in memory, compressed whole by libdeflate (on a package's many small parts several times
// faster than zlib, for about the same size) and handed to minizip as raw data with its checksum and size.
class PartCompressor {
public:
    // Compression level 1 is used for every compressed part.
    PartCompressor() : m_compressor(libdeflate_alloc_compressor(1))
    {
        if (!m_compressor)
            throw std::runtime_error("no memory for the compressor");
    }
    ~PartCompressor() { libdeflate_free_compressor(m_compressor); }
    PartCompressor(const PartCompressor&) = delete;
    PartCompressor& operator=(const PartCompressor&) = delete;

    void Add(zipFile archive, const std::string& bytes, const std::string& entryName, const tm_zip& date)
    {
        // A part of a few hundred bytes (a slide's relationships) is stored: compressing it would cost more
        // than the bytes it saves.
        if (StoredUncompressed(entryName) || bytes.size() < kSmallPart || bytes.size() >= 0xFFFFFFFFu) {
            // Small parts, the image formats and parts of 0xFFFFFFFF bytes or more are stored; the
            // raw path below opens its entry without zip64.
            AddStored(archive, bytes, entryName, date);
            return;
        }
        // m_out is kept from part to part and resized to each part's bound.
        m_out.resize(libdeflate_deflate_compress_bound(m_compressor, bytes.size()));
        const size_t compressed =
            libdeflate_deflate_compress(m_compressor, bytes.data(), bytes.size(), m_out.data(), m_out.size());
        // A result of 0 means the output did not fit the bound; it is reported as an exception.
        if (compressed == 0)
            throw std::runtime_error("cannot compress " + entryName);
        // The checksum covers the uncompressed bytes, which is what the entry must record.
        const uLong crc = libdeflate_crc32(0, bytes.data(), bytes.size());
        const zip_fileinfo info = EntryInfo(date);
        // The raw flag, the 1 after the level, makes minizip write the given bytes unchanged;
        // zipCloseFileInZipRaw64 then records the uncompressed size and the checksum computed
        // above.
        if (zipOpenNewFileInZip3_64(archive, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_SPEED, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    0) != ZIP_OK)
            throw std::runtime_error("cannot add " + entryName + " to the archive");
        const bool ok = zipWriteInFileInZip(archive, m_out.data(), static_cast<unsigned>(compressed)) == ZIP_OK;
        // The entry is closed even after a failed write, before the exception is thrown.
        if (zipCloseFileInZipRaw64(archive, bytes.size(), crc) != ZIP_OK || !ok)
            throw std::runtime_error("cannot write " + entryName + " to the archive");
    }

private:
    static void AddStored(zipFile archive, const std::string& bytes, const std::string& entryName, const tm_zip& date)
    {
        if (!OpenEntry(archive, entryName, bytes.size(), date, Method::Store))
            throw std::runtime_error("cannot add " + entryName + " to the archive");
        const bool ok = zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
        if (zipCloseFileInZip(archive) != ZIP_OK || !ok)
            throw std::runtime_error("cannot write " + entryName + " to the archive");
    }

    // Parts below this many bytes are stored.
    static constexpr size_t kSmallPart = 1024;
    libdeflate_compressor* m_compressor;
    std::vector<char> m_out;
};

// The buffer files are copied through: one for the whole archive (a fresh buffer per file costs more than
// the copy of a small file), as large as the largest file up to a limit, and never cleared (a buffer of
// the limit's size cleared for files of a few kilobytes cost more than copying them).
class CopyBuffer {
public:
    static constexpr size_t kLimit = 256u << 10;
    char* Get(size_t fileSize)
    {
        // The size is at least 4096 and at most 256 KB: a 1 KB file gets 4096 bytes, a 1 MB file
        // is read 256 KB at a time, and the buffer only grows.
        const size_t wanted = std::clamp<size_t>(fileSize, 4096, kLimit);
        if (wanted > m_size) {
            m_data.reset(new char[wanted]);
            m_size = wanted;
        }
        return m_data.get();
    }
    // Reads use the whole allocated size, which may be more than the current file needed.
    size_t Size() const { return m_size; }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
};

// Copies the file into the archive through `buffer`.
void AddFile(zipFile archive, const std::string& sourcePath, const std::string& entryName, const tm_zip& date,
             CopyBuffer& buffer)
{
    const int in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw std::runtime_error("cannot read " + sourcePath);
    struct stat st {};
    // The method follows the entry name, and the fstat size chooses the window and the zip64 flag
    // in OpenEntry.
    const Method method = StoredUncompressed(entryName) ? Method::Store : Method::Deflate;
    if (::fstat(in, &st) != 0 ||
        !OpenEntry(archive, entryName, static_cast<unsigned long long>(st.st_size), date, method)) {
        ::close(in);
        throw std::runtime_error("cannot add " + entryName + " to the archive");
    }
    bool ok = true;
    char* data = buffer.Get(static_cast<size_t>(st.st_size));
    for (;;) {
        // Reads until read returns 0; EINTR retries, and any other error ends the copy as a
        // failure.
        const ssize_t n = ::read(in, data, buffer.Size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (zipWriteInFileInZip(archive, data, static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // The descriptor and then the entry are closed whether or not the copy succeeded, so neither
    // stays open when the exception is thrown.
    ok = (zipCloseFileInZip(archive) == ZIP_OK) && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + entryName + " to the archive");
}

} // namespace

bool SafeEntryPath(const std::string& entryName, std::string& relativePath)
{
    relativePath.clear();
    if (entryName.empty() || entryName.find('\0') != std::string::npos)
        return false;
    std::string name = entryName;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name[0] == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".") {
            if (!relativePath.empty())
                relativePath += '/';
            relativePath += part;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return !relativePath.empty();
}

UnzipReport UnzipBufferToFolder(const unsigned char* data, std::size_t length, const std::string& folder)
{
    // The stream lives on the stack through ExtractAll, which closes the archive before it
    // returns, so minizip never uses the stream after this frame ends.
    MemoryStream stream{data, length, 0};
    zlib_filefunc64_def functions = MemoryFunctions();
    return ExtractAll(unzOpen2_64(&stream, &functions), folder);
}

UnzipReport UnzipFileToFolder(const std::string& archivePath, const std::string& folder)
{
    // A file that cannot be opened gives an empty report with opened false. The FILE* is closed
    // after ExtractAll because the stream functions never close it.
    FILE* in = std::fopen(archivePath.c_str(), "rb");
    if (!in)
        return UnzipReport{};
    zlib_filefunc64_def functions = FileFunctions();
    const UnzipReport report = ExtractAll(unzOpen2_64(in, &functions), folder);
    std::fclose(in);
    return report;
}

UnzipReport ExtractFolderFiles(const std::string& archivePath, const std::string& archiveFolder,
                               const std::string& destinationFolder, const ExtractLimits& limits)
{
    UnzipReport report;
    FILE* in = std::fopen(archivePath.c_str(), "rb");
    if (!in)
        return report;
    zlib_filefunc64_def functions = FileFunctions();
    unzFile archive = unzOpen2_64(in, &functions);
    if (!archive) {
        std::fclose(in);
        return report;
    }
    report.opened = true;
    const std::string prefix = archiveFolder + "/";
    unsigned long long written = 0;
    int files = 0;
    std::vector<char> buffer(1 << 16);
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        std::string entryName, relative;
        const EntryName named = ReadEntryName(archive, entryName, relative);
        if (named != EntryName::Safe) {
            // A name that would lead elsewhere is never one of the folder's files.
            ++(named == EntryName::Unreadable ? report.failed : report.refused);
            continue;
        }
        // Compared on the cleaned relative path, so an entry stored with backslashes matches too.
        if (relative.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string fileName = relative.substr(prefix.size());
        const bool isFolder = entryName.back() == '/' || entryName.back() == '\\';
        if (isFolder || fileName.find('/') != std::string::npos)
            continue; // sub-folders stay out
        // Files past either limit are counted as refused, not as failed.
        if (files >= limits.maxFiles || written >= limits.maxTotalBytes) {
            ++report.refused;
            continue;
        }
        ++files;
        atomicfile::Replacement out(destinationFolder + "/" + fileName, 0666 & ~CurrentUmask());
        bool ok = out.IsOpen() && unzOpenCurrentFile(archive) == UNZ_OK;
        // opened records whether the entry has to be closed again; when the Replacement failed,
        // the entry was never opened.
        bool opened = ok;
        bool tooLarge = false;
        while (ok) {
            const int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            // The bytes of a refused file stay counted, so every later file is refused too. With a
            // limit of 100 bytes, a 60-byte file passes, a 50-byte file is refused at 110, and the
            // next is refused before reading.
            written += static_cast<unsigned long long>(n);
            if (written > limits.maxTotalBytes) {
                tooLarge = true;
                ok = false;
                break;
            }
            ok = out.Write(buffer.data(), static_cast<size_t>(n));
        }
        if (opened)
            ok = (unzCloseCurrentFile(archive) == UNZ_OK) && ok; // also a CRC mismatch
        // Only a complete, checked file is committed; otherwise the Replacement is left
        // uncommitted.
        if (ok)
            ok = out.Commit();
        if (tooLarge)
            ++report.refused;
        else if (ok)
            ++report.extracted;
        else
            ++report.failed;
    }
    unzClose(archive);
    // The FILE* is closed after the archive, since minizip never closes it.
    std::fclose(in);
    return report;
}

bool UnzipBufferToParts(const unsigned char* data, std::size_t length, MemoryParts& parts)
{
    MemoryStream stream{data, length, 0};
    zlib_filefunc64_def functions = MemoryFunctions();
    unzFile archive = unzOpen2_64(&stream, &functions);
    if (!archive)
        return false;
    bool ok = true;
    int status = unzGoToFirstFile(archive);
    for (; ok && status == UNZ_OK; status = unzGoToNextFile(archive)) {
        std::string entryName, relative;
        if (ReadEntryName(archive, entryName, relative) != EntryName::Safe) {
            ok = false;
            break;
        }
        if (entryName.back() == '/' || entryName.back() == '\\')
            continue; // folders are implied by the names
        if (unzOpenCurrentFile(archive) != UNZ_OK) {
            ok = false;
            break;
        }
        std::string& bytes = parts[relative];
        bytes.clear();
        char buffer[1 << 14];
        for (;;) {
            const int n = unzReadCurrentFile(archive, buffer, sizeof buffer);
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
        ok = (unzCloseCurrentFile(archive) == UNZ_OK) && ok; // also a CRC mismatch
    }
    unzClose(archive);
    // True only when the walk ended by reaching the end of the list, not by a failed move.
    return ok && status == UNZ_END_OF_LIST_OF_FILE;
}

void WriteArchive(const std::string& archivePath, const MemoryParts& memory, const FileParts& files)
{
    // A part held in memory wins over a file of the same name. The names are then ordered with
    // "[Content_Types].xml" first and the rest in byte order, so "_rels/.rels" comes before
    // "docProps/app.xml".
    std::vector<std::string> names;
    for (const auto& part : memory)
        names.push_back(part.first);
    for (const auto& file : files)
        if (!memory.count(file.first))
            names.push_back(file.first);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool aFirst = a == "[Content_Types].xml", bFirst = b == "[Content_Types].xml";
        if (aFirst != bFirst)
            return aFirst;
        return a < b;
    });

    // The new archive is written into the Replacement's file with mode 0666 less the umask; the
    // old archive stays in place until Commit.
    atomicfile::Replacement file(archivePath, 0666 & ~CurrentUmask());
    if (!file.IsOpen())
        throw std::runtime_error("cannot create " + archivePath + ": " + file.Error());
    // out must stay alive past zipClose, whose last bytes may still be in its window.
    ArchiveStream out;
    out.fd = file.Descriptor();
    zlib_filefunc64_def functions = StreamFunctions();
    zipFile archive = zipOpen2_64(&out, APPEND_STATUS_CREATE, nullptr, &functions);
    // One local timestamp, taken here, serves every entry of the archive.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    tm_zip date{};
    date.tm_sec = static_cast<uInt>(local.tm_sec);
    date.tm_min = static_cast<uInt>(local.tm_min);
    date.tm_hour = static_cast<uInt>(local.tm_hour);
    date.tm_mday = static_cast<uInt>(local.tm_mday);
    date.tm_mon = static_cast<uInt>(local.tm_mon);
    date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    try {
        if (!archive)
            throw std::runtime_error("cannot start the archive " + archivePath);
        CopyBuffer buffer;
        PartCompressor compressor;
        for (const std::string& name : names) {
            const auto part = memory.find(name);
            if (part != memory.end())
                compressor.Add(archive, part->second, name, date);
            else
                AddFile(archive, files.at(name), name, date, buffer);
        }
        // zipClose writes the central directory through the stream. archive is cleared so that the
        // handler below cannot close it a second time.
        const int closed = zipClose(archive, nullptr);
        archive = nullptr;
        if (closed != ZIP_OK)
            throw std::runtime_error("cannot finish the archive " + archivePath);
        // Needed because the stream's close function does nothing, so the tail of the window
        // reaches the file only here.
        if (!out.Flush(0))
            throw std::runtime_error("cannot write " + archivePath);
        // Synced, renamed over the old archive, the folder synced; the temporary file goes on failure.
        if (!file.Commit())
            throw std::runtime_error("cannot replace " + archivePath + ": " + file.Error());
    } catch (...) {
        // Frees minizip's state and rethrows. The Replacement is never committed, so the target is
        // not replaced.
        if (archive)
            zipClose(archive, nullptr);
        throw;
    }
}

void ZipFolder(const std::string& folder, const std::string& archivePath)
{
    std::error_code ec;
    // On failure the path is empty, so its file name matches no entry and nothing is excluded on
    // that account.
    const fs::path archiveAbsolute = fs::absolute(archivePath, ec);
    const fs::path archiveName = archiveAbsolute.filename();
    const fs::path root(folder);
    FileParts files;
    // Stops at the first listing error, which is then thrown; entries that are not regular files
    // are skipped.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const fs::path& path = it->path();
        // A file named template.docx anywhere in the tree is left out.
        if (path.filename() == "template.docx")
            continue;
        std::error_code same;
        // An archive being written inside the folder is skipped, first by name and then by
        // fs::equivalent, so an older copy is not packed into the new one.
        if (path.filename() == archiveName && fs::equivalent(path, archiveAbsolute, same))
            continue;
        // The iterator's paths are the folder's path followed by the entry's: no look-up needed.
        files[path.lexically_relative(root).generic_string()] = path.string();
    }
    if (ec)
        throw std::runtime_error("cannot list " + folder + ": " + ec.message());
    // Every part here comes from a file, and there are no in-memory parts.
    WriteArchive(archivePath, {}, files);
}

// The default target lies inside the folder, and the equivalence check in ZipFolder keeps it out
// of its own archive.
void ZipFolder(const std::string& folder) { ZipFolder(folder, folder + "/template.pptx"); }
