// The files of a local page that travel with it at the hand-over: any page is read within its bounds
// (time, the process's growth, the parser's tree freed without recursion), and what it names is only ever
// a file inside the page's folder; the notes stay few, the summary and every note one line.
#include "FuzzSupport.h"
#include "PageFiles.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path& Site()
{
    // Files a page may name, beside it and in a folder below; one outside.
    static const fs::path site = [] {
        const fs::path root = fs::path(fuzzsupport::WorkFolder());
        const fs::path folder = root / "site";
        fs::create_directories(folder / "img");
        const auto write = [](const fs::path& path, const std::string& text) {
            fuzzsupport::WriteFile(path.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        };
        write(folder / "img" / "a.png", "a");
        write(folder / "b c.png", "b");
        write(folder / "look.css", "body { background: url(img/a.png) } @import 'more.css';");
        write(folder / "more.css", "p { background: url('b%20c.png') }");
        write(folder / "frame.html", "<img src=img/a.png><iframe src=page.htm></iframe>");
        write(root / "outside.png", "outside");
        return folder;
    }();
    return site;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path page = Site() / "page.htm";
    fuzzsupport::WriteFile(page.string(), data, size);
    pagefiles::Limits limits;
    limits.maxTime = std::chrono::milliseconds(3000);
    const fuzzsupport::Cost cost(limits.maxParseBytes + (uint64_t(200) << 20), limits.maxTime + std::chrono::seconds(5));
    const pagefiles::Files files = pagefiles::ReferencedFiles(page.string(), limits);
    cost.Check("the page's files");
    const fs::path folder = fs::canonical(Site());
    for (const pagefiles::Reference& r : files.files) {
        std::error_code ec;
        const fs::path real = fs::canonical(r.source, ec);
        if (ec || !fs::is_regular_file(real))
            fuzzsupport::Broken("a file that is none: " + r.source);
        if (real.string().compare(0, folder.string().size() + 1, folder.string() + "/") != 0)
            fuzzsupport::Broken("a file outside the page's folder: " + r.source);
        if (fs::path(r.relative).is_absolute() || r.relative.find("..") == 0)
            fuzzsupport::Broken("a relative path out of the folder: " + r.relative);
    }
    if (files.notes.size() > limits.maxNotes)
        fuzzsupport::Broken("more notes than kept: " + std::to_string(files.notes.size()));
    if (pagefiles::Summary(files).find('\n') != std::string::npos)
        fuzzsupport::Broken("a summary of more than one line");
    for (const std::vector<std::string>* texts : {&files.notes, &files.cuts})
        for (const std::string& text : *texts)
            if (text.find_first_of("\r\n") != std::string::npos)
                fuzzsupport::Broken("a note of more than one line: " + text);
    return 0;
}
