/*
 * Filesystem helpers for the PPTX writer: emptying a folder, copying files so that a destination
 * is replaced whole, taking a lower-case extension, and loading an imported text file into a
 * slide. Whole-file replacement always goes through a temporary file created beside the
 * destination with O_EXCL, which is then renamed over it. Sync copies are handed to the
 * atomic-write helper, while NoSync copies are done here, first with copy_file_range and then with
 * read/write. LoadTextFile reads the file fully before it touches the slide, so a failed read
 * leaves the slide as it was.
 */
#include "FolderUtils.h"

#include "AtomicFile.h"

#include "PresentationState.h"
#include "Utf8Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

void DeleteFolderContents(const std::string& folder)
{
    // An error opening the folder returns quietly; a missing or unreadable folder counts as
    // already empty.
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return;
    for (const auto& entry : it) {
        // A failed removal is ignored so the remaining entries are still removed.
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

int CreateSiblingTempFile(const std::string& destination, std::string& tempPath)
{
    // The counter is shared by every call in the process, so two calls in a row never build the
    // same middle part of the name.
    static unsigned counter = 0;
    // A name looks like "deck.pptx.tmp-4242-0-1234"; O_EXCL refuses names that already exist,
    // which only leads to another attempt, up to 100.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = destination + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                   std::to_string(std::rand() % 100000);
        // 0666 lets the user's umask decide the mode, as for any new file.
        const int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than EEXIST ends the search at once with -1 and leaves errno set for the
        // caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool CopyFileReplacing(const std::string& source, const std::string& destination, Durability durability)
{
    // Files that outlast the call go through the suite's one atomic-write helper.
    if (durability == Durability::Sync)
        return atomicfile::CopyFile(source, destination);
    // From here on the copy is NoSync.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    // Only a regular source is copied, and this is checked before any temporary file exists, so
    // there is nothing to clean up.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string tempPath;
    const int out = CreateSiblingTempFile(destination, tempPath);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    // In-kernel copy first; plain reads and writes where the file systems do not allow it.
    off_t copied = 0;
    for (;;) {
        // Null offsets make the kernel use and advance the file positions; up to 1 GiB (1 << 30)
        // is copied per call.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Failure on the very first call means the file systems do not support the call, and both
        // positions are still at 0, so the read/write loop can start cleanly.
        if (n < 0 && copied == 0)
            break; // not supported here: fall back below
        if (n < 0)
            ok = false;
        // n == 0 is the end of the source (an empty file included), and -1 tells the loop below to
        // do nothing.
        copied = -1; // finished (or failed) in the kernel
        break;
    }
    // 256 KiB buffer; it is left empty when the kernel copy has already settled the result.
    std::vector<char> chunk(copied < 0 ? 0 : 1 << 18);
    for (; copied >= 0;) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // write may take fewer bytes than offered, so the rest of the chunk is resubmitted until
        // all n bytes are out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, chunk.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    if (ok && durability == Durability::Sync)
        ok = ::fsync(out) == 0;
    // A failed close counts as a failed copy because write errors can first show up there.
    ok = (::close(out) == 0) && ok;
    ::close(in);
    // The destination is replaced only after a complete copy; on any failure the temporary file is
    // removed and the old destination stays.
    if (ok)
        ok = ::rename(tempPath.c_str(), destination.c_str()) == 0;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

int CopyFolderFiles(const std::string& sourceFolder, const std::string& destinationFolder)
{
    int failed = 0;
    std::error_code ec;
    fs::directory_iterator it(sourceFolder, ec);
    if (ec)
        return 0;
    for (const auto& entry : it) {
        std::error_code typeError;
        // is_regular_file follows links, so the is_symlink test is what keeps links to files out.
        if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError))
            continue;
        const std::string name = entry.path().filename().string();
        // Each file goes through the Sync path; one failure is counted and the remaining files are
        // still copied. An unreadable source folder returns 0 above.
        if (!CopyFileReplacing(entry.path().string(), destinationFolder + "/" + name, Durability::Sync))
            ++failed;
    }
    return failed;
}

std::string GetLowerExtension(const std::string& path)
{
    // The last dot anywhere in the string is used, so "a.d/file" gives "d/file"; MediaExtension
    // passes only the file name for this reason. "Photo.JPG" gives "jpg", and "name." gives "".
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool LoadTextFile(const std::string& path, SlideSpec& slide)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::vector<unsigned char> bytes;
    // The size from fstat only reserves space; reading goes on until read returns 0.
    bytes.reserve(static_cast<size_t>(st.st_size));
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    const size_t n = bytes.size();
    // Example: the bytes FF FE 41 00 42 give the units FEFF and 0041, and the odd 42 is dropped. A
    // two-byte file FF FE fails n > 2 and is taken as narrow text.
    if (n > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // UTF-16 little-endian with its byte-order mark, which stays as the first unit; a last
        // odd byte forms no unit.
        slide.textKind = TextKind::Wide;
        std::u16string units;
        units.reserve(n / 2);
        for (size_t i = 0; i + 1 < n; i += 2)
            units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        slide.importedText += utf8text::FromUtf16(units);
    } else {
        // Everything else is UTF-8; it is decoded line by line when the slide is written.
        slide.textKind = TextKind::Narrow;
        // The bytes are appended unchanged, including any UTF-8 byte-order mark.
        slide.importedText.append(bytes.begin(), bytes.end());
    }
    return true;
}
